// The options that change the value of a cell, as the name-value pairs a tile file records, so
// that tiles computed with other settings are never merged into one matrix.
#ifndef VELMOR_TILES_CELL_OPTIONS_HPP
#define VELMOR_TILES_CELL_OPTIONS_HPP

#include <string>
#include <utility>
#include <vector>

#include "cmdline/cmdline.h"

// In a fixed order: no-overlap, both-strands, dna-only, clean-override (0 or 1), then samples,
// sample-size, portion and seed (their value, or kAbsentOption when not given), model (raw or
// jc, kAbsentOption for acs), fraction (0 or 1) and bootstrap (the replicates, or
// kAbsentOption). The portion is written in hexadecimal floating point, so that no digit of the
// value used is lost.
using CellOptions = std::vector<std::pair<std::string, std::string>>;

constexpr const char* kAbsentOption = "-";

CellOptions CellOptionsOf(const gengetopt_args_info& options);
// The names of CellOptionsOf, in its order.
std::vector<std::string> CellOptionNames();

// Whether an option's value says that it was not given at all.
bool IsAbsentOption(const std::string& value);

#endif
