/*
 * Words a reply for the status line, from the most serious outcome down to plain success. Refusals
 * and errors are answered first; otherwise the fields both kinds of send share are read once into
 * a Common, and a song meter of 0 picks the unwarped wording over the warped one. The wording
 * functions fill a full text, shorter fallbacks and a level together, so a change to one form
 * usually needs the same change in the others. Values from the reply pass through the checking
 * helpers before they reach a text, and the beat hint comes from the grid, not from the reply.
 */
#include "livelink/AnswerMessage.h"

#include "analysis/tracking/Grid.h"
#include "text/Translations.h"
#include "livelink/PeerText.h"

#include <cmath>
#include <optional>

namespace tc::livelink
{
namespace
{
constexpr int maxShortPeerText = 40;
constexpr int maxSignatureChars = 16;
constexpr int maxNameChars = 24;
// Below the largest 32-bit int, so the cast in count() can't overflow.
constexpr double maxCount = 1.0e9;

const juce::String ellipsis = juce::String::fromUTF8 ("\xe2\x80\xa6");

// A missing member, or data that isn't an object, gives a void var, which the callers' checks
// treat as absent.
juce::var member (const Reply& reply, const char* name)
{
    return reply.data[name];
}

// The type is tested first because a juce::var would also convert a string such as "12" or a
// boolean to a number.
bool isNumber (const juce::var& v)
{
    return v.isInt() || v.isInt64() || v.isDouble();
}

// Numbers from the peer become ints only once they are known to be finite and in range.
std::optional<int> count (const juce::var& v)
{
    if (! isNumber (v))
        return std::nullopt;
    const double d = (double) v;
    if (! std::isfinite (d) || d < 0.0 || d > maxCount)
        return std::nullopt;
    // A fraction is dropped: 3.7 counts as 3.
    return (int) d;
}

std::optional<int> bar (const juce::var& v)
{
    if (! isNumber (v))
        return std::nullopt;
    const double d = (double) v;
    // A bar must be whole to within a millionth: 17.0000001 gives 17, while 17.5 gives no bar and
    // so a message without one.
    if (! std::isfinite (d) || d < 1.0 || d >= 1000000.0 || std::abs (d - std::round (d)) > 1e-6)
        return std::nullopt;
    return (int) std::round (d);
}

// Only the two words the script sends are translated: a peer text is never a key.
juce::String placeName (const juce::String& where)
{
    if (where == "arrangement")
        return tr ("arrangement");
    if (where == "session")
        return tr ("session");
    return where;
}

juce::String trackName (const juce::var& v)
{
    const auto name = v.isString() ? cleanPeerText (v.toString(), 0) : juce::String();
    if (name.isEmpty())
        return tr ("the selected track");
    // The ellipsis takes one of the 24 places: a 30-character name keeps its first 23, less any
    // trailing spaces, and then gets the ellipsis.
    if (name.length() > maxNameChars)
        return name.substring (0, maxNameChars - 1).trimEnd() + ellipsis;
    return name;
}

juce::String reasonFor (const juce::String& whyNew)
{
    if (whyNew == "clips")
        return tr ("Your track has a clip from there on.");
    if (whyNew == "not_audio")
        return tr ("The selected track isn't an audio track.");
    if (whyNew == "not_track")
        return tr ("A return or main track was selected.");
    if (whyNew == "frozen")
        return tr ("The selected track is frozen.");
    // Also the answer for a missing or unknown code, so a new track made instead always comes with
    // a reason.
    return tr ("Live wouldn't put it on the selected track.");
}

juce::String minutesAndSeconds (double t)
{
    // Negative times show as 0:00. Both parts are rounded down, so 125.9 gives 2:05 and 59.9 gives
    // 0:59, never a seconds part of 60.
    t = std::max (0.0, t);
    const auto minutes = (long long) std::floor (t / 60.0);
    const auto seconds = (int) std::floor (t - 60.0 * (double) minutes);
    return juce::String (minutes) + ":" + juce::String (seconds).paddedLeft ('0', 2);
}

// What the script found Live holding other than was sent, named in the UI language. Only
// the codes the script uses are named; anything else a peer sends is left out, never a key.
juce::StringArray differing (const juce::var& differs)
{
    juce::StringArray names;
    if (const auto* codes = differs.getArray())
        for (const auto& code : *codes)
        {
            const auto c = code.isString() ? code.toString() : juce::String();
            const auto name = c == "warping"     ? tr ("Warp")
                            : c == "warp_mode" ? tr ("warp mode")
                            : c == "markers"   ? tr ("warp markers")
                            : c == "start"     ? tr ("start marker")
                            : c == "end"       ? tr ("end marker")
                            : c == "position"  ? tr ("position")
                                               : juce::String();
            // Unknown codes have left the name empty, and a code sent twice is named once.
            if (name.isNotEmpty())
                names.addIfNotAlreadyThere (name);
        }
    return names;
}

// Looks only at whether the list has entries, not at whether the codes are known: an unknown code
// still keeps the message from reading as a plain success.
bool saysItDiffers (const Reply& reply)
{
    const auto* codes = member (reply, "differs").getArray();
    return codes != nullptr && ! codes->isEmpty();
}

// A partial success: the clip is in Live, but Live holds something else than was sent.
AnswerMessage notAsSent (const Reply& reply, const juce::String& meterNote)
{
    AnswerMessage o;
    const auto names = differing (member (reply, "differs"));
    const auto plain = tr ("In Live, but not as sent: check the clip in Live.");
    // No names here means that none of the codes was known, so the general sentence has to do.
    // With names, that sentence becomes the shorter form.
    if (names.isEmpty())
        o.text = plain + meterNote;
    else
    {
        o.text = tr ("In Live, but not as sent (%1): check the clip in Live.", names.joinIntoString (tr (", "))) + meterNote;
        o.shorter.add (plain + meterNote);
    }
    o.level = 1;
    return o;
}

enum class Target
{
    selected,
    // A new track although another was wanted; this one carries a reason and at least a warning
    // level.
    newInstead,
    newAsAsked
};

struct Common
{
    Target target = Target::newAsAsked;
    juce::String where;
    juce::String place;
    // Set only for a clip in the arrangement with a valid bar number; the wording branches on it.
    std::optional<int> bar;
    juce::String name;
    // Starts with its own space and is empty unless the target is newInstead, so it can be
    // appended without a test.
    juce::String reason;
};

Common common (const Reply& reply)
{
    Common c;
    const auto target = peerText (member (reply, "target"), maxShortPeerText);
    // Anything but the two known words, a missing member included, counts as a new track that was
    // asked for.
    c.target = target == "selected" ? Target::selected : target == "new" ? Target::newInstead : Target::newAsAsked;
    // Kept untranslated beside `place`, because later comparisons need the script's word, not the
    // UI language's.
    c.where = peerText (member (reply, "where"), maxShortPeerText);
    c.place = placeName (c.where);
    if (c.where == "arrangement")
        c.bar = bar (member (reply, "one_bar"));
    c.name = trackName (member (reply, "target_name"));
    if (c.target == Target::newInstead)
        c.reason = " " + reasonFor (peerText (member (reply, "why_new"), maxShortPeerText));
    return c;
}

AnswerMessage unwarped (const Reply& reply, const Common& c)
{
    // Tested before any wording, so that a clip that differs is never reported as a plain success.
    if (saysItDiffers (reply))
        return notAsSent (reply, {});
    AnswerMessage o;
    const auto barText = c.bar ? juce::String (*c.bar) : juce::String();
    switch (c.target)
    {
        case Target::selected:
            if (c.bar)
            {
                // The placeholder numbers follow the argument order, not the order in the
                // sentence: %1 is the bar and %2 the name.
                o.text = tr ("In Live: on %2 with Zovo off, the first word on bar %1.", barText, c.name);
                o.shorter.add (tr ("In Live: on %2, the first word on bar %1.", barText, c.name));
            }
            else
                o.text = tr ("In Live: on %1 with Zovo off.", c.name);
            break;
        case Target::newInstead:
            if (c.bar)
            {
                o.text = tr ("In Live: a new track with Zovo off, the first word on bar %1.", barText) + c.reason;
                o.shorter.add (tr ("In Live: a new track, the first word on bar %1.", barText) + c.reason);
                // The bar is given up before the reason, which stays in every form because it
                // explains the warning.
                o.shorter.add (tr ("In Live: a new track.") + c.reason);
            }
            else
            {
                o.text = tr ("In Live: a new track with Zovo off (%1).", c.place) + c.reason;
                o.shorter.add (tr ("In Live: a new track (%1).", c.place) + c.reason);
            }
            break;
        case Target::newAsAsked:
            o.text = tr ("In Live: a new track with Zovo off (%1).", c.place);
            break;
    }
    o.level = c.target == Target::newInstead ? 1 : 0;
    return o;
}

AnswerMessage warped (const Reply& reply, const Common& c, int songMeter, const Grid* grid)
{
    AnswerMessage o;
    const auto markersValue = member (reply, "markers");
    const int markers = count (markersValue).value_or (0);
    // Without a usable total, the marker count stands in for it and the shortfall test below can't
    // fire on it: 12 markers and no total pass, 12 of 16 don't.
    const int total = reply.data.getDynamicObject() != nullptr && reply.data.getDynamicObject()->hasProperty ("total")
                          ? count (member (reply, "total")).value_or (markers)
                          : markers;
    const auto signature = peerText (member (reply, "signature"), maxSignatureChars);
    const auto signatureWas = peerText (member (reply, "signature_was"), maxSignatureChars);
    auto asked = peerText (member (reply, "signature_asked"), maxSignatureChars);
    // A reply that doesn't say what was asked is measured against the song's own meter, so 3
    // becomes "3/4".
    if (asked.isEmpty())
        asked = juce::String (songMeter) + "/4";

    juce::String meterNote;
    bool meterWarning = false;
    // A mismatch is a warning with an instruction: "4/4" where "3/4" was asked gives "Live kept
    // 4/4: set it to 3/4." A match is only mentioned when the reply also gives an earlier
    // signature.
    if (signature.isNotEmpty() && signature != asked)
    {
        meterNote = " " + tr ("Live kept %1: set it to %2.", signature, asked);
        meterWarning = true;
    }
    else if (signature.isNotEmpty() && signatureWas.isNotEmpty())
        meterNote = " " + tr ("The Live Set is now in %1.", signature);

    // Comes before the check for differences because missing markers are an error, not a partial
    // success. Zero markers fail even when the total is 0 too.
    if (markers == 0 || markers < total)
    {
        o.text = tr ("In Live, but only %1 of %2 warp markers: check the clip (Live's Log.txt says why).",
                     juce::String (markers), juce::String (total))
                 + meterNote;
        o.level = 2;
        return o;
    }
    if (saysItDiffers (reply))
        return notAsSent (reply, meterNote);

    const auto markerText = juce::String (markers);
    const auto barText = c.bar ? juce::String (*c.bar) : juce::String();
    // Kept apart from the reason and the meter note, so that the hint further down can be put
    // between them.
    juce::String main;
    switch (c.target)
    {
        case Target::selected:
            if (c.bar)
            {
                main = tr ("In Live: on %3 with %1 warp markers, the 1 on bar %2.", markerText, barText, c.name);
                o.shorter.add (tr ("In Live: on %2, the 1 on bar %1.", barText, c.name) + meterNote);
            }
            else
            {
                main = tr ("In Live: on %2 with %1 warp markers.", markerText, c.name);
                o.shorter.add (tr ("In Live: on %1.", c.name) + meterNote);
            }
            break;
        case Target::newInstead:
            if (c.bar)
            {
                main = tr ("In Live: a new track with %1 warp markers, the 1 on bar %2.", markerText, barText);
                o.shorter.add (tr ("In Live: a new track, the 1 on bar %1.", barText) + c.reason + meterNote);
                o.shorter.add (tr ("In Live: a new track.") + c.reason + meterNote);
            }
            else
            {
                main = tr ("In Live: a new track with %1 warp markers (%2).", markerText, c.place);
                o.shorter.add (tr ("In Live: a new track (%1).", c.place) + c.reason + meterNote);
            }
            break;
        case Target::newAsAsked:
            main = tr ("In Live: a new track with %1 warp markers (%2).", markerText, c.place);
            break;
    }
    o.text = main + c.reason + meterNote;
    o.level = c.target == Target::newInstead || meterWarning ? 1 : 0;

    // The hint on set 1s that Live's bars won't follow.
    if (c.target == Target::newInstead || c.where != "arrangement" || meterWarning || grid == nullptr)
        return o;
    // The signature can match what was asked and still not be the song's meter. Live's bars then
    // have another length, and the beat worked out from the grid would be wrong.
    if (signature.isNotEmpty() && signature != juce::String (songMeter) + "/4")
        return o;
    const auto [index, liveBeat] = offLiveBars (*grid);
    if (index < 0)
        return o;

    // The index is below the number of beats, as offLiveBars() skips set 1s past the end.
    const auto time = minutesAndSeconds (grid->beats[(size_t) index]);
    const auto beatText = juce::String (liveBeat);
    if (c.target == Target::selected)
    {
        const auto hint = " " + tr ("From %1 the 1 is on Live's beat %2.", time, beatText);
        o.text = main + hint + meterNote;
        // The forms collected above lack the hint, so they are replaced, not added to.
        o.shorter.clear();
        if (c.bar)
            o.shorter.add (tr ("In Live: on %2, the 1 on bar %1.", barText, c.name) + hint + meterNote);
        o.shorter.add (tr ("In Live: on %1.", c.name) + hint + meterNote);
        // The last resort drops the meter note and keeps the hint.
        if (meterNote.isNotEmpty())
            o.shorter.add (tr ("In Live: on %1.", c.name) + hint);
    }
    else
    {
        // Only a new track that was asked for gets here, so there is no reason to append.
        o.text = tr ("In Live, in time. From %1 the 1 is on Live's beat %2: SAVE LIVE SET puts the bars right.", time,
                     beatText)
                 + meterNote;
        o.shorter.clear();
        if (meterNote.isNotEmpty())
            o.shorter.add (tr ("From %1 the 1 is on Live's beat %2.", time, beatText) + meterNote);
    }
    o.level = 1;
    return o;
}
} // namespace

AnswerMessage answerMessage (const Reply& reply, int songMeter, const Grid* grid)
{
    // Read before the general error, so that a known refusal gets its own instruction at warning
    // level. Any other refusal falls through to the checks below.
    const auto refused = peerText (member (reply, "refused"), maxShortPeerText);
    if (refused == "playing")
        return { tr ("Nothing sent: Live is playing. Stop Live, click the bar on your track, then SEND again."), 1, {} };
    if (refused == "meter_changes")
        return { tr ("Nothing sent: your set changes meter. Click exactly on a bar line, then SEND again."), 1, {} };
    if (reply.error.isNotEmpty())
        return { tr ("Live: %1", reply.error), 2, {} };

    const auto c = common (reply);
    return songMeter == 0 ? unwarped (reply, c) : warped (reply, c, songMeter, grid);
}

juce::String meterText (const juce::String& text)
{
    const auto t = text.trim();
    // Text with no slash passes here, since both searches give -1; the next test rejects it. The
    // length cap also keeps the digits well within an int.
    if (t.length() > 7 || ! t.containsOnly ("0123456789/") || t.indexOfChar ('/') != t.lastIndexOfChar ('/'))
        return {};
    const int slash = t.indexOfChar ('/');
    // Both sides need a digit, so "4", "/4" and "4/" all give the empty text.
    if (slash <= 0 || slash == t.length() - 1)
        return {};
    const int numerator = t.substring (0, slash).getIntValue();
    const int denominator = t.substring (slash + 1).getIntValue();
    if (numerator < 1 || numerator > 99)
        return {};
    if (denominator != 1 && denominator != 2 && denominator != 4 && denominator != 8 && denominator != 16)
        return {};
    return juce::String (numerator) + "/" + juce::String (denominator);
}

std::pair<int, int> offLiveBars (const Grid& grid)
{
    if (grid.kind == Grid::speech)
        return { -1, 0 };
    // Used as a divisor below, so it must not be 0 for a grid that isn't speech.
    const int m = grid.meter();
    const auto n = (long long) grid.beats.size();
    for (const int i : grid.setOnes)
    {
        // Set 1s at or before the grid's 1 have no bar counted from it, and those past the last
        // beat have no time to show.
        if (i <= grid.one || (long long) i >= n)
            continue;
        // Beats are counted from the grid's 1, not from the previous set 1. With the 1 at index 4
        // and a meter of 4, index 12 gives 0 and is on a bar line, while index 10 gives 2 and is
        // reported as Live's beat 3.
        const int p = (((i - grid.one) % m) + m) % m;
        if (p != 0)
            return { i, p + 1 };
    }
    return { -1, 0 };
}

} // namespace tc::livelink
