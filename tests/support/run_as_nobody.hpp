// Runs of the real binary as user nobody, for tests that need permission bits to stop a run
// even when the suite runs as root. That user must reach the binary and the run's folder, which
// a clone or a TMPDIR inside a private folder (mode 0700, as /root and mktemp -d give) does not
// allow: the runs use the copy of the binary that run_velmor_as_user makes, and scratch folders
// inside a fresh folder under /tmp, mode 0755, removed with everything in it at the end.
#ifndef VELMOR_TESTS_RUN_AS_NOBODY_HPP
#define VELMOR_TESTS_RUN_AS_NOBODY_HPP

#include <sys/types.h>

#include <string>
#include <vector>

#include "run_velmor.hpp"

namespace velmor_test {

class NobodySandbox {
  public:
    // Never throws: when runs as nobody cannot be had, unavailable() says why.
    NobodySandbox();
    ~NobodySandbox();
    NobodySandbox(const NobodySandbox&) = delete;
    NobodySandbox& operator=(const NobodySandbox&) = delete;

    // Why runs as nobody are impossible here (not root, no such user, ...), or "" when they work.
    const std::string& unavailable() const { return m_unavailable; }

    // The sandbox folder: scratch folders made inside it (TempDir(path())) are reachable by
    // nobody once their mode lets others in.
    const std::string& path() const { return m_path; }

    // Runs velmor as nobody in dir, which must lie in path().
    RunResult run(const TempDir& dir, const std::vector<std::string>& args) const;

  private:
    std::string m_unavailable;
    std::string m_path;
    uid_t m_uid = 0;
    gid_t m_gid = 0;
};

}  // namespace velmor_test

#endif
