// The pair loops of whole-sequence and sampling mode. Until the pairwise engine exists every
// cell keeps the zero it was sized with.
#include "driver/matrix_generator.hpp"

int CMatrixGenerator::CalculateDistance(gengetopt_args_info& /*options*/) { return 0; }

int CMatrixGenerator::CalculateSamplesDistance(gengetopt_args_info& /*options*/) { return 0; }
