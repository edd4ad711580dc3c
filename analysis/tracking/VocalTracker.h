#pragma once

#include "analysis/tracking/Grid.h"

#include <vector>

namespace tc::detail
{
class Attacks;
} // namespace tc::detail

namespace tc
{

/** The grid of a recording without low end (an acapella, a vocal stem, a spoken text):
    one constant tempo and phase for the whole recording, the 1, and where the voice
    starts. kind is vocal when that grid holds (loose when its parts will drift) and
    speech when it does not. fileTempo is the tempo read from the file name, 0 when there
    is none. Never fails: a shortfall gives a grid that is not steady, with the note
    "no tempo found" or "too short". attacks is the whole recording's attack analysis;
    frames are the model's logits at 50 per second. Pure; any thread, with an attack
    analysis of its own. */
Grid trackVocal (const detail::Attacks& attacks, const Frames& frames, double fileTempo);

} // namespace tc
