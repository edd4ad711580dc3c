#pragma once

#include "analysis/tracking/Grid.h"

#include <vector>

/* The stretches to check by ear. Pure; any thread. */
namespace tc::detail
{

std::vector<Grid::Check> machineChecks (const std::vector<double>& beats, int beatsPerBar);
std::vector<Grid::Check> ordinaryChecks (const std::vector<double>& beats, int beatsPerBar,
                                         const std::vector<float>& beatLogits);

} // namespace tc::detail
