// Fuzz target for suffix array construction: on arbitrary bytes induced_suffix_array must give an
// array that the checker accepts, equal to a plain sort of the suffixes for short texts, and the
// checker must reject the result once two entries are swapped or one entry is repeated.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <vector>

#include "suffix_array/checker.hpp"
#include "suffix_array/induced_sort.hpp"
#include "suffix_array_oracle.hpp"

namespace {

// Texts up to this length are compared with the plain sort, whose cost grows quadratically.
constexpr std::size_t reference_limit = 512;

[[noreturn]] void Fail(const char* what, const char* detail = "") {
    std::fprintf(stderr, "fuzz_suffix_array: %s %s\n", what, detail);
    std::abort();
}

std::vector<std::int32_t> ReferenceSort(const std::vector<unsigned char>& text) {
    return velmor_test::ReferenceSuffixArray(text);
}

// The checker must throw for a wrong array; what it reports is its own business.
void RequireRejected(const std::vector<unsigned char>& text, const std::vector<std::int32_t>& sa,
                     const char* what) {
    try {
        check_suffix_array(text.begin(), text.end(), sa.begin(), sa.end());
    } catch (const std::logic_error&) {
        return;
    }
    Fail("checker accepted", what);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::vector<unsigned char> text(data, data + size);
    std::vector<std::int32_t> sa(size);
    try {
        velmor::induced_suffix_array(text.data(), static_cast<std::uint32_t>(size), sa.data(), 2);
        check_suffix_array(text.begin(), text.end(), sa.begin(), sa.end());
    } catch (const std::exception& e) {
        Fail("construction threw:", e.what());
    }
    if (size <= reference_limit && sa != ReferenceSort(text)) Fail("differs from the plain sort");
    if (size < 2) return 0;

    // Entries to corrupt, chosen from the text so that a finding reproduces.
    std::uint32_t hash = 2166136261u;
    for (unsigned char c : text) hash = (hash ^ c) * 16777619u;
    const std::size_t i = hash % size;
    std::size_t j = (hash / size) % (size - 1);
    if (j >= i) ++j;

    std::vector<std::int32_t> corrupt = sa;
    std::swap(corrupt[i], corrupt[j]);
    RequireRejected(text, corrupt, "two swapped entries");
    corrupt = sa;
    corrupt[i] = corrupt[j];
    RequireRejected(text, corrupt, "a repeated entry");
    return 0;
}
