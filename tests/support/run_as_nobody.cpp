#include "run_as_nobody.hpp"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

namespace fs = std::filesystem;

namespace velmor_test {
namespace {

// Always /tmp, not TMPDIR: a TMPDIR of the user running the tests may be private.
constexpr char kSandboxPattern[] = "/tmp/velmor-nobody-XXXXXX";
constexpr mode_t kOpenToAll = 0755;  // others may enter and execute, not write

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
    if (mkdtemp(pattern.data()) == nullptr) {
        m_unavailable = "cannot make a folder under /tmp: " + std::string(std::strerror(errno));
        return;
    }
    m_path = pattern;
    m_binary = m_path + "/velmor";
    std::error_code error;
    fs::copy_file(velmor_binary(), m_binary, error);
    if (error || chmod(m_path.c_str(), kOpenToAll) != 0 ||
        chmod(m_binary.c_str(), kOpenToAll) != 0) {
        m_unavailable = "cannot copy " + std::string(velmor_binary()) + " to " + m_path +
                        (error ? ": " + error.message() : "");
        return;
    }
    // A /tmp mounted noexec, or a security module, may still stop that user.
    const TempDir probe(m_path);
    chmod(probe.path().c_str(), kOpenToAll);
    const RunResult version = run(probe, {"--version"});
    if (version.status != 0) {
        m_unavailable = "user nobody cannot run " + m_binary + " (status " +
                        std::to_string(version.status) + ")";
    }
}

NobodySandbox::~NobodySandbox() {
    if (m_path.empty()) return;
    std::error_code ignored;
    fs::remove_all(m_path, ignored);
}

RunResult NobodySandbox::run(const TempDir& dir, const std::vector<std::string>& args) const {
    return run_program_as_user(dir, m_uid, m_gid, m_binary, velmor_argv(args));
}

}  // namespace velmor_test
