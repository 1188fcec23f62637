#include "run_as_nobody.hpp"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <stdexcept>

namespace fs = std::filesystem;

namespace velmor_test {
namespace {

// Always /tmp, not TMPDIR: a TMPDIR of the user running the tests may be private.
constexpr char kSandboxPattern[] = "/tmp/velmor-nobody-XXXXXX";
constexpr mode_t kOpenToAll = 0755;  // others may enter, not write

}  // namespace

NobodySandbox::NobodySandbox() {
    if (geteuid() != 0) {
        m_unavailable = "the tests do not run as root, so they cannot become user nobody";
        return;
    }
    const passwd* nobody = getpwnam("nobody");
    if (nobody == nullptr) {
        m_unavailable = "there is no user nobody";
        return;
    }
    m_uid = nobody->pw_uid;
    m_gid = nobody->pw_gid;

    std::string pattern = kSandboxPattern;
    if (mkdtemp(pattern.data()) == nullptr || chmod(pattern.c_str(), kOpenToAll) != 0) {
        m_unavailable = "cannot make a folder under /tmp: " + std::string(std::strerror(errno));
        return;
    }
    m_path = pattern;
    // A /tmp mounted noexec, or a security module, may still stop that user.
    try {
        const TempDir probe(m_path);
        chmod(probe.path().c_str(), kOpenToAll);
        const RunResult version = run(probe, {"--version"});
        if (version.status != 0) {
            m_unavailable = "user nobody cannot run a copy of the binary under /tmp (status " +
                            std::to_string(version.status) + ")";
        }
    } catch (const std::exception& error) {
        m_unavailable = error.what();
    }
}

NobodySandbox::~NobodySandbox() {
    if (m_path.empty()) return;
    std::error_code ignored;
    fs::remove_all(m_path, ignored);
}

RunResult NobodySandbox::run(const TempDir& dir, const std::vector<std::string>& args) const {
    return run_velmor_as_user(dir, m_uid, m_gid, args);
}

}  // namespace velmor_test
