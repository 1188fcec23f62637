/*
 * Gives the messages of velmor dist their one form, a prefix, a text and a line end, either as an
 * exception to throw or as a string. DistMessageOf rewrites failures raised in deeper code: a
 * matrix writer's failure is recognized by its wording and told anew, any other has its lines
 * joined into one.
 */
#include "dist/dist_messages.hpp"

#include <cstring>

const char* const kDistPrefix = "velmor dist: ";

velmor::UsageFailure DistUsage(const std::string& text) {
    return velmor::UsageFailure(velmor::FailureChannel::kStandardError, kDistPrefix + text + "\n");
}

velmor::SystemFailure DistSystem(const std::string& text) {
    return velmor::SystemFailure(velmor::FailureChannel::kStandardError, kDistPrefix + text + "\n");
}

std::string DistWarning(const std::string& text) {
    // The brackets make a std::string first; kDistPrefix + "warning: " would add two pointers.
    return kDistPrefix + ("warning: " + text) + "\n";
}

std::string Reason(int error) { return std::strerror(error); }

namespace {

// The matrix writer's failure, told with the system's reason and what to do.
bool OutputFailureText(const std::string& message, int error, std::string* text) {
    static const char* const kWriter[] = {
        "CMatrixGenerator: Encountring problem writing output file: ",
        "CMatrixGenerator: Encountring problem opening output file: "};
    for (const char* writer : kWriter) {
        const std::size_t length = std::strlen(writer);
        // These texts must match the writer's own, letter for letter, odd spelling included.
        // Beyond the opening there must be two closing characters, which are cut from the name
        // below.
        if (message.compare(0, length, writer) != 0 || message.size() < length + 2) continue;
        const std::string name = message.substr(length, message.size() - length - 2);
        // With error 0 there is no reason to tell, so the clause is left out.
        const std::string why = error != 0 ? ": " + Reason(error) : "";
        *text = kDistPrefix + (name == "-"
                                   ? "cannot write the matrix to standard output" + why +
                                         "; check the disk or the pipe it goes to.\n"
                                   : "cannot write " + name + why +
                                         "; check that its disk has room and it may be written.\n");
        return true;
    }
    return false;
}

}  // namespace

std::string DistMessageOf(const velmor::RunFailure& failure, int error) {
    std::string text;
    if (OutputFailureText(failure.Message(), error, &text)) return text;
    return DistMessageOf(failure);
}

std::string DistMessageOf(const velmor::RunFailure& failure) {
    static const char* const kSpeakers[] = {
        kDistPrefix,          "CFastaCleaner: ", "CPWDistanceCalculator: ",
        "CMatrixGenerator: ", "Velmor: ",        "ERROR: "};
    std::string joined;
    std::string line;
    const std::string& message = failure.Message();
    // "ERROR: a\nb\n" becomes "velmor dist: a; b\n"; a last line without a line end still counts,
    // and empty lines are dropped.
    for (std::size_t start = 0; start < message.size();) {
        std::size_t end = message.find('\n', start);
        if (end == std::string::npos) end = message.size();
        line = message.substr(start, end - start);
        start = end + 1;
        // One pass in the array's order, so a line that opens with the prefix and then "ERROR: "
        // loses both.
        for (const char* speaker : kSpeakers)
            if (line.compare(0, std::strlen(speaker), speaker) == 0)
                line.erase(0, std::strlen(speaker));
        if (line.empty()) continue;
        joined += (joined.empty() ? "" : "; ") + line;
    }
    return kDistPrefix + joined + "\n";
}
