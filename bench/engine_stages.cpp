// Where the all-pairs engine's time goes: the wall time of each stage of one OverlapTotals call
// over clean texts (the suffix sort of the joined text, its LCP, and the sweep with its
// preparation), told apart by the milestones the index reports, and the peak resident set.
//
// usage: engine_stages [-r] [-d] [-t THREADS] FILE...
//   FILE   clean texts as Velmor stores them (NAME.cln), read as bytes
//   -r     both strands: each text's reverse complement searched as its column's second text
//   -d     DNA letters only: every other byte ends matches, as the program's -d does
//   -t     threads (default: every CPU of the affinity mask)
// Prints one line: texts, total letters (forward), joined length, seconds of sort, LCP, sweep and
// the whole call, and the peak resident set in bytes per letter of total text.
#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "all_pairs/all_pairs_engine.hpp"
#include "all_pairs/generalized_index.hpp"
#include "parallel/work_counter.hpp"
#include "sequences/strand_transform.hpp"

namespace {

using Clock = std::chrono::steady_clock;

double SecondsBetween(Clock::time_point from, Clock::time_point to) {
    return std::chrono::duration<double>(to - from).count();
}

std::vector<unsigned char> ReadBytes(const char* name) {
    std::ifstream in(name, std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "engine_stages: cannot read %s\n", name);
        std::exit(1);
    }
    return std::vector<unsigned char>((std::istreambuf_iterator<char>(in)),
                                      std::istreambuf_iterator<char>());
}

}  // namespace

int main(int argc, char** argv) {
    bool bothStrands = false;
    bool dnaOnly = false;
    unsigned threads = 0;
    std::vector<const char*> files;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "-r") == 0) {
            bothStrands = true;
        } else if (std::strcmp(argv[i], "-d") == 0) {
            dnaOnly = true;
        } else if (std::strcmp(argv[i], "-t") == 0 && i + 1 < argc) {
            threads = static_cast<unsigned>(std::strtoul(argv[++i], nullptr, 10));
        } else {
            files.push_back(argv[i]);
        }
    }
    if (files.size() < 2) {
        std::fprintf(stderr, "usage: engine_stages [-r] [-d] [-t THREADS] FILE FILE...\n");
        return 1;
    }
    std::vector<std::vector<unsigned char>> forward(files.size());
    std::vector<std::vector<unsigned char>> reverse(files.size());
    std::uint64_t letters = 0;
    for (std::size_t k = 0; k < files.size(); ++k) {
        forward[k] = ReadBytes(files[k]);
        if (dnaOnly) MakeDnaOnly(forward[k].data(), forward[k].size());
        letters += forward[k].size();
        if (bothStrands) {
            reverse[k] = forward[k];
            ReverseComplementRuns(reverse[k].data(), reverse[k].size());
        }
    }
    std::vector<all_pairs::Column> columns(files.size());
    for (std::size_t k = 0; k < files.size(); ++k) {
        columns[k].text = {forward[k].data(), static_cast<std::uint32_t>(forward[k].size())};
        columns[k].second = {reverse[k].data(), static_cast<std::uint32_t>(reverse[k].size())};
        columns[k].hasSecond = bothStrands;
    }

    // The index reports two milestones: the end of the sort, then of the LCP and the text ids.
    velmor::WorkCounter progress;
    std::vector<Clock::time_point> milestones;
    progress.OnMilestone([&] { milestones.push_back(Clock::now()); });
    all_pairs::Settings settings;
    settings.threads = threads;
    settings.progress = &progress;
    const Clock::time_point start = Clock::now();
    const std::vector<std::uint64_t> totals = all_pairs::OverlapTotals(columns, settings);
    const Clock::time_point end = Clock::now();
    if (milestones.size() != 2) {
        std::fprintf(stderr, "engine_stages: %zu milestones, not one index's 2\n",
                     milestones.size());
        return 1;
    }
    std::uint64_t check = 0;
    for (std::uint64_t t : totals) check += t;

    struct rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    std::vector<std::uint32_t> everyText(columns.size());
    for (std::uint32_t k = 0; k < everyText.size(); ++k) everyText[k] = k;
    const std::uint64_t joined = all_pairs::CGeneralizedIndex::JoinedLength(columns, everyText);
    std::printf(
        "texts %zu letters %llu joined %llu | sort %.3f s LCP %.3f s sweep %.3f s total %.3f s | "
        "peak %.1f bytes/letter (sum of totals %llu)\n",
        files.size(), static_cast<unsigned long long>(letters),
        static_cast<unsigned long long>(joined), SecondsBetween(start, milestones[0]),
        SecondsBetween(milestones[0], milestones[1]), SecondsBetween(milestones[1], end),
        SecondsBetween(start, end), usage.ru_maxrss * 1024.0 / static_cast<double>(letters),
        static_cast<unsigned long long>(check));
    return 0;
}
