#pragma once

#include "livelink/Request.h"

#include <utility>

namespace tc
{
struct Grid;
}

namespace tc::livelink
{

/** Live's answer to a send, worded for the status line. */
struct AnswerMessage
{
    juce::String text;         // the full message
    int level = 0;             // 0 done (green), 1 warning (amber), 2 error (red)
    juce::StringArray shorter; // shorter forms, in the order to try them when `text` doesn't fit
};

/** The message for a "zovo" reply. songMeter is 0 for a track sent unwarped, else its
    3 or 4; grid (may be null) is the sent track's, for the hint on 1s off Live's bars.
    Every member the script sent is checked: numbers must be finite and in range, texts
    lose control characters and are capped, and only "arrangement" and "session" are
    translated. When the script read back something else than it was sent (`differs`,
    a list of "warping", "warp_mode", "markers", "start", "end", "position"), a send
    whose markers all went in is a partial success (level 1) naming what differs, never
    a plain one. Pure; any thread. */
AnswerMessage answerMessage (const Reply& reply, int songMeter, const Grid* grid);

/** A time signature such as " 04/04 " as "4/4": numerator 1 to 99, denominator 1, 2, 4,
    8 or 16, at most 7 characters of digits and one "/"; anything else gives "". */
juce::String meterText (const juce::String& text);

/** The first set 1 after the grid's 1 that falls off Live's bar lines when Live counts
    bars of the grid's meter from the 1: its beat index and the Live beat (1-based) it
    lands on; (-1, 0) when there is none or the grid is speech. */
std::pair<int, int> offLiveBars (const Grid& grid);

} // namespace tc::livelink
