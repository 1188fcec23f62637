// velmor_swap_names FIRST SECOND SECONDS: exchanges the two names for SECONDS, as the attacker
// of a shared folder does, for the integration scripts (run as another user by setpriv).
#include <sys/prctl.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "name_swapper.hpp"

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: %s FIRST SECOND SECONDS\n", argv[0]);
        return 1;
    }
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    const long count = velmor_test::ExchangeNamesFor(argv[1], argv[2], std::atof(argv[3]));
    if (count < 0) {
        std::fprintf(stderr, "%s: cannot exchange %s and %s: %s\n", argv[0], argv[1], argv[2],
                     std::strerror(errno));
        return 1;
    }
    return 0;
}
