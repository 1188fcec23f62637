// What the all-pairs engine measures: a list of texts, each one a row (the A whose positions are
// measured) and a column (the B searched), and the match lengths it hands back.
//
// The engine knows nothing of files or options. A text is any bytes; "#" ends every match. A
// column may carry a second text counted for the same column (the caller's other strand): the
// match at a position of A against that column is the longer of its matches in either text.
#ifndef VELMOR_ALL_PAIRS_COLUMNS_HPP
#define VELMOR_ALL_PAIRS_COLUMNS_HPP

#include <cstddef>
#include <cstdint>
#include <functional>

#include "parallel/work_counter.hpp"

namespace all_pairs {

class CSortedMembers;

// Borrowed bytes data[0..size-1]; the caller keeps them unchanged while the engine runs.
struct TextSpan {
    const unsigned char* data = nullptr;
    std::uint32_t size = 0;
};

// One entry of the list: row text and column text in one.
struct Column {
    TextSpan text;    // measured as A, searched as B
    TextSpan second;  // searched as B too when hasSecond; never measured
    bool hasSecond = false;
};

// Match length at every position of one row text against one column: entry p is the length of
// the longest prefix of A[p..] without "#", within A, occurring in the column's text(s).
class MatchLengths {
  public:
    MatchLengths(const std::uint32_t* first, std::size_t stride, std::uint32_t length)
        : m_first(first), m_stride(stride), m_length(length) {}
    std::uint32_t operator[](std::uint32_t p) const { return m_first[p * m_stride]; }
    std::uint32_t size() const { return m_length; }

  private:
    const std::uint32_t* m_first;  // entry 0; entry p lies p * m_stride values further
    std::size_t m_stride;
    std::uint32_t m_length;  // n of the row text
};

// The match at a sampled position of a row text: its position there and its length.
struct MatchSample {
    std::uint32_t position = 0;
    std::uint32_t length = 0;
};

// Which positions of the row texts are sampled, and which of their matches are kept: every
// step-th position (0, step, 2 step, ...; step a power of two) of text a whose match against
// column b reaches floor(a, b) letters.
struct SampleRule {
    std::uint32_t step = 1;
    std::function<std::uint32_t(std::uint32_t, std::uint32_t)> floor;
    // Only the first sample of each match: a sample whose match ends where the match of the
    // sample before it ends is the same match sampled again, and is left out.
    bool firstOfEachMatch = false;
};

// Which cells a call measures. Columns before `split` form the first part, the others the
// second: cells between the parts are always measured, those within a part where its flag says
// so. The default measures every cell off the diagonal. An index still holds every column, so a
// selection saves the sweeps' work on the cells left out, never their values.
struct CellSelection {
    std::uint32_t split = 0;
    bool withinFirst = true;
    bool withinSecond = true;

    bool Selects(std::uint32_t a, std::uint32_t b) const {
        if (a == b) return false;
        const bool firstA = a < split;
        if (firstA != (b < split)) return true;
        return firstA ? withinFirst : withinSecond;
    }
};

// Which rows of the suffix array a sweep visits one by one: every row, or only those of the
// texts it measures, the stretches between them summed up in one step per lane.
enum class RowVisits { automatic, everyRow, measuredRows };

// How the engine may run: it never holds more than memoryBudget bytes of its own, and it uses
// `threads` threads (0, the default of calls made without settings: every CPU of the affinity
// mask). Results never depend on either.
struct Settings {
    std::uint64_t memoryBudget = ~std::uint64_t{0};
    unsigned threads = 0;
    // For tests: suffix array rows per chunk of parallel work and per block of held minima,
    // 0 for the defaults; at most the defaults. Results never depend on them.
    std::uint32_t chunkRows = 0;
    std::uint32_t blockRows = 0;
    // For tests: text ids in 32 bits even where 16 would do (and memory counted for them).
    bool wideTextIds = false;
    // For tests: how the sweeps visit rows; by default, by the share of the rows they measure.
    RowVisits rowVisits = RowVisits::automatic;
    // For tests: the sweeps' loops in the architecture's baseline instructions even where the
    // CPU has wider vectors, which are used by default.
    bool baselineVectors = false;
    // The cells measured; the calls visit and total only these.
    CellSelection cells;
    // When given, the work done is added to it as it goes on, in the units of ProgressTotal:
    // the building of each index and the sweeps over it.
    velmor::WorkCounter* progress = nullptr;
    // When given, called with each index's suffix array right after its sort (member_arrays.hpp).
    std::function<void(const CSortedMembers&)> onSorted;
};

}  // namespace all_pairs

#endif
