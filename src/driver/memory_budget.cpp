#include "driver/memory_budget.hpp"

#include <algorithm>
#include <fstream>
#include <sstream>
#include <string>

namespace {

constexpr std::uint64_t kUnknown = ~std::uint64_t{0};
constexpr std::uint64_t kKibibyte = 1024;

// The first number in the named file, or kUnknown ("max", missing, unreadable).
std::uint64_t NumberIn(const std::string& name) {
    std::ifstream in(name);
    std::uint64_t value = 0;
    if (!(in >> value)) return kUnknown;
    return value;
}

std::uint64_t Available() {
    std::ifstream in("/proc/meminfo");
    std::string key;
    std::uint64_t kib = 0;
    std::string unit;
    while (in >> key >> kib >> unit)
        if (key == "MemAvailable:") return kib * kKibibyte;
    return kUnknown;
}

// The lowest memory limit on the way from this process's cgroup up to the root, in the v2
// hierarchy or the v1 memory controller's.
std::uint64_t CgroupLimit() {
    std::uint64_t limit = kUnknown;
    std::ifstream self("/proc/self/cgroup");
    std::string line;
    while (std::getline(self, line)) {
        std::string file;
        std::string path;
        if (line.rfind("0::", 0) == 0) {
            file = "/sys/fs/cgroup";
            path = line.substr(3);
        } else if (line.find(":memory:") != std::string::npos) {
            file = "/sys/fs/cgroup/memory";
            path = line.substr(line.find(":memory:") + 8);
        } else {
            continue;
        }
        const char* leaf = file == "/sys/fs/cgroup" ? "/memory.max" : "/memory.limit_in_bytes";
        for (;;) {
            limit = std::min(limit, NumberIn(file + path + leaf));
            const std::size_t slash = path.find_last_of('/');
            if (slash == std::string::npos) break;
            path.erase(slash);
        }
    }
    return limit;
}

}  // namespace

std::uint64_t DefaultMemoryBudget() { return std::min(Available(), CgroupLimit()); }
