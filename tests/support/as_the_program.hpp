// Runs a piece of Velmor as the program runs its whole: a failure is printed as the program
// prints it (the log and failure channels on standard output) and gives the exit status.
#ifndef VELMOR_TESTS_AS_THE_PROGRAM_HPP
#define VELMOR_TESTS_AS_THE_PROGRAM_HPP

#include <iostream>

#include "failures/run_failure.hpp"

namespace velmor_test {

// The status the program would end with: 0, or the failure's.
template <class Body>
int StatusAsTheProgram(Body body) {
    try {
        body();
    } catch (const velmor::RunFailure& failure) {
        failure.Print(std::cout, std::cout);
        return failure.Status();
    }
    return 0;
}

}  // namespace velmor_test

#endif
