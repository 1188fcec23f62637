// The all-pairs engine against two yardsticks: naive substring search on random sets of small
// texts, and the per-pair matching index (CMatchIndex) on larger related sets. Sets mix empty
// and equal texts, "#" runs, periodic texts, all 256 byte values and second texts per column;
// thread counts, chunk sizes and memory budgets vary, and none of them may change a value.
#include "all_pairs/all_pairs_engine.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <mutex>
#include <random>
#include <string>
#include <vector>

#include "all_pairs/match_measures.hpp"
#include "all_pairs/member_arrays.hpp"
#include "derived_files/make_sa.hpp"
#include "match_oracles.hpp"
#include "reference/match_index.hpp"
#include "test_seed.hpp"

namespace {

using all_pairs::Column;
using all_pairs::MatchLengths;
using all_pairs::Settings;
using Lengths = std::vector<std::uint32_t>;

// Each randomized test seeds its generator with this and puts it in the trace, so that a failure
// names the seed that repeats it.
std::uint32_t Seed() { return velmor_test::test_seed(); }

// The pointer is borrowed: it holds only while s lives and is not changed.
const unsigned char* U(const std::string& s) {
    return reinterpret_cast<const unsigned char*>(s.data());
}

// A list entry as the tests hold it.
struct Entry {
    std::string text;
    std::string second;
    // Tells an absent second text from an empty one. An empty second text still takes part as a
    // text of the column and costs a separator when the texts are joined.
    bool hasSecond = false;
};

// The columns point into the strings of set, so set must outlive them and stay unchanged while
// they are used. Even moving an entry could break them, since a short string keeps its bytes
// inside the string object.
std::vector<Column> ColumnsOf(const std::vector<Entry>& set) {
    std::vector<Column> columns;
    for (const Entry& e : set) {
        Column c;
        c.text = {U(e.text), static_cast<std::uint32_t>(e.text.size())};
        c.second = {U(e.second), static_cast<std::uint32_t>(e.second.size())};
        c.hasSecond = e.hasSecond;
        columns.push_back(c);
    }
    return columns;
}

std::string RandomText(std::mt19937& rng, std::size_t length, const std::string& letters) {
    std::string s(length, 'A');
    // letters must not be empty, as the remainder is taken by its size. A length of 0 is fine and
    // gives an empty text.
    for (char& c : s) c = letters[rng() % letters.size()];
    return s;
}

// One text of a random shape; earlier texts of the set may be copied or mutated.
std::string RandomShape(std::mt19937& rng, const std::vector<Entry>& before, std::size_t most) {
    // Drawn before the shape is chosen, so it may be 0 and may go unused, as when a copy takes the
    // length of its source.
    const std::size_t length = rng() % (most + 1);
    switch (rng() % 7) {
        case 0:
            return "";
        case 1:
            if (!before.empty()) return before[rng() % before.size()].text;
            return RandomText(rng, length, "AC");
        case 2: {  // a mutated copy
            if (before.empty()) return RandomText(rng, length, "ACGT");
            std::string s = before[rng() % before.size()].text;
            // The new letter may be the old one, so for a text of these five letters about one
            // byte in ten really changes (1/8 * 4/5).
            for (char& c : s)
                if (rng() % 8 == 0) c = "ACGT#"[rng() % 5];
            return s;
        }
        case 3:
            return RandomText(rng, length, "ACGT#");
        case 4: {  // periodic, "#" runs included
            // Whole units are added until length is reached, so the text can run up to three bytes
            // over: a length of 10 with a unit of 4 gives 12. A length of 0 adds none.
            const std::string unit = RandomText(rng, 1 + rng() % 4, "AC#");
            std::string s;
            while (s.size() < length) s += unit;
            return s;
        }
        case 5: {  // every byte value, the ones f shifts among them
            std::string s(length, '\0');
            for (char& c : s)
                c = static_cast<char>(rng() % 4 == 0 ? "\0\"#$\xff"[rng() % 5] : rng());
            return s;
        }
        default:
            return std::string(length, 'A');
    }
}

std::vector<Entry> RandomSet(std::mt19937& rng, std::size_t most) {
    std::vector<Entry> set(1 + rng() % 8);
    // Half of the sets have no second text at all; in the others about three entries in four have
    // one.
    const bool seconds = rng() % 2 == 0;
    // Holds the finished entries only. set already has its full size, so drawing copies from it
    // would mostly find entries that are still blank.
    std::vector<Entry> made;
    for (Entry& e : set) {
        e.text = RandomShape(rng, made, most);
        e.hasSecond = seconds && rng() % 4 != 0;
        if (e.hasSecond) {
            e.second = rng() % 2 == 0 ? std::string(e.text.rbegin(), e.text.rend())
                                      : RandomShape(rng, made, most);
        }
        made.push_back(e);
    }
    return set;
}

// The yardsticks: per position, the better of the column's texts.
template <class MatchOne>
Lengths Better(const Entry& b, MatchOne match) {
    // match must give one length for each position of the row's text, whichever text of the column
    // it is asked about, or the loop below would pair different positions. Lengths 3, 0, 1 and 1,
    // 2, 1 give 3, 2, 1.
    Lengths best = match(b.text);
    if (b.hasSecond) {
        const Lengths other = match(b.second);
        for (std::size_t p = 0; p < best.size(); ++p) best[p] = std::max(best[p], other[p]);
    }
    return best;
}

Lengths NaiveColumn(const std::string& a, const Entry& b) {
    return Better(b, [&](const std::string& t) { return engine_test::NaiveLengths(a, t); });
}

Lengths IndexColumn(const std::string& a, const Entry& b) {
    return Better(b, [&](const std::string& t) {
        // A fresh suffix array and index are built for every pair of texts, independently of the
        // engine's joined index. The array is copied to signed integers because CMatchIndex takes
        // them so.
        std::vector<std::uint32_t> sa(t.size());
        make_sa(static_cast<std::uint32_t>(t.size()), U(t), sa.data());
        std::vector<std::int32_t> signedSa(sa.begin(), sa.end());
        const CMatchIndex index(U(t), static_cast<std::uint32_t>(t.size()), signedSa.data(), 1);
        return index.MatchLengths(U(a), static_cast<std::uint32_t>(a.size()));
    });
}

using Cells = std::map<std::pair<std::uint32_t, std::uint32_t>, Lengths>;

// Every off-diagonal cell's lengths through ForEachMatchLengths; each cell visited once.
Cells EngineLengths(const std::vector<Entry>& set, const Settings& settings) {
    Cells cells;
    std::mutex lock;
    all_pairs::ForEachMatchLengths(
        ColumnsOf(set), settings,
        [&](std::uint32_t a, std::uint32_t b, const MatchLengths& lengths) {
            // Copied before the lock is taken, so that the engine's threads wait for each other
            // only while inserting. The test does not use the view after the callback returns.
            Lengths copy(lengths.size());
            for (std::uint32_t p = 0; p < lengths.size(); ++p) copy[p] = lengths[p];
            std::lock_guard<std::mutex> hold(lock);
            // emplace leaves an existing entry alone and reports false, so a cell that is visited
            // twice fails here instead of silently replacing its first lengths.
            EXPECT_TRUE(cells.emplace(std::make_pair(a, b), copy).second) << a << " " << b;
        });
    return cells;
}

template <class Yardstick>
Cells ExpectedLengths(const std::vector<Entry>& set, Yardstick yardstick) {
    // The row gives only its first text, while the column is matched with both of its texts; a
    // cell and its mirror image therefore differ in general. A set of n entries gives n * (n - 1)
    // cells, and an empty row text still has a cell, with no lengths.
    Cells cells;
    for (std::uint32_t a = 0; a < set.size(); ++a)
        for (std::uint32_t b = 0; b < set.size(); ++b)
            if (a != b) cells[{a, b}] = yardstick(set[a].text, set[b]);
    return cells;
}

// The cells a selection keeps.
Cells Selected(const Cells& cells, const all_pairs::CellSelection& selection) {
    Cells kept;
    // Uses the engine's own Selects, so the comparisons show that the engine visits just the cells
    // this function names, not that the function itself is right.
    for (const auto& [cell, lengths] : cells)
        if (selection.Selects(cell.first, cell.second)) kept.emplace(cell, lengths);
    return kept;
}

// A cell's total and its samples, as ForEachPairSamples gives them.
using SampledCells =
    std::map<std::pair<std::uint32_t, std::uint32_t>,
             std::pair<std::uint64_t, std::vector<std::pair<std::uint32_t, std::uint32_t>>>>;

SampledCells EngineSamples(const std::vector<Entry>& set, const Settings& settings,
                           const all_pairs::SampleRule& rule) {
    SampledCells cells;
    std::mutex lock;
    all_pairs::ForEachPairSamples(
        ColumnsOf(set), settings, rule,
        [&](std::uint32_t a, std::uint32_t b, std::uint64_t total,
            const std::vector<all_pairs::MatchSample>& samples) {
            // The samples become plain pairs of position and length, which can be compared with
            // those of SamplesOf.
            std::vector<std::pair<std::uint32_t, std::uint32_t>> copy;
            for (const all_pairs::MatchSample& s : samples) copy.emplace_back(s.position, s.length);
            std::lock_guard<std::mutex> hold(lock);
            EXPECT_TRUE(cells.emplace(std::make_pair(a, b), std::make_pair(total, copy)).second)
                << a << " " << b;
        });
    return cells;
}

// The samples of the rule from the lengths of every position.
SampledCells SamplesOf(const Cells& cells, const all_pairs::SampleRule& rule) {
    SampledCells sampled;
    for (const auto& [cell, lengths] : cells) {
        // This creates the entry even when no sample is kept, because the engine has to report
        // such a cell too, with its total.
        auto& [total, samples] = sampled[cell];
        total = 0;
        for (std::uint32_t v : lengths) total += v;
        // The floor is at least 1, so a position without a match is never a sample, even where the
        // rule's own floor is 0.
        const std::uint32_t floor = std::max(1u, rule.floor(cell.first, cell.second));
        for (std::size_t p = 0; p < lengths.size(); p += rule.step) {
            if (lengths[p] < floor) continue;
            // Two positions belong to the same match when position plus length is equal. With step
            // 1 and lengths 0, 3, 2, 1 the samples at 1, 2 and 3 all end at 4, so firstOfEachMatch
            // keeps only position 1 with length 3.
            const bool again =
                !samples.empty() && samples.back().first + samples.back().second == p + lengths[p];
            if (!again || !rule.firstOfEachMatch)
                samples.emplace_back(static_cast<std::uint32_t>(p), lengths[p]);
        }
    }
    return sampled;
}

// A rule of a random step (a power of two) and random floors by cell.
all_pairs::SampleRule RandomRule(std::mt19937& rng) {
    all_pairs::SampleRule rule;
    // Steps of 1, 2, 4, 8 or 16.
    rule.step = 1u << (rng() % 5);
    // Drawn once and captured by value: the engine and SamplesOf each ask for the floor of a cell
    // and must get the same answer, after this function has returned too. The floors run from 0 to
    // 8.
    const std::uint32_t salt = rng();
    rule.floor = [salt](std::uint32_t a, std::uint32_t b) { return (a * 7 + b * 13 + salt) % 9; };
    rule.firstOfEachMatch = rng() % 2 == 0;
    return rule;
}

std::vector<std::uint64_t> TotalsOf(const Cells& cells, std::size_t n) {
    // The diagonal and the cells left out by the selection stay 0, so comparing with this also
    // requires zeros from OverlapTotals there.
    std::vector<std::uint64_t> totals(n * n, 0);
    for (const auto& [cell, lengths] : cells)
        for (std::uint32_t v : lengths) totals[cell.first * n + cell.second] += v;
    return totals;
}

// Varied settings that must not change any value: threads, chunks, blocks and budgets from
// unlimited down to the least the plan accepts, and the baseline loops beside the wider vectors
// that the CPU may have.
Settings RandomSettings(std::mt19937& rng, const std::vector<Entry>& set) {
    Settings s;
    s.threads = 1 + rng() % 4;
    s.chunkRows = rng() % 3 == 0 ? 0 : 1 + rng() % 40;
    s.blockRows = rng() % 3 == 0 ? 0 : 1 + rng() % 16;
    s.wideTextIds = rng() % 2 == 0;
    // The cast relies on RowVisits having the values 0, 1 and 2.
    s.rowVisits = static_cast<all_pairs::RowVisits>(rng() % 3);
    s.baselineVectors = rng() % 2 == 0;
    if (rng() % 2 == 0) {
        // The split can be 0 or the whole size, so either side of it may be empty.
        s.cells.split = static_cast<std::uint32_t>(rng() % (set.size() + 1));
        s.cells.withinFirst = rng() % 2 == 0;
        s.cells.withinSecond = rng() % 2 == 0;
    }
    if (rng() % 2 == 0) {
        // A cell needs both of its texts in one block, so the least budget follows from the two
        // largest joined texts. Joined sizes 6, 8 and 7 leave 8 and 6 after the second entry and 8
        // and 7 after the third, 15 together.
        std::uint64_t largest[2] = {0, 0};
        for (const Entry& e : set) {
            const std::uint64_t joined =
                e.text.size() + 1 + (e.hasSecond ? e.second.size() + 1 : 0);
            if (joined > largest[0]) {
                largest[1] = largest[0];
                largest[0] = joined;
            } else {
                largest[1] = std::max(largest[1], joined);
            }
        }
        const auto rows = static_cast<std::uint32_t>(set.size());
        // The same settings serve for the lengths and for the totals, whose needs may differ, so
        // the larger one is taken; otherwise one of the calls could be refused.
        s.memoryBudget =
            std::max(all_pairs::BlockBytes(largest[0] + largest[1], rows,
                                           all_pairs::Output::kLengths, s.threads, s.wideTextIds),
                     all_pairs::BlockBytes(largest[0] + largest[1], rows,
                                           all_pairs::Output::kTotals, s.threads, s.wideTextIds));
    }
    return s;
}

std::string Describe(const std::vector<Entry>& set, const Settings& s) {
    // Goes into the trace of a failure. Texts are shown by size only, so 5+3 is an entry of 5
    // bytes with a second text of 3; a plus or minus after the split tells whether the cells
    // within the first and the second part are measured.
    std::string text =
        "threads " + std::to_string(s.threads) + " chunk " + std::to_string(s.chunkRows) +
        " block " + std::to_string(s.blockRows) + (s.wideTextIds ? " wide ids" : "") + " budget " +
        std::to_string(s.memoryBudget) + " rows " + std::to_string(static_cast<int>(s.rowVisits)) +
        (s.baselineVectors ? " baseline" : "") + " cells " + std::to_string(s.cells.split) +
        (s.cells.withinFirst ? "+" : "-") + (s.cells.withinSecond ? "+" : "-") + "; texts:";
    for (const Entry& e : set)
        text += " " + std::to_string(e.text.size()) +
                (e.hasSecond ? "+" + std::to_string(e.second.size()) : "");
    return text;
}

TEST(AllPairsEngine, RandomSetsMatchNaiveSearch) {
    const std::uint32_t seed = Seed();
    SCOPED_TRACE("VELMOR_TEST_SEED=" + std::to_string(seed));
    std::mt19937 rng(seed);
    for (int round = 0; round < 1000; ++round) {
        // Texts this short keep naive search fast enough for a thousand rounds, each with its own
        // set, settings and sampling rule.
        const std::vector<Entry> set = RandomSet(rng, 48);
        const Settings settings = RandomSettings(rng, set);
        SCOPED_TRACE("round " + std::to_string(round) + ": " + Describe(set, settings));
        const Cells expected = Selected(ExpectedLengths(set, NaiveColumn), settings.cells);
        // An assertion ends the test at the first round that differs, so the trace shows just that
        // round.
        ASSERT_EQ(EngineLengths(set, settings), expected);
        ASSERT_EQ(all_pairs::OverlapTotals(ColumnsOf(set), settings),
                  TotalsOf(expected, set.size()));
        const all_pairs::SampleRule rule = RandomRule(rng);
        ASSERT_EQ(EngineSamples(set, settings, rule), SamplesOf(expected, rule))
            << "step " << rule.step;
        // Windows are texts of their own: their lengths by naive search give both measures.
        for (const auto& [cell, lengths] : expected) {
            const std::string& a = set[cell.first].text;
            // The added 1 lets a window start at the very end and be empty, and it keeps the
            // remainder defined for an empty text, where start and length are both 0.
            const std::uint32_t start = static_cast<std::uint32_t>(rng() % (a.size() + 1));
            const std::uint32_t length = static_cast<std::uint32_t>(rng() % (a.size() - start + 1));
            // The window is searched as a text of its own, so a match that runs over its end is
            // cut there.
            const Lengths window = NaiveColumn(a.substr(start, length), set[cell.second]);
            std::uint64_t total = 0, pieces = 0;
            for (std::uint32_t v : window) total += v;
            // Counts the steps from the start to beyond the end: a match is jumped over whole, and
            // a position without one takes a step of 1. Since the lengths are cut at the window's
            // end, p always lands on the end exactly, and the step from there adds one more piece.
            // Lengths 0, 3, 2, 1, 0, 0 visit 0, 1, 4, 5 and 6, which makes 5; an empty window
            // makes 1.
            for (std::size_t p = 0; p <= window.size(); ++pieces)
                p += p < window.size() && window[p] > 0 ? window[p] : 1;
            // The view covers the whole row, with its uncut lengths. The measures have to cut them
            // to the window themselves and still agree with the separate search above.
            const MatchLengths view(lengths.data(), 1, static_cast<std::uint32_t>(lengths.size()));
            ASSERT_EQ(all_pairs::CWindowTotals(view).Total(start, length), total)
                << start << "+" << length;
            ASSERT_EQ(all_pairs::WindowPieces(view, start, length), pieces)
                << start << "+" << length;
        }
    }
}

// Every index hands over, right after its sort, each member's own text's suffix array (text, or
// text "#" second) equal to plain sorting whenever its texts have no byte below "#", on any
// threads and blocks; with such bytes it says so.
TEST(AllPairsEngine, SortedIndexGivesEveryMembersOwnSuffixArray) {
    const std::uint32_t seed = Seed();
    SCOPED_TRACE("VELMOR_TEST_SEED=" + std::to_string(seed));
    std::mt19937 rng(seed);
    int inOwnOrder = 0;
    for (int round = 0; round < 400; ++round) {
        // Not constant, because the bytes below "#" are raised in most rounds before any column
        // points at the texts.
        std::vector<Entry> set = RandomSet(rng, 48);
        // Mostly clean texts: every byte "#" or above.
        if (rng() % 4 != 0)
            for (Entry& e : set)
                for (std::string* t : {&e.text, &e.second})
                    for (char& c : *t)
                        if (static_cast<unsigned char>(c) < '#') c = '#';
        Settings settings = RandomSettings(rng, set);
        SCOPED_TRACE("round " + std::to_string(round) + ": " + Describe(set, settings));
        const std::vector<Column> columns = ColumnsOf(set);
        std::vector<std::string> failures;
        // Failures are collected rather than asserted here, since a fatal assertion would leave
        // only this callback and the test would go on. settings keeps references to the locals of
        // this round and is used only within it.
        settings.onSorted = [&](const all_pairs::CSortedMembers& sorted) {
            bool below = false;
            for (std::uint32_t k : sorted.Members())
                for (const char c : set[k].text + set[k].second)
                    below = below || static_cast<unsigned char>(c) < '#';
            // OwnOrder must be the opposite of below, so equal values are the error: either a
            // claim of own order despite a low byte, or a refusal without one.
            if (sorted.OwnOrder() == below) failures.push_back("own order misjudged");
            // Without own order there are no arrays of the members to compare.
            if (!sorted.OwnOrder()) return;
            ++inOwnOrder;
            std::vector<std::vector<sa_index>> got(sorted.Members().size());
            std::vector<all_pairs::CSortedMembers::Wanted> wanted;
            // m counts the members of this index, which may hold only a part of the list;
            // Members()[m] leads back to the place in set and columns.
            for (std::uint32_t m = 0; m < got.size(); ++m) {
                got[m].resize(all_pairs::OwnLength(columns[sorted.Members()[m]]));
                // About one member in four is not asked for, so that extraction is also tried with
                // gaps. The buffers are sized beforehand, as the request carries only a pointer to
                // their start.
                if (rng() % 4 != 0) wanted.push_back({m, got[m].data()});
            }
            sorted.Extract(wanted);
            for (const auto& w : wanted) {
                const Entry& e = set[sorted.Members()[w.member]];
                const std::string own = e.hasSecond ? e.text + "#" + e.second : e.text;
                std::vector<sa_index> expected(own.size());
                for (std::size_t p = 0; p < own.size(); ++p) expected[p] = static_cast<sa_index>(p);
                // std::string compares bytes as unsigned, so those from 0x80 up sort after the
                // letters, and a suffix that is the beginning of another sorts before it. Suffixes
                // of one text differ in length, so there are no ties.
                std::sort(expected.begin(), expected.end(), [&](sa_index x, sa_index y) {
                    return own.compare(x, std::string::npos, own, y, std::string::npos) < 0;
                });
                if (got[w.member] != expected)
                    failures.push_back("member " + std::to_string(w.member));
            }
        };
        // Both ways into the engine have to call onSorted. The lengths themselves are ignored, as
        // other tests compare them.
        if (rng() % 2 == 0) {
            all_pairs::OverlapTotals(columns, settings);
        } else {
            all_pairs::ForEachMatchLengths(
                columns, settings, [](std::uint32_t, std::uint32_t, const MatchLengths&) {});
        }
        ASSERT_TRUE(failures.empty()) << failures.front();
    }
    // Keeps the test from passing without having compared anything, should own order hardly ever
    // be reported.
    EXPECT_GT(inOwnOrder, 100);
}

// Related texts of tens of thousands of bytes (several chunks of rows, 16-bit lanes), one
// holding a match longer than 65,535 (32-bit lanes), repetitive ones; against CMatchIndex, and
// the same values whatever the threads, chunks and budget.
TEST(AllPairsEngine, LargerSetsMatchTheIndexWhateverTheSettings) {
    const std::uint32_t seed = Seed();
    SCOPED_TRACE("VELMOR_TEST_SEED=" + std::to_string(seed));
    std::mt19937 rng(seed);
    // Long enough for several chunks of rows, while the next text is longer than 16 bits can
    // count.
    const std::string ancestor = RandomText(rng, 30000, "ACGT");
    const std::string longRun = RandomText(rng, 70000, "ACGT");
    std::vector<Entry> set;
    for (int k = 0; k < 3; ++k) {
        Entry e;
        e.text = ancestor;
        // One byte in twenty is redrawn in each copy on its own, which leaves many matches of
        // medium length between the copies.
        for (char& c : e.text)
            if (rng() % 20 == 0) c = "ACGT#"[rng() % 5];
        e.hasSecond = k == 1;
        if (e.hasSecond) e.second = std::string(e.text.rbegin(), e.text.rend());
        set.push_back(e);
    }
    // Entries 3 and 4 share the long run at different offsets and between different neighbours, so
    // the match starts at position 2 of one and position 1 of the other and ends where T meets A.
    set.push_back({"GG" + longRun + "T#", "", false});
    set.push_back({"C" + longRun + "A", "", false});
    // With a single repeated letter, or a short period as below, nearly every suffix has a long
    // common beginning with many others, which is hard on sorting and matching.
    set.push_back({std::string(20000, 'A'), "", false});
    std::string periodic;
    while (periodic.size() < 20000) periodic += "ACA";
    set.push_back({periodic, std::string(5000, 'C'), true});

    const Cells expected = ExpectedLengths(set, IndexColumn);
    // Confirms that the set really holds a match beyond 16 bits, without which the wide lanes
    // would go untested.
    EXPECT_GT(expected.at({3, 4})[2], 65535u);
    Settings settings[6];
    // The remaining fields keep their defaults, so this is the plainest run; the others each
    // change a few of them.
    settings[0].threads = 1;
    settings[1].threads = 7;
    settings[1].chunkRows = 1000;
    settings[1].blockRows = 37;
    settings[1].wideTextIds = true;
    settings[2].threads = 3;
    // Room for about the two longest texts: joined with their separators they take 70005 and 70003
    // bytes, just under 2 * 70010.
    settings[2].memoryBudget = all_pairs::BlockBytes(2 * 70010, 2, all_pairs::Output::kLengths, 3);
    settings[3].threads = 0;
    settings[4].threads = 5;
    settings[4].rowVisits = all_pairs::RowVisits::measuredRows;
    settings[4].blockRows = 100;
    settings[4].baselineVectors = true;
    // Rows of the last four against columns of every text, as a matrix grows by four.
    settings[5].cells.split = 3;
    settings[5].cells.withinFirst = false;
    // Makes sure that this budget really splits the work into several groups; if everything fitted
    // in one, the tight run would show nothing new.
    ASSERT_GT(all_pairs::PlanGroups(ColumnsOf(set), settings[2].memoryBudget,
                                    all_pairs::Output::kLengths, 3)
                  .size(),
              2u);
    all_pairs::SampleRule rule;
    rule.step = 8;
    // Floors of 10 to 12, depending on the cell: row 3 and column 4 give 10 + 7 % 3 = 11.
    rule.floor = [](std::uint32_t a, std::uint32_t b) { return 10 + (a + b) % 3; };
    for (const Settings& s : settings) {
        SCOPED_TRACE(Describe(set, s));
        const Cells selected = Selected(expected, s.cells);
        // Compared inside EXPECT_TRUE, so that a failure does not print every length of texts this
        // large. The totals below are only 49 numbers and can be shown.
        EXPECT_TRUE(EngineLengths(set, s) == selected);
        EXPECT_EQ(all_pairs::OverlapTotals(ColumnsOf(set), s), TotalsOf(selected, set.size()));
        EXPECT_TRUE(EngineSamples(set, s, rule) == SamplesOf(selected, rule));
    }
}

// More columns than one sweep of every row takes: a sweep of the measured rows takes them all at
// once, or as many as the budget leaves room for; a few rows against many columns (a list that
// grows) and every cell.
TEST(AllPairsEngine, ManyColumnsInSweepsOfTheMeasuredRowsMatchNaiveSearch) {
    const std::uint32_t seed = Seed();
    SCOPED_TRACE("VELMOR_TEST_SEED=" + std::to_string(seed));
    std::mt19937 rng(seed);
    const std::string ancestor = RandomText(rng, 40, "ACGT");
    std::vector<Entry> set;
    for (int k = 0; k < 300; ++k) {
        Entry e;
        e.text = ancestor;
        for (char& c : e.text)
            if (rng() % 6 == 0) c = "ACGT"[rng() % 4];
        // Cut after the changes, to lengths from 20 to 40, so that the texts end at different
        // places of the common ancestor.
        e.text = e.text.substr(0, 20 + rng() % 21);
        e.hasSecond = k % 3 == 0;
        if (e.hasSecond) e.second = std::string(e.text.rbegin(), e.text.rend());
        set.push_back(e);
    }
    const Cells expected = ExpectedLengths(set, NaiveColumn);
    // A split of 0 measures every cell. A split of 290 leaves out the cells among the first 290
    // entries, as when ten texts join a list already measured.
    for (const std::uint32_t split : {0u, 290u}) {
        Settings s;
        s.threads = 3;
        s.rowVisits = all_pairs::RowVisits::measuredRows;
        s.cells.split = split;
        s.cells.withinFirst = split == 0;
        std::uint64_t joined = 0;
        // The size of all the texts joined in one block, with a separator for each text, from
        // which the tight budget is reckoned.
        for (const Entry& e : set)
            joined += e.text.size() + 1 + (e.hasSecond ? e.second.size() + 1 : 0);
        for (const bool tight : {false, true}) {
            // The least budget of one block: room for fewer lanes than every column.
            s.memoryBudget =
                tight ? std::max(all_pairs::BlockBytes(joined, 300, all_pairs::Output::kLengths, 3),
                                 all_pairs::BlockBytes(joined, 300, all_pairs::Output::kTotals, 3))
                      : ~std::uint64_t{0};
            // Both instruction sets, in turn against both budgets.
            s.baselineVectors = tight == (split == 0);
            // The four runs pair each budget with both kinds of loops: with split 0 the tight run
            // takes the baseline loops, with split 290 the unlimited one does.
            SCOPED_TRACE(Describe(set, s));
            const Cells selected = Selected(expected, s.cells);
            EXPECT_TRUE(EngineLengths(set, s) == selected);
            EXPECT_EQ(all_pairs::OverlapTotals(ColumnsOf(set), s), TotalsOf(selected, set.size()));
        }
    }
}

TEST(AllPairsEngine, BudgetBelowTheSmallestBlockIsRefusedWithItsFigures) {
    // Joined with their separators the texts take 10001 + 9001 = 19002 bytes. The error must
    // report a need above 12 times that, 228024, which is well over the budget of 100000.
    const std::vector<Entry> set = {{std::string(10000, 'A'), "", false},
                                    {std::string(9000, 'C'), "", false}};
    Settings settings;
    settings.memoryBudget = 100000;
    for (const auto output : {all_pairs::Output::kTotals, all_pairs::Output::kLengths}) {
        try {
            if (output == all_pairs::Output::kTotals) {
                all_pairs::OverlapTotals(ColumnsOf(set), settings);
            } else {
                EngineLengths(set, settings);
            }
            // Reached only when the engine returns normally, which means that it took a budget too
            // small for the pair.
            ADD_FAILURE() << "no error";
        } catch (const all_pairs::MemoryBudgetError& error) {
            EXPECT_EQ(error.Budget(), 100000u);
            EXPECT_GT(error.Needed(), 19002u * 12);
        }
    }
}

TEST(AllPairsEngine, OneTextOrNoneHasNothingToMeasure) {
    for (std::size_t n : {0, 1}) {
        // No entry has to give an empty matrix and one entry a single 0, its diagonal cell; in
        // neither case may the callback be called.
        const std::vector<Entry> set(n, Entry{"ACGT", "", false});
        EXPECT_EQ(all_pairs::OverlapTotals(ColumnsOf(set), Settings{}),
                  std::vector<std::uint64_t>(n * n, 0));
        EXPECT_TRUE(EngineLengths(set, Settings{}).empty());
    }
}

TEST(MatchMeasures, WindowsOfAKnownRow) {
    // #ACGT# against #ACG#: lengths 0, 3, 2, 1, 0, 0.
    const Lengths lengths = {0, 3, 2, 1, 0, 0};
    const MatchLengths view(lengths.data(), 1, 6);
    // The window of 2 from position 1 cuts the lengths 3 and 2 to 2 and 1, total 3, and one jump
    // reaches its end, so there are 2 pieces with the closing one. A window of 3 from there cuts
    // nothing: 3 + 2 + 1 = 6. Positions 4 and 5 have no match, so they take a step each and make 3
    // pieces. An empty window has total 0 and 1 piece wherever it starts.
    struct Case {
        std::uint32_t start, length;
        std::uint64_t total, pieces;
    } cases[] = {
        {0, 6, 6, 5}, {1, 2, 3, 2}, {1, 3, 6, 2}, {2, 0, 0, 1}, {4, 2, 0, 3}, {0, 0, 0, 1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(all_pairs::CWindowTotals(view).Total(c.start, c.length), c.total) << c.start;
        EXPECT_EQ(all_pairs::WindowPieces(view, c.start, c.length), c.pieces) << c.start;
    }
}

}  // namespace
