#include "driver/output_clash.hpp"

#include <sys/stat.h>

#include <cstdint>
#include <filesystem>

#include "console/console.hpp"
#include "failures/run_failure.hpp"
#include "tiles/tile_options.hpp"

namespace {

// What a name stands for: an existing file by its identity, anything else by its name.
struct FileIdentity {
    bool exists = false;
    bool regular = false;
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    std::string name;  // absolute and lexically normal
};

FileIdentity IdentityOf(const std::string& name) {
    FileIdentity identity;
    struct stat status {};
    if (name.find('\0') == std::string::npos && stat(name.c_str(), &status) == 0) {
        identity.exists = true;
        identity.regular = S_ISREG(status.st_mode);
        identity.device = static_cast<std::uint64_t>(status.st_dev);
        identity.inode = static_cast<std::uint64_t>(status.st_ino);
    }
    std::error_code ignored;
    std::filesystem::path absolute = std::filesystem::absolute(name, ignored);
    identity.name =
        (absolute.empty() ? std::filesystem::path(name) : absolute).lexically_normal().string();
    return identity;
}

bool SameFile(const FileIdentity& a, const FileIdentity& b) {
    if (a.exists && b.exists) {
        return a.regular && b.regular && a.device == b.device && a.inode == b.inode;
    }
    return !a.exists && !b.exists && a.name == b.name;
}

}  // namespace

std::optional<FileClash> FindOutputClash(const std::vector<RunFile>& inputs,
                                         const std::vector<RunFile>& outputs) {
    std::vector<FileIdentity> inputIdentities;
    inputIdentities.reserve(inputs.size());
    for (const RunFile& input : inputs) inputIdentities.push_back(IdentityOf(input.name));
    std::vector<FileIdentity> outputIdentities;
    for (std::size_t o = 0; o < outputs.size(); ++o) {
        const FileIdentity identity = IdentityOf(outputs[o].name);
        for (std::size_t i = 0; i < inputs.size(); ++i) {
            if (SameFile(identity, inputIdentities[i])) return FileClash{outputs[o], inputs[i]};
        }
        for (std::size_t earlier = 0; earlier < o; ++earlier) {
            if (SameFile(identity, outputIdentities[earlier]))
                return FileClash{outputs[o], outputs[earlier]};
        }
        outputIdentities.push_back(identity);
    }
    return std::nullopt;
}

void RefuseClashingOutputs(const gengetopt_args_info& options,
                           const std::vector<std::string>& sequenceFiles,
                           const CDerivedNames& names) {
    std::vector<RunFile> inputs;
    // Standard input and standard output ("-") are no files that could be overwritten.
    const bool listOnStandardInput =
        options.arg_file_arg != nullptr && std::string(options.arg_file_arg) == "-";
    if (options.arg_file_given != 0 && !listOnStandardInput) {
        inputs.push_back(
            {"argument file", std::string(options.path_arg != nullptr ? options.path_arg : "") +
                                  options.arg_file_arg});
    }
    for (const std::string& fasta : sequenceFiles) {
        const std::string clean = names.CleanFile(fasta);
        inputs.push_back({"FASTA file", fasta});
        inputs.push_back({"clean file", clean});
        inputs.push_back({"suffix array file", SuffixArrayFileName(clean)});
    }
    std::vector<RunFile> outputs;
    auto addOutput = [&](const char* role, const char* name) {
        if (!velmor::IsStandardOutput(name)) outputs.push_back({role, name});
    };
    addOutput("distance matrix, --output", options.output_arg);
    if (options.ACS_output_given != 0)
        addOutput("ACS length matrix, --ACS-output", options.ACS_output_arg);
    if (options.replicates_given != 0)
        addOutput("replicate matrices, --replicates", options.replicates_arg);
    // A merge reads its words as tile files; a tile run writes one.
    if (options.merge_given != 0) {
        for (unsigned int k = 0; k < options.inputs_num; ++k)
            inputs.push_back({"tile file", options.inputs[k]});
    }
    if (options.tile_given != 0)
        outputs.push_back({"tile file, --tile-output", TileFileName(options)});
    const std::optional<FileClash> clash = FindOutputClash(inputs, outputs);
    if (!clash) return;
    throw velmor::UsageFailure(velmor::FailureChannel::kConsole,
                               "CMatrixGenerator: Output file " + clash->output.name + " (" +
                                   clash->output.role + ") would overwrite " + clash->other.name +
                                   " (" + clash->other.role + "). Bailing out...\n");
}
