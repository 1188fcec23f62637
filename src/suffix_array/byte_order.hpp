// The order of text characters throughout suffix sorting and checking: unsigned 8-bit values,
// so byte 0 is the smallest and byte 255 the largest whatever the text's element type.
#ifndef VELMOR_SUFFIX_ARRAY_BYTE_ORDER_HPP
#define VELMOR_SUFFIX_ARRAY_BYTE_ORDER_HPP

struct unsigned_byte_less {
    template <class Char>
    bool operator()(Char a, Char b) const {
        return static_cast<unsigned char>(a) < static_cast<unsigned char>(b);
    }
};

#endif
