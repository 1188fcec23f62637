/*
 * Turns the parsed command line into text that can be compared and stored. The _given counts
 * decide whether an option's _arg value is used, so a default never passes for a setting someone
 * typed. CellOptionsOf holds the single list of names and their order, and CellOptionNames takes
 * its names from there, so the two cannot drift apart.
 */
#include "tiles/cell_options.hpp"

#include <cstdio>

namespace {

std::string Flag(unsigned int given) { return given != 0 ? "1" : "0"; }

template <typename T>
std::string Value(unsigned int given, T value) {
    return given != 0 ? std::to_string(value) : kAbsentOption;
}

std::string HexValue(unsigned int given, double value) {
    if (given == 0) return kAbsentOption;
    char text[64];
    // For 0.1 this gives 0x1.999999999999ap-4, where std::to_string would round to 0.100000.
    std::snprintf(text, sizeof text, "%a", value);
    return text;
}

// The model as typed, but acs (the distance of a run without --model) as absent.
std::string Model(const gengetopt_args_info& options) {
    // The count is tested first: CellOptionNames passes a zeroed struct, whose null model_arg must
    // not reach std::string.
    if (options.model_given == 0 || std::string(options.model_arg) == "acs") return kAbsentOption;
    return options.model_arg;
}

}  // namespace

CellOptions CellOptionsOf(const gengetopt_args_info& options) {
    return {
        {"no-overlap", Flag(options.no_overlap_given)},
        {"both-strands", Flag(options.both_strands_given)},
        {"dna-only", Flag(options.dna_only_given)},
        {"clean-override", Flag(options.clean_override_given)},
        {"samples", Value(options.samples_given, options.samples_arg)},
        {"sample-size", Value(options.sample_size_given, options.sample_size_arg)},
        {"portion", HexValue(options.portion_given, options.portion_arg)},
        {"seed", Value(options.seed_given, options.seed_arg)},
        {"model", Model(options)},
        {"fraction", Flag(options.fraction_given)},
        {"bootstrap", Value(options.bootstrap_given, options.bootstrap_arg)},
    };
}

bool IsAbsentOption(const std::string& value) { return value == "0" || value == kAbsentOption; }

std::vector<std::string> CellOptionNames() {
    std::vector<std::string> names;
    for (const auto& option : CellOptionsOf(gengetopt_args_info{})) names.push_back(option.first);
    return names;
}
