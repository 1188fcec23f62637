// The loading steps shared by the pair loader and the run-level replay of its pair loop.
#include "engine/derived_files.hpp"

#include <sys/stat.h>

#include <exception>
#include <fstream>
#include <iostream>

#include "suffix_array/checker.hpp"
#include "suffix_array/make_sa.hpp"

namespace {

[[noreturn]] void Fail(const std::string& message, const char* payload) {
    std::cout << "CPWDistanceCalculator: " << message << std::endl;
    throw payload;
}

// Size in bytes of the file open in stream, which is left at its start.
std::uint64_t StreamSize(std::ifstream& stream) {
    stream.seekg(0, std::ios::end);
    const std::streamoff size = stream.tellg();
    stream.seekg(0, std::ios::beg);
    return size < 0 ? 0 : static_cast<std::uint64_t>(size);
}

// Size of the named file, or -1 when it cannot be opened.
std::int64_t FileSize(const std::string& name) {
    std::ifstream in(name, std::ios::in | std::ios::binary);
    if (!in.is_open()) return -1;
    return static_cast<std::int64_t>(StreamSize(in));
}

// Reads the m little-endian 32-bit entries of a suffix array file of exactly 4 x m bytes.
std::unique_ptr<std::int32_t[]> ReadSuffixArray(const std::string& name, std::uint32_t m) {
    const std::uint64_t bytes = 4u * static_cast<std::uint64_t>(m);
    std::ifstream in(name, std::ios::in | std::ios::binary);
    if (!in.is_open() || StreamSize(in) != bytes) {
        Fail("Problem reading suffix array file " + name, " problem reading suffix array file");
    }
    std::unique_ptr<std::int32_t[]> entries(new std::int32_t[m]);
    in.read(reinterpret_cast<char*>(entries.get()), static_cast<std::streamsize>(bytes));
    if (static_cast<std::uint64_t>(in.gcount()) != bytes) {
        Fail("Problem reading suffix array file " + name, " problem reading suffix array file");
    }
    const std::uint32_t probe = 1;
    if (*reinterpret_cast<const unsigned char*>(&probe) != 1) {
        for (std::uint32_t k = 0; k < m; ++k) {
            const auto* b = reinterpret_cast<const unsigned char*>(&entries[k]);
            entries[k] =
                static_cast<std::int32_t>(std::uint32_t(b[0]) | std::uint32_t(b[1]) << 8 |
                                          std::uint32_t(b[2]) << 16 | std::uint32_t(b[3]) << 24);
        }
    }
    return entries;
}

// Whether sa[0..m-1] is the suffix array of text[0..m-1]. A file of the right size can still
// hold something else (damaged on disk, or built for an older clean file of the same length);
// matching over it would read outside B or measure wrong lengths.
bool IsSuffixArrayOf(const unsigned char* text, std::uint32_t m, const std::int32_t* sa) {
    try {
        check_suffix_array(text, text + m, sa, sa + m);
    } catch (const std::exception&) {
        return false;
    }
    return true;
}

}  // namespace

std::unique_ptr<unsigned char[]> ReadCleanFile(const std::string& name, std::uint32_t& length) {
    // A name holding a NUL byte would be cut short at it and open another file.
    std::ifstream in;
    if (name.find('\0') == std::string::npos) in.open(name, std::ios::in | std::ios::binary);
    if (!in.is_open()) Fail("Problem opening clean file " + name, " problem opening clean file");
    const std::uint64_t size = StreamSize(in);
    if (!in || size > longest_text) {
        Fail("Clean file " + name + " is too large (" + std::to_string(size) +
                 " bytes); texts must be smaller than 2147483647 bytes.",
             " clean file too large");
    }
    std::unique_ptr<unsigned char[]> text(new unsigned char[size]);
    in.read(reinterpret_cast<char*>(text.get()), static_cast<std::streamsize>(size));
    if (static_cast<std::uint64_t>(in.gcount()) != size) {
        Fail("Problem reading clean file " + name, " problem reading clean file");
    }
    length = static_cast<std::uint32_t>(size);
    return text;
}

CSuffixArrayFiles::FileStamp CSuffixArrayFiles::StampOf(const std::string& name) {
    struct stat status {};
    if (stat(name.c_str(), &status) != 0) return {};
    return {static_cast<std::uint64_t>(status.st_dev), static_cast<std::uint64_t>(status.st_ino),
            static_cast<std::int64_t>(status.st_size),
            static_cast<std::int64_t>(status.st_ctim.tv_sec),
            static_cast<std::int64_t>(status.st_ctim.tv_nsec)};
}

std::unique_ptr<std::int32_t[]> CSuffixArrayFiles::Ensure(const std::string& cleanName,
                                                          const unsigned char* text,
                                                          std::uint32_t length, bool read) {
    const std::string arrayName = cleanName + ".array";
    // A file of the wrong size is left over from an interrupted write or an older clean file,
    // and one of the right size may not hold the suffix array either; such files are rebuilt
    // rather than read past their end or trusted. Each file is checked once per run: one built
    // here was checked before it was written, and one that is still the file checked earlier
    // needs no second look.
    auto build = [&]() {
        if (make_sa(length, text, cleanName.c_str()) != 0) {
            Fail("Encountring problem creating Suffix array for " + cleanName,
                 " problem creating new suffix array file");
        }
        m_checked[arrayName] = StampOf(arrayName);
    };
    if (FileSize(arrayName) != 4 * static_cast<std::int64_t>(length)) build();
    const auto checked = m_checked.find(arrayName);
    const bool trusted = checked != m_checked.end() && checked->second == StampOf(arrayName);
    if (trusted && !read) return nullptr;
    std::unique_ptr<std::int32_t[]> suffixArray = ReadSuffixArray(arrayName, length);
    if (!trusted) {
        if (IsSuffixArrayOf(text, length, suffixArray.get())) {
            m_checked[arrayName] = StampOf(arrayName);
        } else {
            suffixArray.reset();
            build();
            suffixArray = ReadSuffixArray(arrayName, length);
        }
    }
    if (!read) suffixArray.reset();
    return suffixArray;
}
