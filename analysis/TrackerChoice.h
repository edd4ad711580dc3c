#pragma once

#include "analysis/Grid.h"

#include <string>
#include <vector>

namespace tc
{

/** Chooses a tracker by the share of energy below 120 Hz and returns its grid, with the
    headline note first. name is the file name without extension, or empty. */
Grid findGrid (const std::vector<float>& mono, double sampleRate, const Frames& frames, const std::string& name);

} // namespace tc
