// Row labels of the matrix files. The default label is the file's base name without its last
// extension, cut to ten characters, as PHYLIP reads it; --long-labels keeps the whole label,
// made safe for Newick tree files, for the relaxed format that quicktree and R read. Two files
// whose labels agree would be two leaves nobody can tell apart, so that is reported.
#ifndef VELMOR_DRIVER_ROW_LABELS_HPP
#define VELMOR_DRIVER_ROW_LABELS_HPP

#include <cstddef>
#include <string>
#include <vector>

// The base name of entry (after its last "/" or "\"), a final ".gz" first taken off, without its
// last extension when that "." lies in the base name. hasExtension, when given, tells whether a
// "." cut it.
std::string WholeLabel(const std::string& entry, bool* hasExtension = nullptr);

// The whole label with blanks and the characters ( ) , : ; (which end or split a name in a
// Newick tree) each replaced by "_".
std::string LongRowLabel(const std::string& entry);

// What starts each row of a matrix file: the default label and its padding, or with long labels
// the whole label padded with blanks to the longest one plus one.
std::vector<std::string> RowStarts(const std::vector<std::string>& entries, bool longLabels);

// Labels chosen elsewhere, each padded with blanks to the longest one plus one, as whole labels
// are.
std::vector<std::string> PaddedLabels(const std::vector<std::string>& labels);

// One warning line (with its line end) naming the files of every label that different entries
// share in the format chosen; empty when all labels differ.
std::string SharedLabelWarning(const std::vector<std::string>& entries, bool longLabels);

#endif
