// The searched text of each form and the name of its suffix array file.
#include "engine/compare_form.hpp"

#include "engine/strand_transform.hpp"

CompareForm CompareFormOf(const gengetopt_args_info& options) {
    CompareForm form;
    form.bothStrands = options.both_strands_given != 0;
    form.dnaOnly = options.dna_only_given != 0;
    return form;
}

// The order of the endings is fixed: with both options "x" becomes "x.dna.both".
std::string SearchedArrayBase(const std::string& cleanFile, CompareForm form) {
    std::string base = cleanFile;
    if (form.dnaOnly) base += ".dna";
    if (form.bothStrands) base += ".both";
    return base;
}

std::uint64_t SearchedLength(std::uint32_t cleanLength, CompareForm form) {
    // Widened to 64 bits before doubling, so a length of 3000000000 gives 6000000001 instead of
    // wrapping.
    return form.bothStrands ? 2 * std::uint64_t{cleanLength} + 1 : cleanLength;
}

std::unique_ptr<unsigned char[]> SearchedText(std::unique_ptr<unsigned char[]> clean,
                                              std::uint32_t& length, CompareForm form) {
    // Done in place and before the strands are written, so that both are made from the reduced
    // text.
    if (form.dnaOnly) MakeDnaOnly(clean.get(), length);
    if (!form.bothStrands) return clean;
    const std::uint64_t searchedLength = SearchedLength(length, form);
    std::unique_ptr<unsigned char[]> searched(new unsigned char[searchedLength]);
    WriteBothStrands(clean.get(), length, searched.get());
    // Updated last, because WriteBothStrands needs the clean length: 4 bytes become 9.
    length = static_cast<std::uint32_t>(searchedLength);
    return searched;
}

std::uint64_t CountedPieces(std::uint64_t pieces, std::uint64_t length, std::uint64_t letters,
                            CompareForm form) {
    // With 10 bytes, 7 of them letters, and 6 pieces, 3 empty pieces at "#" and 1 at the end drop
    // out, leaving 2.
    return form.dnaOnly ? pieces - (length - letters) - 1 : pieces;
}
