// The down and up passes over the LCP with one running minimum per lane.
//
// Down, the minimum of lane B after row i is min lcp over (the last B row <= i, i], "infinite"
// right after a B row; the value at row i before its own reset is f_B(i). Up, the minimum before
// row i is b_B(i) = min lcp over (i, the next B row]. A reset sets a lane to the largest value of
// the lane type by OR with a row of a mask table: writing a single lane between vector steps
// stalls the next vector load. The match is max(f, b). A chunk first finds the up minima at the
// start of each block of rows from each lane's first row in the block and the block's running
// minimum (a step per lane and block, not a vector step per row); then per block the down pass
// keeps f for the block's measured rows, and the up pass of the block combines. The chunks'
// summaries come the same way, from each lane's first and last rows. Where many rows are not
// measured (the reverse strands, the texts of a tile's other block or of a list's old part), the
// passes go the same way from one measured row to the next: a scalar step per row between them
// and a vector step per measured row.
#include "all_pairs/lcp_sweep.hpp"

#include <algorithm>
#include <cstring>
#include <limits>
#include <mutex>

#include "parallel/parallel_for.hpp"

namespace all_pairs {
namespace {

constexpr std::uint32_t kChunk = 1u << 16;  // rows per chunk of parallel work
constexpr std::uint32_t kBlock = 1u << 10;  // rows per block whose down minima are held
constexpr std::uint32_t kLaneRound = 32;    // lanes padded to whole vectors of 8-bit lanes
constexpr std::uint32_t kInfinite = ~std::uint32_t{0};
// Additions of values below 2^16 that a 32-bit sum takes before it must be moved to 64 bits.
constexpr std::uint32_t kNarrowAdds = 1u << 16;

std::uint32_t Padded(std::uint32_t lanes) {
    return (lanes + kLaneRound - 1) / kLaneRound * kLaneRound;
}

template <class T>
constexpr std::uint32_t kTop = std::numeric_limits<T>::max();

// Lane-vector steps over lanes x[0..width-1]; width is a multiple of kLaneRound, so the loops
// run in whole vectors.
template <class T>
inline void MinInto(T* __restrict x, T v, std::uint32_t width) {
    for (std::uint32_t l = 0; l < width; ++l) x[l] = x[l] < v ? x[l] : v;
}
template <class T>
inline void OrInto(T* __restrict x, const T* __restrict mask, std::uint32_t width) {
    for (std::uint32_t l = 0; l < width; ++l) x[l] |= mask[l];
}
template <class T>
inline void MaxInto(T* __restrict x, const T* __restrict y, std::uint32_t width) {
    for (std::uint32_t l = 0; l < width; ++l) x[l] = x[l] > y[l] ? x[l] : y[l];
}

// Row r of the table holds the largest value at lane r, 0 elsewhere; the last row (for rows of
// no lane) is all 0.
template <class T>
std::vector<T> MaskTable(std::uint32_t lanes, std::uint32_t width) {
    std::vector<T> table(std::size_t{lanes + 1} * width, 0);
    for (std::uint32_t l = 0; l < lanes; ++l)
        table[std::size_t{l} * width + l] = static_cast<T>(kTop<T>);
    return table;
}

// The lane vectors of a chunk's passes in one lane type, kept by a worker from chunk to chunk:
// allocated anew, the largest of them came from the system and went back at every chunk.
template <class T>
struct LaneBuffers {
    std::vector<T> up, down, state, rising;
};
// A lane reset in a stretch of rows, and the value it has at the stretch's end.
struct LaneFix {
    std::uint32_t lane;
    std::uint32_t value;
};

// The lanes a stretch of rows resets: a stamp per lane, the stretch's own in `stamp`.
struct StretchMarks {
    std::vector<std::uint32_t> seen;
    std::uint32_t stamp = 0;
    std::vector<LaneFix> fixes;

    // A fresh stamp for the next stretch, every mark cleared when the stamps wrap round.
    void Next(std::uint32_t lanes) {
        if (seen.size() != lanes || ++stamp == 0) {
            seen.assign(lanes, 0);
            stamp = 1;
        }
        fixes.clear();
    }
};

struct ChunkBuffers {
    StretchMarks marks;
    LaneBuffers<std::uint8_t> narrow;
    LaneBuffers<std::uint16_t> middle;
    LaneBuffers<std::uint32_t> wide;
    template <class T>
    LaneBuffers<T>& Of() {
        if constexpr (sizeof(T) == 1) {
            return narrow;
        } else if constexpr (sizeof(T) == 2) {
            return middle;
        } else {
            return wide;
        }
    }
};

// TextId: the index's text ids, 16 or 32 bits.
template <class TextId>
class CSweep {
  public:
    CSweep(const CGeneralizedIndex& index, const SweepPlan& plan, const TextId* text)
        : m_lcp(index.Lcp()),
          m_text(text),
          m_sa(index.SuffixArray()),
          m_n(index.Size()),
          m_lanes(plan.lanes),
          m_width(Padded(plan.lanes)),
          m_chunk(plan.chunkRows != 0 ? std::min(plan.chunkRows, kChunk) : kChunk),
          m_block(plan.blockRows != 0 ? std::min(plan.blockRows, kBlock) : kBlock),
          m_chunks((index.Size() + m_chunk - 1) / m_chunk),
          m_measuredOnly(plan.measuredRowsOnly),
          m_progress(plan.progress),
          // The masks reset lanes row by row; a sweep of the measured rows has no use for them.
          m_masks8(MaskTable<std::uint8_t>(m_measuredOnly ? 0 : plan.lanes, m_width)),
          m_masks16(MaskTable<std::uint16_t>(m_measuredOnly ? 0 : plan.lanes, m_width)),
          m_masks32(MaskTable<std::uint32_t>(m_measuredOnly ? 0 : plan.lanes, m_width)) {
        // Tables indexed by text id + 1, so that kNoText (all ones) lands on entry 0.
        m_laneOf.assign(plan.laneOfText.size() + 1, plan.lanes);
        m_rowOf.assign(plan.rowOfText.size() + 1, kNone);
        for (std::size_t t = 0; t < plan.laneOfText.size(); ++t) {
            if (plan.laneOfText[t] != kNone) m_laneOf[t + 1] = plan.laneOfText[t];
            m_rowOf[t + 1] = plan.rowOfText[t];
        }
    }

    // Chunk summaries, then the state each chunk starts from.
    void Prepare(unsigned threads) {
        const std::size_t cells = std::size_t{m_chunks} * m_lanes;
        m_chunkMax.assign(m_chunks, 0);
        std::vector<std::uint32_t> downExit(cells), upExit(cells);
        std::vector<std::uint8_t> has(cells, 0);
        velmor::ForEachChunk(0, m_chunks, threads, 1,
                             [&](std::uint32_t from, std::uint32_t to, std::uint32_t) {
                                 for (std::uint32_t c = from; c < to; ++c) {
                                     const std::uint32_t s = c * m_chunk, e = End(c);
                                     std::uint32_t top = 0;
                                     for (std::uint32_t i = s; i <= e; ++i)
                                         top = std::max(top, m_lcp[i]);
                                     m_chunkMax[c] = top;
                                     const std::size_t at = std::size_t{c} * m_lanes;
                                     Summarize(s, e, &downExit[at], &upExit[at], &has[at]);
                                 }
                             });
        m_downIn.assign(cells, 0);
        m_upIn.assign(cells, 0);
        for (std::uint32_t c = 1; c < m_chunks; ++c) {
            for (std::uint32_t l = 0; l < m_lanes; ++l) {
                const std::size_t was = std::size_t{c - 1} * m_lanes + l;
                const std::uint32_t exit = downExit[was];
                m_downIn[was + m_lanes] = has[was] ? exit : std::min(m_downIn[was], exit);
            }
        }
        for (std::uint32_t c = m_chunks; c-- > 1;) {
            for (std::uint32_t l = 0; l < m_lanes; ++l) {
                const std::size_t here = std::size_t{c} * m_lanes + l;
                const std::uint32_t exit = upExit[here];
                m_upIn[here - m_lanes] = has[here] ? exit : std::min(m_upIn[here], exit);
            }
        }
    }

    // Runs every chunk; each worker gets its own sink from makeSink and hands it to done.
    template <class MakeSink, class Done>
    void Run(unsigned threads, MakeSink makeSink, Done done) {
        velmor::ForEachChunk(
            0, m_chunks, threads, 1, [&](std::uint32_t from, std::uint32_t to, std::uint32_t) {
                auto sink = makeSink();
                ChunkBuffers buffers;
                for (std::uint32_t c = from; c < to; ++c) {
                    Dispatch(c, [&](auto zero) { Chunk<decltype(zero)>(c, sink, buffers); });
                    if (m_progress != nullptr)
                        m_progress->Add(std::uint64_t{End(c) - c * m_chunk} * m_lanes);
                }
                done(sink);
            });
    }

    std::uint32_t Width() const { return m_width; }
    std::uint32_t RowOf(std::uint32_t i) const { return m_rowOf[Slot(i)]; }
    std::uint32_t TextOf(std::uint32_t i) const { return m_text[i]; }
    std::uint32_t Start(std::uint32_t i) const { return static_cast<std::uint32_t>(m_sa[i]); }

  private:
    // Entry of row i in the tables by text id + 1: the id of no text (all ones) wraps to 0.
    std::size_t Slot(std::uint32_t i) const { return static_cast<TextId>(m_text[i] + 1); }

    std::uint32_t End(std::uint32_t c) const {
        return static_cast<std::uint32_t>(
            std::min<std::uint64_t>(m_n, std::uint64_t{c + 1} * m_chunk));
    }

    // Calls work with a zero of the narrowest lane type that holds every value of chunk c below
    // its largest value (which stands for "infinite").
    template <class Work>
    void Dispatch(std::uint32_t c, Work work) const {
        if (m_chunkMax[c] < kTop<std::uint8_t>) {
            work(std::uint8_t{0});
        } else if (m_chunkMax[c] < kTop<std::uint16_t>) {
            work(std::uint16_t{0});
        } else {
            work(std::uint32_t{0});
        }
    }

    template <class T>
    const T* Masks() const {
        if constexpr (sizeof(T) == 1) {
            return m_masks8.data();
        } else if constexpr (sizeof(T) == 2) {
            return m_masks16.data();
        } else {
            return m_masks32.data();
        }
    }
    // Whether row i resets a lane of this sweep: with more texts than lanes, most rows do not,
    // and their all-zero mask need not be applied.
    bool HasLane(std::uint32_t i) const { return m_laneOf[Slot(i)] < m_lanes; }
    template <class T>
    const T* MaskOf(std::uint32_t i) const {
        return Masks<T>() + std::size_t{m_laneOf[Slot(i)]} * m_width;
    }

    // Exit minima of chunk [s, e) started from "infinite" in both directions, as 32-bit values
    // (kInfinite for infinite), and which lanes have a row in it. Down, a lane leaves the chunk
    // with the least LCP after its last row there; up, with the least LCP from the chunk's start
    // to its first row (the whole chunk for a lane without a row). So a pass forward and one
    // backward give every exit, at a cost that does not grow with the number of lanes. has
    // comes in all 0.
    void Summarize(std::uint32_t s, std::uint32_t e, std::uint32_t* downExit, std::uint32_t* upExit,
                   std::uint8_t* has) const {
        // Forward: a lane's first row takes the least LCP from the start up to it.
        std::uint32_t running = kInfinite;
        for (std::uint32_t i = s; i < e; ++i) {
            running = std::min(running, m_lcp[i]);
            const std::uint32_t lane = m_laneOf[Slot(i)];
            if (lane >= m_lanes || has[lane] != 0) continue;
            has[lane] = 1;
            upExit[lane] = running;
        }
        // Backward: a lane's last row takes the least LCP after it to the end.
        std::vector<std::uint8_t> seen(m_lanes, 0);
        std::uint32_t after = kInfinite;
        for (std::uint32_t i = e; i-- > s;) {
            const std::uint32_t lane = m_laneOf[Slot(i)];
            if (lane < m_lanes && seen[lane] == 0) {
                seen[lane] = 1;
                downExit[lane] = after;
            }
            after = std::min(after, m_lcp[i]);
        }
        for (std::uint32_t l = 0; l < m_lanes; ++l)
            if (has[l] == 0) downExit[l] = upExit[l] = running;
    }

    // A 32-bit state as lanes of T: no value inside the chunk exceeds its largest LCP.
    template <class T>
    void Narrow(const std::uint32_t* state, std::uint32_t top, T* out) const {
        std::fill(out, out + m_width, T{0});
        for (std::uint32_t l = 0; l < m_lanes; ++l)
            out[l] = static_cast<T>(std::min(state[l], top));
    }

    // The up minima of every lane at the first row of each block b >= 1 of chunk [s, e), that row
    // included, into up[b * width ...], from the state `entering` below the chunk; padding lanes
    // stay 0. Going up a block, a lane with a row in it takes the least LCP from the block's
    // start to its first such row; any other lane takes the least LCP of the block as well. So
    // each block costs a pass over its rows and one step per lane, not a vector step per row.
    template <class T>
    void UpAtBlockStarts(std::uint32_t s, std::uint32_t e, std::uint32_t blocks, const T* entering,
                         T* up) const {
        const std::uint32_t w = m_width;
        std::copy(entering, entering + w, up + std::size_t{blocks} * w);
        std::vector<std::uint32_t> state(entering, entering + m_lanes);
        std::vector<std::uint32_t> first(m_lanes, kNone);
        std::vector<std::uint32_t> touched;
        std::vector<std::uint32_t> fromStart(m_block);
        for (std::uint32_t b = blocks; b-- > 1;) {
            const std::uint32_t a = s + b * m_block;
            const std::uint32_t z = std::min(e, a + m_block);
            std::uint32_t running = kInfinite;
            for (std::uint32_t i = a; i < z; ++i) {
                fromStart[i - a] = running = std::min(running, m_lcp[i]);
                const std::uint32_t lane = m_laneOf[Slot(i)];
                if (lane >= m_lanes || first[lane] != kNone) continue;
                first[lane] = i - a;
                touched.push_back(lane);
            }
            for (std::uint32_t l = 0; l < m_lanes; ++l) state[l] = std::min(state[l], running);
            for (const std::uint32_t lane : touched) {
                state[lane] = fromStart[first[lane]];
                first[lane] = kNone;
            }
            touched.clear();
            T* out = up + std::size_t{b} * w;
            std::fill(out, out + w, T{0});
            for (std::uint32_t l = 0; l < m_lanes; ++l) out[l] = static_cast<T>(state[l]);
        }
    }

    // Lane values as 32-bit values: what remains "infinite" is the largest of T.
    template <class T>
    static void Apply(T* state, std::uint32_t least, const std::vector<LaneFix>& fixes,
                      std::uint32_t width) {
        MinInto(state, static_cast<T>(std::min(least, kTop<T>)), width);
        for (const LaneFix& fix : fixes)
            state[fix.lane] = static_cast<T>(std::min(fix.value, kTop<T>));
    }

    // The down pass over rows lo..hi at once: the LCP of each, the resets of lo..hi-1 and, with
    // resetHi, of hi. A lane reset at row k ends with the least LCP over (k, hi]; the others take
    // the least LCP of the whole stretch.
    template <class T>
    void DownOver(T* state, std::uint32_t lo, std::uint32_t hi, bool resetHi,
                  StretchMarks& marks) const {
        marks.Next(m_lanes);
        std::uint32_t after = kInfinite;
        for (std::uint32_t k = hi + 1; k-- > lo;) {
            const std::uint32_t lane = m_laneOf[Slot(k)];
            if (lane < m_lanes && (k < hi || resetHi) && marks.seen[lane] != marks.stamp) {
                marks.seen[lane] = marks.stamp;
                marks.fixes.push_back({lane, after});
            }
            after = std::min(after, m_lcp[k]);
        }
        Apply(state, after, marks.fixes, m_width);
    }

    // The up pass over rows hi down to lo at once, each reset and then its LCP taken: a lane
    // reset at row k ends with the least LCP over [lo, k], the others with that of the stretch.
    template <class T>
    void UpOver(T* state, std::uint32_t lo, std::uint32_t hi, StretchMarks& marks) const {
        marks.Next(m_lanes);
        std::uint32_t running = kInfinite;
        for (std::uint32_t k = lo; k <= hi; ++k) {
            running = std::min(running, m_lcp[k]);
            const std::uint32_t lane = m_laneOf[Slot(k)];
            if (lane < m_lanes && marks.seen[lane] != marks.stamp) {
                marks.seen[lane] = marks.stamp;
                marks.fixes.push_back({lane, running});
            }
        }
        Apply(state, running, marks.fixes, m_width);
    }

    // Both passes over block [a, z) from measured row to measured row; state enters as the down
    // state after row a - 1 and leaves as the one after row z - 1, rising enters as the up state
    // above row z - 1.
    template <class T, class Sink>
    void MeasuredRowsOfBlock(std::uint32_t a, std::uint32_t z, T* state, T* rising, T* down,
                             Sink& sink, StretchMarks& marks) const {
        const std::uint32_t w = m_width;
        std::uint32_t lo = a;  // rows from lo on wait for the down pass (lo's LCP may be in)
        for (std::uint32_t i = a; i < z; ++i) {
            if (RowOf(i) == kNone) continue;
            DownOver(state, lo, i, false, marks);
            std::copy(state, state + w, down + std::size_t{i - a} * w);
            lo = i;
        }
        DownOver(state, lo, z - 1, true, marks);
        std::uint32_t hi = z;  // rows below hi wait for the up pass
        for (std::uint32_t i = z; i-- > a;) {
            const std::uint32_t row = RowOf(i);
            if (row == kNone) continue;
            if (i + 1 < hi) UpOver(rising, i + 1, hi - 1, marks);
            T* match = down + std::size_t{i - a} * w;
            MaxInto(match, rising, w);
            sink.Take(*this, i, row, match);
            hi = i + 1;
        }
    }

    template <class T, class Sink>
    void Chunk(std::uint32_t c, Sink& sink, ChunkBuffers& buffers) const {
        const std::uint32_t s = c * m_chunk, e = End(c);
        const std::uint32_t blocks = (e - s + m_block - 1) / m_block;
        const std::uint32_t w = m_width;
        const std::size_t at = std::size_t{c} * m_lanes;
        // Every entry is written before it is read; only the padding lanes stay as they are (0).
        LaneBuffers<T>& buffer = buffers.Of<T>();
        std::vector<T>& up = buffer.up;
        std::vector<T>& down = buffer.down;
        std::vector<T>& state = buffer.state;
        std::vector<T>& rising = buffer.rising;
        up.resize((std::size_t{blocks} + 1) * w);
        down.resize(std::size_t{m_block} * w);
        state.resize(w);
        rising.resize(w);

        Narrow(&m_upIn[at], m_chunkMax[c], state.data());
        UpAtBlockStarts(s, e, blocks, state.data(), up.data());

        Narrow(&m_downIn[at], m_chunkMax[c], state.data());
        for (std::uint32_t b = 0; b < blocks; ++b) {
            const std::uint32_t a = s + b * m_block;
            const std::uint32_t z = std::min(e, a + m_block);
            if (m_measuredOnly) {
                std::copy(up.begin() + std::size_t{b + 1} * w, up.begin() + std::size_t{b + 2} * w,
                          rising.begin());
                MeasuredRowsOfBlock(a, z, state.data(), rising.data(), down.data(), sink,
                                    buffers.marks);
                continue;
            }
            for (std::uint32_t i = a; i < z; ++i) {
                MinInto(state.data(), static_cast<T>(m_lcp[i]), w);
                if (RowOf(i) != kNone)
                    std::copy(state.begin(), state.end(), down.begin() + std::size_t{i - a} * w);
                if (HasLane(i)) OrInto(state.data(), MaskOf<T>(i), w);
            }
            std::copy(up.begin() + std::size_t{b + 1} * w, up.begin() + std::size_t{b + 2} * w,
                      rising.begin());
            for (std::uint32_t i = z; i-- > a;) {
                const std::uint32_t row = RowOf(i);
                if (row != kNone) {
                    T* match = &down[std::size_t{i - a} * w];
                    MaxInto(match, rising.data(), w);
                    sink.Take(*this, i, row, match);
                }
                if (HasLane(i)) OrInto(rising.data(), MaskOf<T>(i), w);
                MinInto(rising.data(), static_cast<T>(m_lcp[i]), w);
            }
        }
    }

    const std::uint32_t* m_lcp;
    const TextId* m_text;
    const sa_index* m_sa;
    std::uint32_t m_n;
    std::uint32_t m_lanes;
    std::uint32_t m_width;  // lanes padded to whole vectors
    std::uint32_t m_chunk;  // rows per chunk
    std::uint32_t m_block;  // rows per block
    std::uint32_t m_chunks;
    bool m_measuredOnly;  // rows visited: those of measured texts only
    velmor::WorkCounter* m_progress;
    std::vector<std::uint8_t> m_masks8;
    std::vector<std::uint16_t> m_masks16;
    std::vector<std::uint32_t> m_masks32;
    std::vector<std::uint32_t> m_laneOf;    // by text id + 1; m_lanes for none
    std::vector<std::uint32_t> m_rowOf;     // by text id + 1
    std::vector<std::uint32_t> m_chunkMax;  // largest LCP of each chunk, one past its end included
    std::vector<std::uint32_t> m_downIn;    // per chunk and lane: the down minimum entering it
    std::vector<std::uint32_t> m_upIn;      // per chunk and lane: the up minimum entering it
};

// Per-worker sums: narrow lanes add into 32-bit sums that move to 64 bits before they can
// overflow.
class CTotalsSink {
  public:
    CTotalsSink(std::uint32_t rows, std::uint32_t width)
        : m_width(width),
          m_wide(std::size_t{rows} * width, 0),
          m_narrow(m_wide.size(), 0),
          m_adds(rows, 0) {}

    template <class Sweep, class T>
    void Take(const Sweep&, std::uint32_t, std::uint32_t row, const T* match) {
        if constexpr (sizeof(T) == sizeof(std::uint32_t)) {
            std::uint64_t* sum = &m_wide[std::size_t{row} * m_width];
            for (std::uint32_t l = 0; l < m_width; ++l) sum[l] += match[l];
        } else {
            std::uint32_t* sum = &m_narrow[std::size_t{row} * m_width];
            for (std::uint32_t l = 0; l < m_width; ++l) sum[l] += match[l];
            if (++m_adds[row] == kNarrowAdds) Flush(row);
        }
    }
    // All sums in 64 bits: result[row * width + lane].
    const std::vector<std::uint64_t>& Sums() {
        for (std::uint32_t row = 0; row < m_adds.size(); ++row) Flush(row);
        return m_wide;
    }

  private:
    void Flush(std::uint32_t row) {
        const std::size_t at = std::size_t{row} * m_width;
        for (std::uint32_t l = 0; l < m_width; ++l) {
            m_wide[at + l] += m_narrow[at + l];
            m_narrow[at + l] = 0;
        }
        m_adds[row] = 0;
    }

    std::uint32_t m_width;
    std::vector<std::uint64_t> m_wide;
    std::vector<std::uint32_t> m_narrow;
    std::vector<std::uint32_t> m_adds;  // additions into each row's narrow sums since the last move
};

// The sums of CTotalsSink, and at every sampled position the match of each lane that reaches
// the lane's floor (0 for one that does not), written at the position's slot of the output.
class CSamplesSink {
  public:
    CSamplesSink(std::uint32_t rows, std::uint32_t width, const SampledOutput& output)
        : m_totals(rows, width), m_output(output) {}

    template <class Sweep, class T>
    void Take(const Sweep& sweep, std::uint32_t i, std::uint32_t row, const T* match) {
        m_totals.Take(sweep, i, row, match);
        const std::uint32_t text = sweep.TextOf(i);
        const std::uint32_t position = sweep.Start(i) - m_output.textStart[text];
        if ((position & m_output.stepMask) != 0) return;
        const std::uint32_t lanes = m_output.lanes;
        const std::uint32_t* floor = &m_output.floors[std::size_t{row} * lanes];
        std::uint32_t* out =
            m_output.out + (m_output.slotBase[text] + (position >> m_output.stepShift)) * lanes;
        for (std::uint32_t l = 0; l < lanes; ++l) out[l] = match[l] >= floor[l] ? match[l] : 0;
    }

    CTotalsSink& Totals() { return m_totals; }

  private:
    CTotalsSink m_totals;
    const SampledOutput& m_output;
};

// Writes each match vector at its position of the output.
class CLengthsSink {
  public:
    CLengthsSink(std::uint32_t* out, std::uint32_t lanes, const std::vector<std::uint64_t>& base)
        : m_out(out), m_lanes(lanes), m_base(base) {}

    template <class Sweep, class T>
    void Take(const Sweep& sweep, std::uint32_t i, std::uint32_t, const T* match) {
        const std::uint64_t position = m_base[sweep.TextOf(i)] + sweep.Start(i);
        std::uint32_t* out = m_out + position * m_lanes;
        for (std::uint32_t l = 0; l < m_lanes; ++l) out[l] = match[l];
    }

  private:
    std::uint32_t* m_out;
    std::uint32_t m_lanes;
    const std::vector<std::uint64_t>& m_base;  // per text id: output position of its start
};

// Calls work with a sweep over the index's text ids, whichever width they have.
template <class Work>
void WithSweep(const CGeneralizedIndex& index, const SweepPlan& plan, Work work) {
    if (index.ShortTextIds()) {
        CSweep<std::uint16_t> sweep(index, plan, index.ShortTextOf());
        work(sweep);
    } else {
        CSweep<std::uint32_t> sweep(index, plan, index.TextOf());
        work(sweep);
    }
}

// One sweep with a sink per worker (makeSink(width)), the workers' sums (totalsOf(sink))
// added into result[row * lanes + lane].
template <class MakeSink, class TotalsOf>
std::vector<std::uint64_t> SummedSweep(const CGeneralizedIndex& index, const SweepPlan& plan,
                                       unsigned threads, MakeSink makeSink, TotalsOf totalsOf) {
    std::vector<std::uint64_t> totals(std::size_t{plan.rows} * plan.lanes, 0);
    WithSweep(index, plan, [&](auto& sweep) {
        sweep.Prepare(threads);
        const std::uint32_t width = sweep.Width();
        std::mutex lock;
        sweep.Run(
            threads, [&]() { return makeSink(width); },
            [&](auto& sink) {
                const std::vector<std::uint64_t>& sums = totalsOf(sink).Sums();
                std::lock_guard<std::mutex> hold(lock);
                for (std::uint32_t r = 0; r < plan.rows; ++r)
                    for (std::uint32_t l = 0; l < plan.lanes; ++l)
                        totals[std::size_t{r} * plan.lanes + l] += sums[std::size_t{r} * width + l];
            });
    });
    return totals;
}

}  // namespace

std::vector<std::uint64_t> SweepTotals(const CGeneralizedIndex& index, const SweepPlan& plan,
                                       unsigned threads) {
    return SummedSweep(
        index, plan, threads, [&](std::uint32_t width) { return CTotalsSink(plan.rows, width); },
        [](CTotalsSink& sink) -> CTotalsSink& { return sink; });
}

std::vector<std::uint64_t> SweepSamples(const CGeneralizedIndex& index, const SweepPlan& plan,
                                        const SampledOutput& output, unsigned threads) {
    return SummedSweep(
        index, plan, threads,
        [&](std::uint32_t width) { return CSamplesSink(plan.rows, width, output); },
        [](CSamplesSink& sink) -> CTotalsSink& { return sink.Totals(); });
}

void SweepLengths(const CGeneralizedIndex& index, const SweepPlan& plan,
                  const std::vector<std::uint64_t>& rowStart, std::uint64_t positions,
                  std::uint32_t* out, unsigned threads) {
    // Positions at a "#" have no row in the index and keep 0.
    std::fill(out, out + positions * plan.lanes, 0u);
    std::vector<std::uint64_t> base(plan.rowOfText.size(), 0);
    for (std::size_t t = 0; t < plan.rowOfText.size(); ++t) {
        const std::uint32_t row = plan.rowOfText[t];
        // Unsigned arithmetic: base + start wraps back to the output position.
        if (row != kNone) base[t] = rowStart[row] - index.TextStart(static_cast<std::uint32_t>(t));
    }
    WithSweep(index, plan, [&](auto& sweep) {
        sweep.Prepare(threads);
        sweep.Run(
            threads, [&]() { return CLengthsSink(out, plan.lanes, base); }, [](CLengthsSink&) {});
    });
}

std::uint64_t SweepBytes(std::uint64_t indexSize, std::uint32_t lanes, std::uint32_t rows,
                         unsigned threads) {
    const std::uint64_t width = Padded(lanes);
    const std::uint64_t chunks = (indexSize + kChunk - 1) / kChunk;
    const std::uint64_t summaries = chunks * lanes * (4 * sizeof(std::uint32_t) + 1);
    const std::uint64_t masks = (lanes + 1) * width * (1 + 2 + 4);
    const std::uint64_t perWorker =
        (std::uint64_t{kChunk} / kBlock + 2 + kBlock + 2) * width * sizeof(std::uint32_t) +
        rows * width * (sizeof(std::uint64_t) + 2 * sizeof(std::uint32_t));
    return summaries + masks + threads * perWorker;
}

}  // namespace all_pairs
