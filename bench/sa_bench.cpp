// Suffix array construction benchmark: wall time, throughput and peak memory of Velmor's
// construct_suffix_array and of its induced sorter (induced_suffix_array) on each file given,
// read as raw bytes, once on one CPU and once on all CPUs of the affinity mask; with libdivsufsort
// compiled in (VELMOR_BENCH_DIVSUFSORT) the same for divsufsort (one thread), whether the arrays
// are equal, and the ratios of the times.
//
// Each construction runs in a child process of its own so that its peak resident set (from
// wait4) is its own: the text, the suffix array and whatever the construction allocates. The
// arrays live in shared memory so that the parent can compare them afterwards.
// usage: sa_bench FILE [FILE...]
#include <sched.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <exception>
#include <fstream>
#include <iostream>
#include <iterator>
#include <new>
#include <string>
#include <vector>

#include "parallel/thread_cap.hpp"
#include "reference/sorter/construct_suffix_array.hpp"
#include "suffix_array/checker.hpp"
#include "suffix_array/induced_sort.hpp"

#ifdef VELMOR_BENCH_DIVSUFSORT
#include <divsufsort.h>
#endif

namespace {

// What a child reports back through shared memory.
struct Measurement {
    double seconds = 0;        // wall time of the construction
    double check_seconds = 0;  // wall time of one more check_suffix_array on the result
    long peak_kib = 0;         // peak resident set of the child, KiB
    bool ok = false;
    char error[512] = {};
};

// Confines the calling process to the first CPU of its affinity mask, as taskset -c would.
void pin_to_one_cpu() {
    cpu_set_t mask;
    CPU_ZERO(&mask);
    if (sched_getaffinity(0, sizeof mask, &mask) != 0) return;
    for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu) {
        if (!CPU_ISSET(cpu, &mask)) continue;
        cpu_set_t one;
        CPU_ZERO(&one);
        CPU_SET(cpu, &one);
        sched_setaffinity(0, sizeof one, &one);
        return;
    }
}

template <typename T>
T* shared_array(std::size_t count) {
    void* p = mmap(nullptr, std::max<std::size_t>(1, count * sizeof(T)), PROT_READ | PROT_WRITE,
                   MAP_SHARED | MAP_ANONYMOUS, -1, 0);
    if (p == MAP_FAILED) {
        std::perror("sa_bench: mmap");
        std::exit(1);
    }
    return static_cast<T*>(p);
}

double seconds_since(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Runs job(measurement) in a child process and fills in the child's peak resident set.
template <typename Job>
Measurement in_child(Job job) {
    Measurement* shared = shared_array<Measurement>(1);
    new (shared) Measurement();
    std::cout.flush();
    const pid_t child = fork();
    if (child < 0) {
        std::perror("sa_bench: fork");
        std::exit(1);
    }
    if (child == 0) {
        try {
            job(*shared);
        } catch (const std::exception& e) {
            std::snprintf(shared->error, sizeof shared->error, "%s", e.what());
            shared->ok = false;
        }
        _exit(0);
    }
    int status = 0;
    rusage usage{};
    if (wait4(child, &status, 0, &usage) != child || !WIFEXITED(status)) {
        std::snprintf(shared->error, sizeof shared->error, "child ended abnormally (status %d)",
                      status);
        shared->ok = false;
    }
    Measurement result = *shared;
    result.peak_kib = usage.ru_maxrss;
    munmap(shared, sizeof(Measurement));
    return result;
}

void report(const char* name, const Measurement& m, std::size_t n) {
    std::printf("  %-13s", name);
    if (!m.ok) {
        std::printf("FAILED: %s\n", m.error);
        return;
    }
    std::printf("%9.3f s %8.2f MB/s   peak RSS %8.1f MiB (%.2f bytes per text byte)", m.seconds,
                n / 1e6 / m.seconds, m.peak_kib / 1024.0,
                n ? m.peak_kib * 1024.0 / static_cast<double>(n) : 0.0);
    if (m.check_seconds > 0) std::printf("   (its closing check alone %.3f s)", m.check_seconds);
    std::printf("\n");
}

bool bench_file(const char* file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "sa_bench: cannot read %s\n", file);
        return false;
    }
    const std::vector<unsigned char> text((std::istreambuf_iterator<char>(in)),
                                          std::istreambuf_iterator<char>());
    const std::size_t n = text.size();
    if (n >= 2147483647u) {
        std::fprintf(stderr, "sa_bench: %s has %zu bytes, more than a suffix array holds\n", file,
                     n);
        return false;
    }
    std::printf("%s: %zu bytes\n", file, n);

    std::int32_t* sa = shared_array<std::int32_t>(n);
    std::int32_t* sa_one = shared_array<std::int32_t>(n);
    // one_cpu: the child runs on the first CPU of the mask only, like taskset -c.
    auto velmor_run = [&](bool one_cpu, std::int32_t* out) {
        return in_child([&, one_cpu, out](Measurement& m) {
            if (one_cpu) pin_to_one_cpu();
            const auto start = std::chrono::steady_clock::now();
            construct_suffix_array(text.begin(), text.end(), out, out + n);
            m.seconds = seconds_since(start);
            const auto check_start = std::chrono::steady_clock::now();
            check_suffix_array(text.begin(), text.end(), out, out + n);
            m.check_seconds = seconds_since(check_start);
            m.ok = true;
        });
    };
    const unsigned cpus = velmor::AllowedCpuCount();
    const std::string all_name = "velmor-" + std::to_string(cpus) + "cpu";
    const Measurement one = velmor_run(true, sa_one);
    report("velmor-1cpu", one, n);
    const Measurement velmor = velmor_run(false, sa);
    report(all_name.c_str(), velmor, n);
    bool ok = one.ok && velmor.ok;
    if (ok && std::memcmp(sa, sa_one, n * sizeof(std::int32_t)) != 0) {
        std::printf("  arrays of 1 and %u CPUs DIFFER\n", cpus);
        ok = false;
    }

    // The induced sorter, on one CPU and on all, each array compared with the sorter's.
    std::int32_t* induced = shared_array<std::int32_t>(n);
    auto induced_run = [&](bool one_cpu) {
        return in_child([&, one_cpu](Measurement& m) {
            if (one_cpu) pin_to_one_cpu();
            const auto start = std::chrono::steady_clock::now();
            velmor::induced_suffix_array(text.data(), static_cast<std::uint32_t>(n), induced,
                                         one_cpu ? 1 : cpus);
            m.seconds = seconds_since(start);
            m.ok = true;
        });
    };
    Measurement induced_one;
    Measurement induced_all;
    for (const bool one_cpu : {true, false}) {
        const Measurement m = induced_run(one_cpu);
        (one_cpu ? induced_one : induced_all) = m;
        report(one_cpu ? "induced-1cpu" : ("induced-" + std::to_string(cpus) + "cpu").c_str(), m,
               n);
        if (m.ok && ok && std::memcmp(sa, induced, n * sizeof(std::int32_t)) != 0) {
            std::printf("  induced array on %u CPUs DIFFERS from the sorter's\n",
                        one_cpu ? 1 : cpus);
            ok = false;
        }
        ok = ok && m.ok;
    }
    munmap(induced, std::max<std::size_t>(1, n * sizeof(std::int32_t)));

#ifdef VELMOR_BENCH_DIVSUFSORT
    std::int32_t* yardstick = shared_array<std::int32_t>(n);
    const Measurement dss = in_child([&](Measurement& m) {
        pin_to_one_cpu();
        const auto start = std::chrono::steady_clock::now();
        const int status = divsufsort(text.data(), yardstick, static_cast<std::int32_t>(n));
        m.seconds = seconds_since(start);
        m.ok = status == 0;
        if (!m.ok) std::snprintf(m.error, sizeof m.error, "divsufsort returned %d", status);
    });
    report("divsufsort", dss, n);
    if (ok && dss.ok) {
        const bool equal = std::memcmp(sa, yardstick, n * sizeof(std::int32_t)) == 0;
        std::printf(
            "  arrays %s; time velmor / divsufsort: 1 CPU %.2f, %u CPUs %.2f; peak RSS velmor / "
            "divsufsort %.2f\n",
            equal ? "equal" : "DIFFER", one.seconds / dss.seconds, cpus,
            velmor.seconds / dss.seconds,
            static_cast<double>(velmor.peak_kib) / static_cast<double>(dss.peak_kib));
        ok = ok && equal;
        if (ok)
            std::printf("  time induced / divsufsort: 1 CPU %.2f, %u CPUs %.2f\n",
                        induced_one.seconds / dss.seconds, cpus, induced_all.seconds / dss.seconds);
    }
    munmap(yardstick, std::max<std::size_t>(1, n * sizeof(std::int32_t)));
#endif
    munmap(sa, std::max<std::size_t>(1, n * sizeof(std::int32_t)));
    munmap(sa_one, std::max<std::size_t>(1, n * sizeof(std::int32_t)));
    return ok;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: sa_bench FILE [FILE...]\n");
        return 1;
    }
#ifndef VELMOR_BENCH_DIVSUFSORT
    std::printf("(built without libdivsufsort: no comparison; see bench/setup.sh)\n");
#endif
    bool ok = true;
    for (int i = 1; i < argc; ++i) ok = bench_file(argv[i]) && ok;
    return ok ? 0 : 1;
}
