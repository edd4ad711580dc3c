#pragma once

#include "analysis/tracking/Grid.h"

#include <vector>

namespace tc
{

/** The grid of a recording without low end (an acapella, a vocal stem, a spoken text):
    one constant tempo and phase for the whole recording, the 1, and where the voice
    starts. kind is vocal when that grid holds (loose when its parts will drift) and
    speech when it does not. fileTempo is the tempo read from the file name, 0 when there
    is none. Never fails: a shortfall gives a grid that is not steady, with the note
    "no tempo found" or "too short". mono is the whole recording at sampleRate; frames are
    the model's logits at 50 per second. Pure; any thread. */
Grid trackVocal (const std::vector<float>& mono, double sampleRate, const Frames& frames, double fileTempo);

} // namespace tc
