/*
 * Turns the command line's lists, inputs and output names into either usable values or one failure
 * with a message for the user. The helpers share one split: what the user can mend becomes
 * DistUsage, what only the system can explain becomes DistSystem, and UserMustChange draws that
 * line for errno values. Names are handled in pairs of parallel vectors, files[k] for the work and
 * shown[k] for messages, so both must have the same length and order. Nothing here writes to an
 * output; the outputs are only probed with stat and access.
 */
#include "dist/dist_checks.hpp"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <fstream>
#include <iostream>
#include <map>

#include "console/console.hpp"
#include "dist/dist_messages.hpp"
#include "driver/arg_file.hpp"
#include "driver/row_labels.hpp"
#include "input_checks/input_inspection.hpp"
#include "parallel/parallel_for.hpp"

namespace {

constexpr std::size_t kShortLabel = 10;  // characters PHYLIP's programs keep of a name

// These errno values point at the name or its permissions, so the run ends with status 1; others,
// such as EMFILE or EIO, are left to the system's status 2.
bool UserMustChange(int error) {
    return error == ENOENT || error == EACCES || error == ENOTDIR || error == EISDIR ||
           error == ENAMETOOLONG || error == ELOOP || error == EPERM;
}

// Whether a list's first non-blank byte opens a FASTA record.
bool LooksLikeFasta(const std::string& list) {
    // Opens the list a second time, so the caller's own stream stays at its start. An empty or
    // blank list is not FASTA and gives false.
    std::ifstream in(list);
    char c = 0;
    while (in.get(c))
        if (c != ' ' && c != '\t' && c != '\n' && c != '\r') return c == '>';
    return false;
}

}  // namespace

std::vector<std::string> ReadDistLists(const std::vector<std::string>& lists) {
    std::vector<std::string> names;
    for (const std::string& list : lists) {
        const std::string shown = list == "-" ? "standard input" : velmor::Printable(list);
        // Standard input skips the FASTA test below: it cannot be opened again by name, and
        // looking at its first bytes would take them from the list.
        if (list == "-") {
            if (!ReadSequenceNames(std::cin, "", names) || std::cin.bad())
                throw DistSystem("cannot read the list of FASTA files on standard input.");
            continue;
        }
        std::ifstream in(list);
        if (!in) {
            // errno is copied at once, since building the message may call functions that change
            // it.
            const int error = errno;
            const std::string text = "cannot open the list " + shown + " (-a): " + Reason(error) +
                                     "; check the name (-a takes a file of FASTA file names).";
            if (UserMustChange(error)) throw DistUsage(text);
            throw DistSystem(text);
        }
        if (LooksLikeFasta(list)) {
            throw DistUsage(shown +
                            " given to -a is a FASTA file, but -a takes a list of FASTA file "
                            "names; give FASTA files as words: velmor dist " +
                            shown + " ...");
        }
        if (!ReadSequenceNames(in, "", names) || in.bad())
            throw DistSystem("cannot read the list " + shown + " (-a) whole.");
    }
    return names;
}

void CheckDistInputs(const std::vector<std::string>& files, const std::vector<std::string>& shown,
                     unsigned threads) {
    // One element for each file, sized before the threads start: each call writes only
    // findings[k], so no lock is needed, and the messages below come out in the order of files
    // whatever the number of threads.
    std::vector<velmor::InputFindings> findings(files.size());
    velmor::parallel_for(files.size(), threads,
                         [&](std::size_t k) { findings[k] = velmor::InspectInput(files[k]); });
    int status = 0;
    std::string messages;
    for (std::size_t k = 0; k < files.size(); ++k) {
        const velmor::InputFindings& found = findings[k];
        if (found.kind == velmor::InputKind::fasta) continue;
        std::string text = velmor::FindingText(found, shown[k]);
        if (found.kind == velmor::InputKind::noLetters)
            text += "; mend it or leave it out of the list";
        if (found.kind == velmor::InputKind::protein)
            text += "; velmor dist compares DNA genomes (nucleotide FASTA)";
        // A file that cannot be opened is the user's matter or the system's depending on its
        // errno; one that opens but cannot be read is always the system's.
        const bool system =
            (found.kind == velmor::InputKind::unopenable && !UserMustChange(found.error)) ||
            found.kind == velmor::InputKind::unreadable;
        // The graver status wins: one missing file (1) and one read error (2) end the run with 2,
        // and both lines are still shown.
        status = std::max(status, system ? 2 : 1);
        messages += kDistPrefix + text + ".\n";
    }
    if (status == 0) return;
    // All lines but the last are printed here; the last is the failure's.
    const std::size_t last = messages.rfind(kDistPrefix);
    // With three refusals, two lines go out here and the third travels in the exception. Its
    // prefix and line end are cut off below because DistUsage and DistSystem add them again;
    // without the cut they would appear twice.
    std::cerr << messages.substr(0, last) << std::flush;
    const std::string line = messages.substr(last + std::string(kDistPrefix).size());
    const std::string text = line.substr(0, line.size() - 1);
    if (status == 2) throw DistSystem(text);
    throw DistUsage(text);
}

std::vector<std::string> DistLabels(const std::vector<std::string>& files,
                                    const std::vector<std::string>& shown, bool truncate,
                                    std::string* warning) {
    std::vector<std::string> labels;
    for (const std::string& file : files) labels.push_back(LongRowLabel(file));
    // Whole labels must tell the rows apart: a tree with two leaves of one name is no use.
    std::map<std::string, std::size_t> first;
    for (std::size_t k = 0; k < files.size(); ++k) {
        // emplace leaves an existing entry alone, so first keeps the earliest row with this label
        // and the failure can name both files.
        const auto found = first.emplace(labels[k], k);
        if (found.second) continue;
        const std::size_t other = found.first->second;
        // Equal names mean a repeated genome; different names with equal labels mean two files
        // that need renaming, so the advice differs.
        if (files[other] == files[k]) {
            throw DistUsage(shown[k] + " is listed twice; give each genome once.");
        }
        throw DistUsage(shown[other] + " and " + shown[k] + " get the same label \"" + labels[k] +
                        "\"; rename one of them, or link it under another name.");
    }
    if (!truncate) return labels;
    // uses counts the cut labels and later also holds the made-up ones, so it is the full set of
    // labels that a new one must avoid.
    std::map<std::string, int> uses;
    for (std::string& label : labels) {
        label.resize(std::min(label.size(), kShortLabel));
        ++uses[label];
    }
    std::map<std::string, int> taken;
    std::string changed;
    for (std::size_t k = 0; k < labels.size(); ++k) {
        // The count of a clashing cut label is never lowered, so every row that shares it is
        // renamed, the first one too.
        if (uses[labels[k]] < 2) continue;
        const std::string cut = labels[k];
        std::string unique;
        // The cut label's end gives way to a number that no other label has.
        do {
            // Two rows cut to "Escherichi" become "Escherich1" and "Escherich2"; a tenth would be
            // "Escheric10", since a longer number takes more of the end and the length stays
            // within 10. A number whose result is already in uses is passed over.
            const std::string number = std::to_string(++taken[cut]);
            unique = cut.substr(0, std::min(cut.size(), kShortLabel - number.size())) + number;
        } while (uses.count(unique) != 0);
        // Recorded so that a later row, perhaps with another cut label, cannot be given the same
        // name.
        uses[unique] = 1;
        changed += (changed.empty() ? "" : ", ") + shown[k] + " as " + unique;
        labels[k] = unique;
    }
    if (!changed.empty())
        *warning = DistWarning("labels cut to 10 characters clash, made unique: " + changed + ".");
    return labels;
}

void CheckDistOutput(const std::string& file, const char* what) {
    if (file == "-") return;
    struct stat status {};
    // A failed stat is no refusal here: the output file usually does not exist yet, and its folder
    // is examined next.
    if (stat(file.c_str(), &status) == 0 && S_ISDIR(status.st_mode)) {
        throw DistUsage(std::string("cannot write ") + what + " " + velmor::Printable(file) +
                        ": it is a folder; give a file name in it.");
    }
    // "out/m.phy" gives "out/", a bare "m.phy" gives ".", and "/m.phy" gives "/", which is why the
    // slash is kept.
    const std::size_t slash = file.rfind('/');
    const std::string folder = slash == std::string::npos ? "." : file.substr(0, slash + 1);
    // Creating a file in a folder takes both write and search permission on it.
    if (access(folder.c_str(), W_OK | X_OK) == 0) return;
    const int error = errno;
    const std::string text = std::string("cannot write ") + what + " " + velmor::Printable(file) +
                             ": its folder " + velmor::Printable(folder) +
                             (error == ENOENT ? " does not exist" : ": " + Reason(error)) +
                             "; create it or choose another place.";
    // A read-only file system is added here because choosing another place for the output mends
    // it.
    if (UserMustChange(error) || error == EROFS) throw DistUsage(text);
    throw DistSystem(text);
}

void RefuseOutputOverInput(const std::string& file, const char* what,
                           const std::vector<std::string>& inputs,
                           const std::vector<std::string>& shown) {
    if (file == "-") return;
    struct stat output {};
    // When the output does not exist yet, it can match an input by its spelling only.
    const bool exists = stat(file.c_str(), &output) == 0;
    for (std::size_t k = 0; k < inputs.size(); ++k) {
        struct stat input {};
        // Equal device and inode numbers mean one file, however it is named: "./a.fa" and "a.fa",
        // a symbolic link or a hard link are all caught.
        const bool same =
            inputs[k] == file || (exists && stat(inputs[k].c_str(), &input) == 0 &&
                                  input.st_dev == output.st_dev && input.st_ino == output.st_ino);
        if (!same) continue;
        throw DistUsage(std::string("cannot write ") + what + " " + velmor::Printable(file) +
                        ": it would overwrite the input " + shown[k] + "; choose another name.");
    }
}
