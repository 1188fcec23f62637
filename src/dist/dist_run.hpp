// One run of velmor dist: its options parsed, its lists read, every input and output checked,
// then the run of the other command line with dist's defaults, and every failure in dist's words.
#ifndef VELMOR_DIST_DIST_RUN_HPP
#define VELMOR_DIST_DIST_RUN_HPP

// argv[1] is "dist". Returns the exit status (0, 1 or 2).
int RunDist(int argc, char** argv);

#endif
