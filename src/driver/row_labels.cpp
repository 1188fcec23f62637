// Labels of both formats, their padding and the check for labels that clash.
#include "driver/row_labels.hpp"

#include <algorithm>
#include <cstring>

#include "console/console.hpp"
#include "driver/matrix_generator.hpp"

namespace {

constexpr std::size_t kShortLabel = 10;  // characters PHYLIP keeps of a name
constexpr std::size_t kShortWidth = 13;  // default label plus its blanks
const std::string kGzipSuffix = ".gz";

}  // namespace

std::string WholeLabel(const std::string& entry, bool* hasExtension) {
    std::string name = entry;
    // A gzipped file stands for the file it holds.
    if (name.size() > kGzipSuffix.size() &&
        name.compare(name.size() - kGzipSuffix.size(), kGzipSuffix.size(), kGzipSuffix) == 0)
        name.resize(name.size() - kGzipSuffix.size());
    const std::size_t separator = name.find_last_of("/\\");
    const std::size_t base = separator == std::string::npos ? 0 : separator + 1;
    const std::size_t dot = name.rfind('.');
    const bool cut = dot != std::string::npos && dot >= base;
    if (hasExtension != nullptr) *hasExtension = cut;
    std::string label = name.substr(base, cut ? dot - base : std::string::npos);
    // A line end or a tab in a label would break the row of a matrix file apart.
    for (char& c : label) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == 0x7f) c = '_';
    }
    return label;
}

std::string LongRowLabel(const std::string& entry) {
    std::string label = WholeLabel(entry);
    for (char& c : label) {
        if (std::strchr(" \t\n\v\f\r(),:;", c) != nullptr && c != '\0') c = '_';
    }
    return label;
}

std::string CMatrixGenerator::RowLabel(const std::string& sequenceFile, std::size_t* count) {
    bool hasExtension = false;
    const std::string label = WholeLabel(sequenceFile, &hasExtension).substr(0, kShortLabel);
    // Without an extension the label stands for ten characters, however short it is.
    if (count != nullptr) *count = hasExtension ? label.size() : kShortLabel;
    return label;
}

std::vector<std::string> RowStarts(const std::vector<std::string>& entries, bool longLabels) {
    std::vector<std::string> starts;
    starts.reserve(entries.size());
    if (!longLabels) {
        for (const std::string& entry : entries) {
            std::size_t count = 0;
            const std::string label = CMatrixGenerator::RowLabel(entry, &count);
            starts.push_back(label + std::string(kShortWidth - count, ' '));
        }
        return starts;
    }
    for (const std::string& entry : entries) starts.push_back(LongRowLabel(entry));
    return PaddedLabels(starts);
}

std::vector<std::string> PaddedLabels(const std::vector<std::string>& labels) {
    std::size_t longest = 0;
    for (const std::string& label : labels) longest = std::max(longest, label.size());
    std::vector<std::string> starts = labels;
    for (std::string& start : starts) start.resize(longest + 1, ' ');
    return starts;
}

std::string SharedLabelWarning(const std::vector<std::string>& entries, bool longLabels) {
    // Labels as the matrix file writes them, without the blanks that end them: what a tree tool
    // reads as the name ("ab" and "ab " are one).
    std::vector<std::string> labels = RowStarts(entries, longLabels);
    for (std::string& label : labels) label.erase(label.find_last_not_of(' ') + 1);
    std::string groups;
    std::vector<bool> named(entries.size(), false);
    for (std::size_t i = 0; i < entries.size(); ++i) {
        if (named[i]) continue;
        // The different files behind this label, in list order; one file listed twice is no
        // clash.
        std::vector<std::string> files{entries[i]};
        for (std::size_t j = i + 1; j < entries.size(); ++j) {
            if (labels[j] != labels[i]) continue;
            named[j] = true;
            if (std::find(files.begin(), files.end(), entries[j]) == files.end())
                files.push_back(entries[j]);
        }
        if (files.size() < 2) continue;
        groups += groups.empty() ? "" : "; ";
        groups += "\"" + labels[i] + "\" for";
        for (std::size_t k = 0; k < files.size(); ++k)
            groups += (k == 0 ? " " : ", ") + velmor::Printable(files[k]);
    }
    if (groups.empty()) return "";
    return "Velmor: warning: rows of different files get the same label in the matrix files: " +
           groups + (longLabels ? "" : " (--long-labels keeps whole names)") + ".\n";
}
