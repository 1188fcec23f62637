// The suffix array of a text in memory, with a failed construction as its message instead of an
// exception: the form in which callers that report failures themselves sort.
#ifndef VELMOR_SUFFIX_ARRAY_SORT_SUFFIXES_HPP
#define VELMOR_SUFFIX_ARRAY_SORT_SUFFIXES_HPP

#include <cstdint>
#include <exception>
#include <stdexcept>
#include <string>
#include <vector>

#include "parallel/thread_cap.hpp"
#include "parallel/work_counter.hpp"
#include "suffix_array/induced_sort.hpp"
#include "suffix_array/sa_index.hpp"

// Sorts the suffixes of text into sa[0..text.size()-1] on `threads` threads; returns the message
// of a failed construction, or an empty text. progress, when given, is advanced as the sort goes.
inline std::string sort_suffixes(const std::vector<unsigned char>& text, sa_index* sa,
                                 unsigned threads = velmor::AllowedCpuCount(),
                                 velmor::WorkCounter* progress = nullptr) {
    try {
        if (text.size() > longest_text) throw std::length_error("text too long for a suffix array");
        velmor::induced_suffix_array(text.data(), static_cast<std::uint32_t>(text.size()), sa,
                                     threads);
        if (progress != nullptr) progress->AddMilestone(text.size());
    } catch (const std::exception& e) {
        return e.what();
    }
    return std::string();
}

#endif
