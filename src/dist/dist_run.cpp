/*
 * Carries one dist command from its arguments to an exit status. Run parses the options, checks
 * outputs and inputs, then translates the options into words of the other command line and parses
 * those into a record. Settings drawn from that record are adjusted for what the words leave out,
 * and constructing the generator does the measuring. Failures travel as exceptions to RunDist,
 * which turns them into a message on standard error and a status.
 */
#include "dist/dist_run.hpp"

#include <sys/stat.h>

#include <cerrno>
#include <iostream>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "cmdline/cmdline_internal.h"
#include "console/console.hpp"
#include "dist/dist_checks.hpp"
#include "dist/dist_help.hpp"
#include "dist/dist_messages.hpp"
#include "dist/dist_options.hpp"
#include "dist/standard_input_copy.hpp"
#include "driver/matrix_generator.hpp"
#include "driver/run_settings.hpp"
#include "driver/tile_output.hpp"
#include "parallel/thread_cap.hpp"

namespace {

// The kept matrix's file in a --state folder.
constexpr const char* kStateTile = "matrix.tile";

// Releases the options record however the run ends.
struct RecordGuard {
    gengetopt_args_info record{};
    bool filled = false;
    ~RecordGuard() {
        if (filled) cmdline_parser_free(&record);
    }
};

// The other command line's words for dist's options: what the run below is given.
std::vector<std::string> EquivalentWords(const DistOptions& options,
                                         const std::vector<std::string>& files) {
    // With no options given this makes velmor -M jc -L -o - -r -d -- and then the files: -r and -d
    // are on unless switched off, and an empty value adds no word.
    std::vector<std::string> words{"velmor", "-M", options.model, "-L", "-o", options.output};
    if (!options.forwardOnly) words.push_back("-r");
    if (!options.allLetters) words.push_back("-d");
    if (!options.threads.empty()) words.insert(words.end(), {"-t", options.threads});
    if (!options.memory.empty()) words.insert(words.end(), {"-m", options.memory});
    if (!options.indexDir.empty()) words.insert(words.end(), {"-i", options.indexDir});
    if (!options.fraction.empty()) words.push_back("--fraction=" + options.fraction);
    if (!options.bootstrap.empty()) {
        words.insert(words.end(), {"-b", options.bootstrap});
        // As andi prints them: the replicates after the main matrix on standard output.
        words.push_back("--replicates=" +
                        (options.replicates.empty() ? options.output : options.replicates));
        if (!options.seed.empty()) words.push_back("--seed=" + options.seed);
    }
    words.push_back("--");
    words.insert(words.end(), files.begin(), files.end());
    return words;
}

// The words are taken by value because argv needs writable characters: its pointers lead into
// these strings, which must stay alive and unchanged until the parser returns.
void Fill(RecordGuard& guard, std::vector<std::string> words) {
    std::vector<char*> argv;
    for (std::string& word : words) argv.push_back(&word[0]);
    argv.push_back(nullptr);
    // Set before the parse, so that what a failed parse has already put in the record is released
    // too.
    guard.filled = true;
    if (cmdline_parser_internal(static_cast<int>(words.size()), argv.data(), &guard.record, 0, 1, 1,
                                nullptr) != 0)
        throw DistSystem("the options could not be passed on to the run.");
}

// The kept matrix of --state: extended when the folder holds one, kept there in any case. The
// folder is made (with its parents) when it is not there.
void KeepInState(const std::string& folder, RunSettings& settings) {
    const std::string kept = folder + "/" + kStateTile;
    PrepareTileFolder(kept);
    struct stat status {};
    // With no file there, only keptTile is set; otherwise both settings name the same path. lstat
    // looks at the name itself, so a symbolic link counts even when its target is gone.
    if (lstat(kept.c_str(), &status) == 0) settings.extendsTile = kept;
    settings.keptTile = kept;
}

int Run(int argc, char** argv) {
    const DistOptions options = ParseDistOptions(argc, argv);
    if (options.help) {
        std::cout << DistHelpText() << std::flush;
        return 0;
    }
    if (options.version) {
        std::cout << DistVersionText() << std::flush;
        return 0;
    }
    // Outputs are looked at before the lists and standard input are read, so that a bad one ends
    // the run before that work.
    CheckDistOutput(options.output, "the matrix");
    if (!options.fraction.empty()) CheckDistOutput(options.fraction, "the fractions");
    if (!options.replicates.empty()) CheckDistOutput(options.replicates, "the replicates");

    std::vector<std::string> files = ReadDistLists(options.lists);
    files.insert(files.end(), options.files.begin(), options.files.end());
    // Declared ahead of the generator and so destroyed after it: the copy stays on disk for as
    // long as the run can open it.
    CStandardInputCopy standardInput;
    std::vector<std::string> shown;
    // files and shown stay in step, index by index: "a.fa" and "-" become "a.fa" and the copy's
    // path in files, but "a.fa" and "standard input" in shown.
    for (std::string& file : files) {
        if (file == "-") {
            file = standardInput.Make();
            shown.emplace_back("standard input");
        } else {
            shown.push_back(velmor::Printable(file));
        }
    }
    const unsigned threads = velmor::ThreadsFor(
        options.threads.empty() ? 0 : static_cast<unsigned>(std::stoul(options.threads)));
    const struct {
        const std::string& file;
        const char* what;
    } outputs[] = {{options.output, "the matrix"},
                   {options.fraction, "the fractions"},
                   {options.replicates, "the replicates"}};
    for (const auto& output : outputs)
        if (!output.file.empty()) RefuseOutputOverInput(output.file, output.what, files, shown);
    CheckDistInputs(files, shown, threads);
    std::string labelWarning;
    std::vector<std::string> labels =
        DistLabels(files, shown, options.truncateNames, &labelWarning);
    std::cerr << labelWarning << std::flush;
    // PHYLIP's programs read the first ten columns as the name.
    if (options.truncateNames && options.format != MatrixFormat::tsv)
        for (std::string& label : labels) label.resize(10, ' ');

    RecordGuard guard;
    Fill(guard, EquivalentWords(options, files));
    RunSettings settings = SettingsOf(guard.record);
    settings.derivedFilesOnDisk = !options.indexDir.empty();
    settings.format = options.format;
    settings.rowLabels = labels;
    settings.messagePrefix = std::string(kDistPrefix) + "warning: ";
    // CheckDistInputs has already looked at the files; with this off, RefuseInputsOfOtherFormats
    // returns at once.
    settings.checkInputs = false;
    if (!options.state.empty()) KeepInState(options.state, settings);
    // The table's aligned fractions are measured with the distances, between DNA letters.
    if (options.format == MatrixFormat::tsv && !options.allLetters) settings.fraction = true;
    const velmor::Console console(!options.verbose, true, !options.quiet);
    // The constructor does the whole run: returning from it means success, and a failure leaves as
    // an exception for RunDist.
    const CMatrixGenerator run(guard.record, settings, console);
    return 0;
}

}  // namespace

int RunDist(int argc, char** argv) {
    try {
        const int status = Run(argc, argv);
        // Text may still sit in the buffer, so a full disk can show only at this flush; it then
        // turns a status of 0 into 2.
        if (!std::cout.flush()) {
            std::cerr << kDistPrefix
                      << "cannot write standard output; check the disk or the pipe it goes to."
                      << std::endl;
            return 2;
        }
        return status;
    } catch (const velmor::RunFailure& failure) {
        // The writer's errno, read before anything else can change it.
        const int error = errno;
        std::cerr << DistMessageOf(failure, error) << std::flush;
        return failure.Status();
    } catch (const std::bad_alloc&) {
        std::cerr << kDistPrefix
                  << "not enough memory to go on; give --memory what the machine can spare, or "
                     "fewer genomes at once."
                  << std::endl;
        return 2;
    } catch (const std::exception& error) {
        std::cerr << kDistPrefix << error.what() << std::endl;
        return 2;
    }
}
