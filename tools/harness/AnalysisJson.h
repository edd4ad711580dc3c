#pragma once

#include "analysis/Analysis.h"

#include <string>

namespace tc::harness
{

/** The harness's JSON of one analysis: everything but the mono samples and the model's
    curves, which a reader gets again from the audio file when it needs them. Numbers are
    written locale-free with shortest round-trip digits. */
std::string analysisToJson (const Analysis& analysis);

/** Reads that JSON back; false with a reason on malformed input. The text is checked
    before it is parsed (size, depth, numbers JUCE can't hold: see tc::json), and every
    field must have its type: finite numbers, whole numbers in range for the integer
    fields, true or false, strings. A relative "file" is taken from the current folder. */
bool analysisFromJson (const std::string& text, Analysis& out, std::string& error);

/** Reads JSON text holding one analysis object or a non-empty array of them, appending
    them to `out` only when all of them read. */
bool analysesFromJson (const std::string& text, std::vector<Analysis>& out, std::string& error);

/** The same for a JSON file; a missing file, a folder or a FIFO is refused unread. */
bool analysesFromFile (const juce::File& file, std::vector<Analysis>& out, std::string& error);

} // namespace tc::harness
