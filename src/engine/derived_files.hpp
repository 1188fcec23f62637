// Reading the clean files and making sure of the suffix array files that a pair needs: the
// loading steps shared by the per-pair calculator and the run-level replay of its pair loop.
// Failures print "CPWDistanceCalculator: " and their message on standard output and throw a
// plain character string.
#ifndef VELMOR_ENGINE_DERIVED_FILES_HPP
#define VELMOR_ENGINE_DERIVED_FILES_HPP

#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include "atomic_file/file_stamp.hpp"
#include "engine/compare_form.hpp"

// Reads a clean file whole into a new array, from one open file; length receives its size and
// stamp, when given, the state of the file the bytes came from.
std::unique_ptr<unsigned char[]> ReadCleanFile(const std::string& name, std::uint32_t& length,
                                               velmor::FileStamp* stamp = nullptr);

// The checks of a pair in the form compared, made in this order once both clean files are read:
// with --dna-only A and then B must hold a letter compared (lettersA, lettersB), or the run
// ends with status 1 naming the file; B's searched text must fit a suffix array (lengthB is
// the length of B's clean file cleanB), or the loader fails.
void CheckPairForm(CompareForm form, const std::string& seqA, std::uint64_t lettersA,
                   const std::string& seqB, std::uint64_t lettersB, const std::string& cleanB,
                   std::uint32_t lengthB);

// The suffix array files of a run, each checked against its clean text once per run.
class CSuffixArrayFiles {
  public:
    // Makes sure the suffix array file of textName (a clean file, or the name of a form's text
    // of it) holds the suffix array of text[0..length-1], the bytes derived from the clean file
    // in the state textStamp, building it (with make_sa's messages) when it is missing, of the
    // wrong size or not that suffix array. Returns its entries when read is set; otherwise
    // entries only when they had to be read anyway.
    std::unique_ptr<std::int32_t[]> Ensure(const std::string& textName, const unsigned char* text,
                                           std::uint32_t length, const velmor::FileStamp& textStamp,
                                           bool read);

  private:
    // Whether the suffix array file of textName was verified in this run against the clean file
    // in the state textStamp and is still the file verified.
    bool IsVerified(const std::string& textName, const velmor::FileStamp& textStamp) const;
    // A suffix array file found to hold the suffix array of its clean text, and the state both
    // files were in then: a change to either calls for another check.
    struct VerifiedArray {
        velmor::FileStamp text;
        velmor::FileStamp array;
        bool operator==(const VerifiedArray& other) const {
            return text == other.text && array == other.array;
        }
    };
    // Suffix array files verified in this run, by name.
    std::map<std::string, VerifiedArray> m_checked;
};

#endif
