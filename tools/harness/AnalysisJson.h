#pragma once

#include "analysis/Analysis.h"

#include <string>

namespace tc::harness
{

/** The harness's JSON of one analysis: everything but the mono samples and the model's
    curves, which a reader gets again from the audio file when it needs them. Numbers are
    written locale-free with shortest round-trip digits. */
std::string analysisToJson (const Analysis& analysis);

/** Reads that JSON back; false with a reason on malformed input. */
bool analysisFromJson (const std::string& text, Analysis& out, std::string& error);

/** Reads a JSON file holding one analysis object or an array of them. */
bool analysesFromFile (const juce::File& file, std::vector<Analysis>& out, std::string& error);

} // namespace tc::harness
