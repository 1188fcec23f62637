#include "atomic_file/temporary_name.hpp"

#include <fcntl.h>
#include <sys/random.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>

namespace velmor {
namespace {

// 12 characters of 5 bits: 60 random bits per name.
constexpr std::size_t kRandomCharacters = 12;
constexpr char kAlphabet[] = "abcdefghijklmnopqrstuvwxyz234567";
constexpr std::size_t kAlphabetSize = sizeof kAlphabet - 1;
// Used when pathconf cannot tell the folder's limit.
constexpr long kUsualNameMax = 255;

std::atomic<RandomBytes> g_source{SystemRandomBytes};

bool FromUrandom(unsigned char* bytes, std::size_t count) {
    const int fd = open("/dev/urandom", O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    std::size_t done = 0;
    while (done < count) {
        const ssize_t got = read(fd, bytes + done, count - done);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) break;
        done += static_cast<std::size_t>(got);
    }
    close(fd);
    return done == count;
}

}  // namespace

void SystemRandomBytes(unsigned char* bytes, std::size_t count) {
    std::size_t done = 0;
    while (done < count) {
        const ssize_t got = getrandom(bytes + done, count - done, 0);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) break;
        done += static_cast<std::size_t>(got);
    }
    if (done == count || FromUrandom(bytes, count)) return;
    // Neither source answers (a sandbox without either): the clock and the process still make a
    // name that differs from run to run; O_EXCL keeps it safe, only less unpredictable.
    static std::atomic<std::uint64_t> counter{0};
    std::uint64_t mix =
        static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count()) ^
        (static_cast<std::uint64_t>(getpid()) << 32) ^ counter++;
    for (std::size_t i = 0; i < count; ++i) {
        mix = mix * 6364136223846793005u + 1442695040888963407u;
        bytes[i] = static_cast<unsigned char>(mix >> 56);
    }
}

RandomBytes SetTemporaryRandomSource(RandomBytes source) { return g_source.exchange(source); }

namespace {

// name followed by "." + random part + ".tmp", the name cut so the whole fits within longest.
std::string WithRandomSuffix(std::string name, long longest) {
    unsigned char random[kRandomCharacters];
    g_source.load()(random, kRandomCharacters);
    std::string suffix = ".";
    for (unsigned char byte : random) suffix.push_back(kAlphabet[byte % kAlphabetSize]);
    suffix += ".tmp";
    if (longest <= 0) longest = kUsualNameMax;
    const auto room = static_cast<std::size_t>(longest);
    if (name.size() + suffix.size() > room && room > suffix.size())
        name.resize(room - suffix.size());
    return name + suffix;
}

}  // namespace

std::string TemporaryName(const std::string& finalName) {
    const std::size_t slash = finalName.rfind('/');
    const std::string folder = slash == std::string::npos ? "" : finalName.substr(0, slash + 1);
    return folder + WithRandomSuffix(finalName.substr(folder.size()),
                                     pathconf(folder.empty() ? "." : folder.c_str(), _PC_NAME_MAX));
}

std::string TemporaryNameIn(int folder, const std::string& baseName) {
    return WithRandomSuffix(baseName, fpathconf(folder, _PC_NAME_MAX));
}

}  // namespace velmor
