/*
 * Inspects the start of each distinct input in parallel, then judges the findings one by one in
 * list order. Files in another format, and protein when letters are treated as DNA, are collected
 * as refusals, so that one run names them all; a file without letters only draws a warning.
 */
#include "driver/input_refusals.hpp"

#include <iostream>
#include <set>

#include "console/console.hpp"
#include "failures/run_failure.hpp"
#include "input_checks/input_inspection.hpp"
#include "parallel/parallel_for.hpp"

namespace {

// Text read of each file: formats show at the start, protein in its first letters; a second run
// that reuses the clean files still pays this much per input.
constexpr std::uint64_t kInspectedBytes = 1 << 20;

}  // namespace

void RefuseInputsOfOtherFormats(const std::vector<std::string>& files,
                                const RunSettings& settings) {
    if (!settings.checkInputs || settings.cleanOverride) return;
    // A file listed twice is read and reported once, at its first place: a, b, a becomes a, b.
    std::vector<std::string> distinct;
    std::set<std::string> met;
    for (const std::string& file : files)
        if (met.insert(file).second) distinct.push_back(file);
    // Sized beforehand, so that each task writes its own element and needs no lock.
    std::vector<velmor::InputFindings> findings(distinct.size());
    velmor::parallel_for(distinct.size(), settings.threads, [&](std::size_t k) {
        findings[k] = velmor::InspectInput(distinct[k], kInspectedBytes);
    });
    const bool dna = settings.form.bothStrands || settings.form.dnaOnly;
    std::string refusals;
    for (std::size_t k = 0; k < distinct.size(); ++k) {
        const velmor::InputFindings& found = findings[k];
        const std::string name = velmor::Printable(distinct[k]);
        if (velmor::IsOtherFormat(found.kind)) {
            refusals += "Velmor: " + velmor::FindingText(found, name) + ".\n";
        } else if (found.kind == velmor::InputKind::protein && dna) {
            refusals += "Velmor: " + velmor::FindingText(found, name) +
                        "; -r and -d treat letters as DNA: leave them out to compare protein.\n";
        } else if (found.kind == velmor::InputKind::noLetters) {
            std::cerr << "Velmor: warning: " << velmor::FindingText(found, name)
                      << ": its distance of 0 to every file says nothing; mend it or leave it "
                         "out of the list."
                      << std::endl;
        }
    }
    if (refusals.empty()) return;
    // The last refusal becomes the exception's message and the ones before it are printed here:
    // with three bad files, two lines go out now and the third travels with the failure. With one,
    // the printed part is empty.
    const std::size_t last = refusals.rfind("Velmor: ");
    std::cerr << refusals.substr(0, last) << std::flush;
    throw velmor::UsageFailure(velmor::FailureChannel::kStandardError, refusals.substr(last));
}
