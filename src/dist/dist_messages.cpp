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
    return kDistPrefix + ("warning: " + text) + "\n";
}

std::string Reason(int error) { return std::strerror(error); }

std::string DistMessageOf(const velmor::RunFailure& failure) {
    static const char* const kSpeakers[] = {
        kDistPrefix,          "CFastaCleaner: ", "CPWDistanceCalculator: ",
        "CMatrixGenerator: ", "Velmor: ",        "ERROR: "};
    std::string joined;
    std::string line;
    const std::string& message = failure.Message();
    for (std::size_t start = 0; start < message.size();) {
        std::size_t end = message.find('\n', start);
        if (end == std::string::npos) end = message.size();
        line = message.substr(start, end - start);
        start = end + 1;
        for (const char* speaker : kSpeakers)
            if (line.compare(0, std::strlen(speaker), speaker) == 0)
                line.erase(0, std::strlen(speaker));
        if (line.empty()) continue;
        joined += (joined.empty() ? "" : "; ") + line;
    }
    return kDistPrefix + joined + "\n";
}
