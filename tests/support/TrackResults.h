#pragma once

#include "ui/main/AnalysisJob.h"

#include <juce_core/juce_core.h>

namespace tc::test
{

/** What the analysis worker would hand the window for a file and a grid chosen by hand:
    its first channel as the mono samples, its bands, both readers. An empty result when the
    file can't be read. */
AnalysisResult resultFor (const juce::File& file, const Grid& grid, float loudness = -18.0f);

} // namespace tc::test
