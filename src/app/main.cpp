// Process entry: the options parsed, the run's settings built once, and one run of Velmor (the
// construction of one CMatrixGenerator). Every failure of a run arrives here as a RunFailure and
// is reported in this one place: its message on its channel, then its exit status. The option
// parser reports its own errors and ends the process itself (status 1).
#include <fcntl.h>
#include <unistd.h>

#include <cstring>
#include <exception>
#include <iostream>
#include <new>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include "atomic_file/temporary_registry.hpp"
#include "cmdline/cmdline.h"
#include "console/console.hpp"
#include "dist/dist_run.hpp"
#include "driver/matrix_generator.hpp"
#include "driver/run_settings.hpp"
#include "failures/run_failure.hpp"

namespace {

// Exit status of a run that could not go on for want of resources, or could not write its
// standard output.
constexpr int kSystemFailureStatus = 2;
// Blocks from this size on are taken from the system and given back when freed. Otherwise the
// allocator raises the bound as large blocks are freed and keeps later ones of a finished stage
// (texts and suffix arrays worked out ahead, on many threads) in its pools, memory that the
// budget of the stage after it never counted.
constexpr int kOwnMappingBytes = 256 * 1024;
// Free memory at the top of a pool is given back to the system beyond this much only. Fixing the
// bound above fixes this one at its default (128 KiB) too, and the work per pair allocates and
// frees small blocks by the million: every return costs a TLB flush on all CPUs, which took a
// quarter of the CPU time of velmor dist on 1,000 genomes. A few MiB per thread stay unreturned.
constexpr int kKeptFreeBytes = 4 * 1024 * 1024;

// A standard stream that was closed when the program started gets /dev/null, opened the wrong
// way round: otherwise the first file the run opens would take its number, and the log would be
// written into it (or the list read from it). Using it still fails, so a run without standard
// output says so, and "-a -" without standard input is no empty list.
void OccupyClosedStandardStreams() {
    for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd) {
        if (fcntl(fd, F_GETFD) != -1) continue;
        const int opened = open("/dev/null", fd == STDIN_FILENO ? O_WRONLY : O_RDONLY);
        if (opened >= 0 && opened != fd) {
            dup2(opened, fd);
            close(opened);
        }
    }
}

// Releases the options record however the run ends; a second release is harmless.
class OptionsGuard {
  public:
    explicit OptionsGuard(gengetopt_args_info& options) : m_options(options) {}
    ~OptionsGuard() { cmdline_parser_free(&m_options); }
    OptionsGuard(const OptionsGuard&) = delete;
    OptionsGuard& operator=(const OptionsGuard&) = delete;

  private:
    gengetopt_args_info& m_options;
};

}  // namespace

int main(int argc, char** argv) {
#if defined(__GLIBC__)
    mallopt(M_MMAP_THRESHOLD, kOwnMappingBytes);
    mallopt(M_TRIM_THRESHOLD, kKeptFreeBytes);
#endif
    OccupyClosedStandardStreams();
    // An interrupted run (Ctrl-C, a closed pipe, a killed session) leaves no temporary behind.
    velmor::RemoveTemporariesOnSignals();
    // The front door for genomes: only this exact first word, so that a FASTA file called
    // "dist" is still reached as ./dist.
    if (argc >= 2 && std::strcmp(argv[1], "dist") == 0) return RunDist(argc, argv);
    gengetopt_args_info options;
    cmdline_parser(argc, argv, &options);
    const OptionsGuard release(options);
    const RunSettings settings = SettingsOf(options);
    const velmor::Console console(settings.quiet, settings.matrixOnStandardOutput);
    try {
        const CMatrixGenerator run(options, settings, console);
    } catch (const velmor::RunFailure& failure) {
        failure.Print(console.Log(), console.Failure());
        // Standard output gone (closed, a full disk): the message reaches standard error.
        if (!console.Failure().good() && &console.Failure() == &std::cout)
            std::cerr << failure.Message() << std::flush;
        return failure.Status();
    } catch (const std::bad_alloc&) {
        std::cerr << "Velmor: not enough memory to continue." << std::endl;
        return kSystemFailureStatus;
    } catch (const std::exception& error) {
        std::cerr << "Velmor: " << error.what() << std::endl;
        return kSystemFailureStatus;
    }
    if (!std::cout.flush()) {
        std::cerr << "Velmor: standard output could not be written." << std::endl;
        return kSystemFailureStatus;
    }
    return 0;
}
