// The attacker of a shared folder: a process of another user that exchanges two names in a loop
// (renameat2 with RENAME_EXCHANGE, so each name always stands for one of the two files), for the
// tests that hold a writer to what it opens while a name changes under it.
#ifndef VELMOR_TESTS_NAME_SWAPPER_HPP
#define VELMOR_TESTS_NAME_SWAPPER_HPP

#include <sys/types.h>

#include <string>

namespace velmor_test {

// Exchanges first and second again and again for seconds; returns the number of exchanges, or
// -1 with errno set when the first one fails.
long ExchangeNamesFor(const std::string& first, const std::string& second, double seconds);

// A child process running as uid and gid that exchanges first and second until the object goes
// (or ten minutes pass, should the test hang); the child also ends with this process.
class NameSwapper {
  public:
    NameSwapper(const std::string& first, const std::string& second, uid_t uid, gid_t gid);
    ~NameSwapper();
    NameSwapper(const NameSwapper&) = delete;
    NameSwapper& operator=(const NameSwapper&) = delete;

    // Whether the child is exchanging the names: a name it swaps has been seen as a symlink and
    // as something else (first must be one of the two and one of the files a symlink).
    bool Swapping(const std::string& name) const;

  private:
    pid_t m_pid = -1;
};

}  // namespace velmor_test

#endif
