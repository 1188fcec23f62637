/*
 * Turns the parsed command line into one RunSettings value and, separately, names the combinations
 * of model options that cannot run. SettingsOf rejects nothing itself: a half-given sampling
 * choice is recorded as RunMode::wrongSampling for the caller to act on. ModelOptionsProblem works
 * from the raw options alone, so it does not depend on SettingsOf having run, and it reports
 * through the returned text instead of throwing.
 */
#include "driver/run_settings.hpp"

#include <ctime>

#include "console/console.hpp"
#include "driver/memory_budget.hpp"
#include "parallel/thread_cap.hpp"

RunSettings SettingsOf(const gengetopt_args_info& options) {
    RunSettings settings;
    // ThreadsFor is handed 0 when --threads is absent, and threads_arg is not read then.
    settings.threads = velmor::ThreadsFor(
        options.threads_given != 0 ? static_cast<unsigned>(options.threads_arg) : 0);
    settings.memory = options.memory_given != 0 ? options.memory_arg : DefaultMemoryBudget();
    const bool samples = options.samples_given != 0;
    const bool windowLength = options.sample_size_given != 0 || options.portion_given != 0;
    // Equal flags mean both present (sampling) or both absent (whole). With --portion but no
    // --samples the flags are false and true, so the mode is wrongSampling.
    settings.mode = samples == windowLength ? (samples ? RunMode::sampling : RunMode::whole)
                                            : RunMode::wrongSampling;
    settings.noOverlap = options.no_overlap_given != 0;
    settings.form.bothStrands = options.both_strands_given != 0;
    settings.form.dnaOnly = options.dna_only_given != 0;
    settings.cleanOverride = options.clean_override_given != 0;
    settings.samplesGiven = samples;
    settings.sampling.samples = samples ? options.samples_arg : 0;
    settings.sampling.portionGiven = options.portion_given != 0;
    settings.sampling.portion = options.portion_arg;
    settings.sampling.sampleSize = options.sample_size_given != 0 ? options.sample_size_arg : 0;
    // Without --seed, two runs started within the same second get the same seed. The cast keeps
    // the low 32 bits of either source.
    settings.seed =
        static_cast<std::uint32_t>(options.seed_given != 0 ? options.seed_arg : std::time(nullptr));
    settings.quiet = options.quiet_given != 0;
    // A --replicates name of "-" counts as standard output only in a run that makes replicates, by
    // sampling or by bootstrap.
    const bool replicates = settings.mode == RunMode::sampling || options.bootstrap_given != 0;
    settings.matrixOnStandardOutput =
        velmor::IsStandardOutput(options.output_arg) ||
        (options.ACS_output_given != 0 && velmor::IsStandardOutput(options.ACS_output_arg)) ||
        (replicates && options.replicates_given != 0 &&
         velmor::IsStandardOutput(options.replicates_arg)) ||
        (options.fraction_given != 0 && velmor::IsStandardOutput(options.fraction_arg));
    settings.longLabels = options.long_labels_given != 0;
    if (options.index_dir_given != 0) settings.indexFolder = options.index_dir_arg;
    if (options.extends_given != 0) {
        settings.extendsTile = options.extends_arg;
        // Read only together with --extends, so --tile-output on its own leaves keptTile empty and
        // no kept tile is planned.
        if (options.tile_output_given != 0) settings.keptTile = options.tile_output_arg;
    }
    const std::string model = options.model_arg != nullptr ? options.model_arg : "acs";
    // Every name other than raw and jc ends as acs.
    settings.model = model == "raw"  ? DistanceModel::raw
                     : model == "jc" ? DistanceModel::jc
                                     : DistanceModel::acs;
    settings.fraction = options.fraction_given != 0;
    settings.bootstrap =
        options.bootstrap_given != 0 ? static_cast<std::uint32_t>(options.bootstrap_arg) : 0;
    return settings;
}

std::string ModelOptionsProblem(const gengetopt_args_info& options) {
    // An explicit --model acs is treated like no --model at all, so it brings none of the
    // restrictions below.
    const bool model = options.model_given != 0 && std::string(options.model_arg) != "acs";
    const bool segments = model || options.fraction_given != 0;
    if (!segments && options.bootstrap_given == 0) return "";
    if (segments && options.dna_only_given == 0) {
        return "--model raw and jc and --fraction count substitutions between DNA letters: they "
               "need --dna-only (-d).";
    }
    if (options.samples_given != 0 || options.sample_size_given != 0 ||
        options.portion_given != 0) {
        return "--model raw and jc, --fraction and --bootstrap measure whole sequences: they do "
               "not go with --samples, --sample-size or --portion.";
    }
    if (options.no_overlap_given != 0) {
        return "--model raw and jc, --fraction and --bootstrap measure the match at every "
               "position: they do not go with --no-overlap (-n).";
    }
    // A tile run needs no replicate file because its replicates are stored with the cells of the
    // tile file.
    if (options.bootstrap_given != 0 && options.replicates_given == 0 && options.tile_given == 0 &&
        options.dry_run_given == 0) {
        return "--bootstrap needs --replicates=filename, the file of its replicate matrices.";
    }
    return "";
}
