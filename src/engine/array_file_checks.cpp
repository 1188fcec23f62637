/*
 * Loads a stored suffix array and judges it in two separate steps: reading settles only that the
 * file has the right size and held still, and checking then compares the entries with the text.
 */
#include "engine/array_file_checks.hpp"

#include <sys/stat.h>

#include <exception>

#include "engine/opened_file.hpp"
#include "suffix_array/checker.hpp"
#include "suffix_array/suffix_array_file.hpp"

ArrayFileRead ReadSuffixArrayFile(const std::string& name, std::uint32_t m, std::int32_t* sa,
                                  velmor::FileStamp& stamp) {
    COpenedFile file(name);
    if (!file.IsRegularFile() || file.Size() != suffix_array_record_size * m)
        return ArrayFileRead::unfit;
    stamp = file.Stamp();
    // The state is taken again after the read; if it differs from the stamp, the entries may mix
    // two contents.
    const bool whole = read_suffix_array_records(file.Descriptor(), sa, m) && file.Refresh() &&
                       file.Stamp().SameContentAs(stamp);
    return whole ? ArrayFileRead::read : ArrayFileRead::failed;
}

bool IsSuffixArrayOf(const unsigned char* text, std::uint32_t m, const std::int32_t* sa) {
    try {
        check_suffix_array(text, text + m, sa, sa + m);
    } catch (const std::exception&) {
        return false;
    }
    return true;
}

velmor::FileStamp StampOfName(const std::string& name) {
    struct stat status {};
    if (stat(name.c_str(), &status) != 0) return {};
    return velmor::StampOf(status);
}
