// Process entry: one run of Velmor is the construction of one CMatrixGenerator.
//
// A tiled run or a merge that cannot go on (tiles that do not belong together, a split that
// does not fit) arrives with its message, printed here, and ends with status 1. A failure that
// ends a run (a file that cannot be opened or written) has printed its message already and
// arrives here as a plain character string; it becomes exit status 2 with nothing
// more printed, so that a user sees the message and no runtime abort text. A run whose listings
// could not be written to standard output (a full disk, a closed stream) has not succeeded
// either. A run ended by a signal removes the temporary files it was writing and then ends by
// that same signal.
#include <exception>
#include <iostream>
#include <new>

#include "atomic_file/temporary_registry.hpp"
#include "driver/matrix_generator.hpp"
#include "tiles/tile_file.hpp"

namespace {
constexpr int kFileFailureStatus = 2;
constexpr int kTileFailureStatus = 1;  // like an option error: the run was asked the impossible
}

int main(int argc, char** argv) {
    // An interrupted run (Ctrl-C, a closed pipe, a killed session) leaves no temporary behind.
    velmor::RemoveTemporariesOnSignals();
    try {
        CMatrixGenerator generator(argc, argv);
    } catch (const char*) {
        return kFileFailureStatus;
    } catch (const CTileError& error) {
        std::cerr << "Velmor: " << error.what() << std::endl;
        return kTileFailureStatus;
    } catch (const std::bad_alloc&) {
        std::cerr << "Velmor: not enough memory to continue." << std::endl;
        return kFileFailureStatus;
    } catch (const std::exception& error) {
        std::cerr << "Velmor: " << error.what() << std::endl;
        return kFileFailureStatus;
    }
    if (!std::cout.flush()) {
        std::cerr << "Velmor: standard output could not be written." << std::endl;
        return kFileFailureStatus;
    }
    return 0;
}
