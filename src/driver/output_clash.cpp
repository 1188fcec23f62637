#include "driver/output_clash.hpp"

#include <sys/stat.h>

#include <cstdint>
#include <filesystem>
#include <map>
#include <unordered_map>

#include "console/console.hpp"
#include "failures/run_failure.hpp"
#include "tiles/tile_options.hpp"

namespace {

// What names stand for: an existing regular file by its device and inode, a name where nothing is
// yet by its real path (links on the way resolved, so that "here/x" and "x" with here a link to .
// are one name), anything else (a device, a pipe) by nothing: it clashes with nothing.
class CFileKeys {
  public:
    // The key of name, empty for one that clashes with nothing. Each name is looked at once: the
    // checks of a run meet every derived name twice.
    const std::string& Of(const std::string& name) {
        const auto found = m_keys.find(name);
        if (found != m_keys.end()) return found->second;
        return m_keys.emplace(name, KeyOf(name)).first->second;
    }

  private:
    std::string KeyOf(const std::string& name) {
        if (name.find('\0') != std::string::npos) return std::string();
        struct stat status {};
        if (stat(name.c_str(), &status) == 0) {
            if (!S_ISREG(status.st_mode)) return std::string();
            return "file " + std::to_string(status.st_dev) + ":" + std::to_string(status.st_ino);
        }
        std::error_code ignored;
        std::filesystem::path path = std::filesystem::absolute(name, ignored);
        if (path.empty()) path = name;
        path = path.lexically_normal();
        return "name " + RealFolder(path.parent_path().string()) + "/" + path.filename().string();
    }

    // Each folder resolved once: a list names many files of few folders.
    const std::string& RealFolder(const std::string& folder) {
        const auto found = m_folders.find(folder);
        if (found != m_folders.end()) return found->second;
        std::error_code ignored;
        std::string real = std::filesystem::weakly_canonical(folder, ignored).string();
        if (real.empty()) real = folder;
        return m_folders.emplace(folder, real).first->second;
    }

    std::unordered_map<std::string, std::string> m_keys;
    std::unordered_map<std::string, std::string> m_folders;
};

std::optional<FileClash> FindClash(CFileKeys& keys, const std::vector<RunFile>& inputs,
                                   const std::vector<RunFile>& outputs, bool outputsApart) {
    // The first input of each key, in the order given.
    std::unordered_map<std::string, std::size_t> inputOf;
    for (std::size_t i = 0; i < inputs.size(); ++i) {
        const std::string& key = keys.Of(inputs[i].name);
        if (!key.empty()) inputOf.emplace(key, i);
    }
    std::unordered_map<std::string, std::size_t> outputOf;
    for (std::size_t o = 0; o < outputs.size(); ++o) {
        const std::string& key = keys.Of(outputs[o].name);
        if (key.empty()) continue;
        const auto input = inputOf.find(key);
        if (input != inputOf.end()) return FileClash{outputs[o], inputs[input->second]};
        const auto earlier = outputOf.find(key);
        if (outputsApart && earlier != outputOf.end())
            return FileClash{outputs[o], outputs[earlier->second]};
        outputOf.emplace(key, o);
    }
    return std::nullopt;
}

}  // namespace

std::optional<FileClash> FindOutputClash(const std::vector<RunFile>& inputs,
                                         const std::vector<RunFile>& outputs, bool outputsApart) {
    CFileKeys keys;
    return FindClash(keys, inputs, outputs, outputsApart);
}

void RefuseClashingOutputs(const gengetopt_args_info& options,
                           const std::vector<std::string>& sequenceFiles,
                           const CDerivedNames& names, const RunSettings& settings) {
    // The files the run reads: the argument file, the FASTA files and the tile files merged.
    // Standard input and standard output ("-") are no files that could be overwritten.
    std::vector<RunFile> read;
    const bool listOnStandardInput =
        options.arg_file_arg != nullptr && std::string(options.arg_file_arg) == "-";
    if (options.arg_file_given != 0 && !listOnStandardInput) {
        read.push_back(
            {"argument file", std::string(options.path_arg != nullptr ? options.path_arg : "") +
                                  options.arg_file_arg});
    }
    for (const std::string& fasta : sequenceFiles) read.push_back({"FASTA file", fasta});
    if (options.merge_given != 0) {
        for (unsigned int k = 0; k < options.inputs_num; ++k)
            read.push_back({"tile file", options.inputs[k]});
    }
    // Every file derived from an input, in every form: a result written there would be replaced
    // by the next run that derives it.
    std::vector<RunFile> inputs = read;
    for (const std::string& fasta : sequenceFiles) {
        const std::vector<std::string> derived = names.AllFiles(fasta);
        inputs.push_back({"clean file", derived.front()});
        for (std::size_t k = 1; k < derived.size(); ++k)
            inputs.push_back({"suffix array file", derived[k]});
    }
    // The results the run writes: a tile run and a dry run write no matrix, only sampling mode
    // and the bootstrap write replicates.
    std::vector<RunFile> outputs;
    auto addOutput = [&](const char* role, const char* name) {
        if (!velmor::IsStandardOutput(name)) outputs.push_back({role, name});
    };
    const bool matrices = options.tile_given == 0 && options.dry_run_given == 0;
    if (matrices) {
        addOutput("distance matrix, --output", options.output_arg);
        if (options.ACS_output_given != 0)
            addOutput("ACS length matrix, --ACS-output", options.ACS_output_arg);
        if (options.replicates_given != 0 &&
            (settings.mode == RunMode::sampling || settings.bootstrap != 0))
            addOutput("replicate matrices, --replicates", options.replicates_arg);
        if (options.fraction_given != 0)
            addOutput("aligned fraction matrix, --fraction", options.fraction_arg);
    }
    if (options.tile_given != 0)
        outputs.push_back({"tile file, --tile-output", TileFileName(options)});
    CFileKeys keys;
    std::optional<FileClash> clash;
    if (!settings.extendsTile.empty()) {
        // The kept tile read may be replaced by the longer list's, and by nothing else.
        const std::vector<RunFile> others = inputs;
        inputs.push_back({"tile file, --extends", settings.extendsTile});
        clash = FindClash(keys, inputs, outputs, true);
        if (!clash && !settings.keptTile.empty()) {
            outputs.push_back({"tile file, --tile-output", settings.keptTile});
            clash = FindClash(keys, others, outputs, true);
        }
    } else {
        if (!settings.keptTile.empty())
            outputs.push_back({"tile file, --tile-output", settings.keptTile});
        clash = FindClash(keys, inputs, outputs, true);
    }
    if (!clash && options.merge_given == 0 && options.dry_run_given == 0) {
        // The derived files the run may write (its own form's) must not be a file it reads. Two
        // names of one FASTA file (a.fa, ./a.fa) share theirs, which is harmless.
        std::vector<RunFile> derived;
        for (const std::string& fasta : sequenceFiles) {
            if (!settings.cleanOverride) derived.push_back({"clean file", names.CleanFile(fasta)});
            derived.push_back({"suffix array file", names.ArrayFile(fasta, settings.form)});
        }
        clash = FindClash(keys, read, derived, false);
    }
    if (!clash) return;
    throw velmor::UsageFailure(
        velmor::FailureChannel::kConsole,
        "CMatrixGenerator: Output file " + velmor::Printable(clash->output.name) + " (" +
            clash->output.role + ") would overwrite " + velmor::Printable(clash->other.name) +
            " (" + clash->other.role + "). Bailing out...\n");
}
