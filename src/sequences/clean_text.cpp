#include "sequences/clean_text.hpp"

#include <array>

namespace velmor {
namespace {
// Bytes of FASTA read at a time.
constexpr std::size_t kCleanBlock = std::size_t{1} << 16;
}  // namespace

void CCleanFilter::Append(const char* block, std::size_t size, std::string& clean) {
    for (std::size_t i = 0; i < size; ++i) {
        const unsigned char c = static_cast<unsigned char>(block[i]);
        if (m_inHeader) {
            m_inHeader = c != '\n';
        } else if (c == '>') {
            clean.push_back(static_cast<char>(kSeparator));
            m_inHeader = true;
        } else if (c >= 'a' && c <= 'z') {
            clean.push_back(static_cast<char>(c - 'a' + 'A'));
        } else if (c >= 'A' && c <= 'Z') {
            clean.push_back(static_cast<char>(c));
        }
        // White space and every other byte are dropped.
    }
}

bool CleanInto(CFastaSource& in, const CleanTextLimits& limits, std::vector<unsigned char>& clean,
               CleanTextStop& stop) {
    clean.clear();
    stop = CleanTextStop::none;
    std::array<char, kCleanBlock> block;
    std::string cleanBlock;
    CCleanFilter filter;
    for (;;) {
        const std::size_t got = in.Read(block.data(), block.size());
        if (got == 0) break;
        cleanBlock.clear();
        filter.Append(block.data(), got, cleanBlock);
        clean.insert(clean.end(), cleanBlock.begin(), cleanBlock.end());
        // The final "#" still follows whatever comes next.
        if (clean.size() + 1 > limits.longestText) {
            stop = CleanTextStop::longestText;
            return false;
        }
        if (in.Compressed() && clean.size() + 1 > limits.inflatedText) {
            stop = CleanTextStop::inflatedText;
            return false;
        }
    }
    if (in.Problem() != nullptr) return false;
    // Also for a file that gave no bytes at all: its clean text is the "#" alone.
    if (clean.size() + 1 > limits.longestText) {
        stop = CleanTextStop::longestText;
        return false;
    }
    clean.push_back(kSeparator);
    return true;
}

}  // namespace velmor
