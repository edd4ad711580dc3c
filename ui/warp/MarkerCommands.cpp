/*
 * Turns each marker, bar-line and meter command into a Decision: an edited copy of the grid
 * together with the status line that reports it. The caller's grid is not written to, so before
 * and after can both go into the undo history, and an empty result means there is no edit to make.
 * Edits that move beats end in beatedit::settle, which brings tempo, checks and snapshot back in
 * step; edits that move the 1, set one or change the meter end in beatedit::tidyOnes. Dropping a
 * marker differs: it takes a grid that already holds the dragged position, may pull it onto an
 * attack through the function from snapOn, and gives a Decision in every case. The remaining
 * functions only read grids to word statuses, pick the next spot to check or fill the marker menu.
 */
#include "ui/warp/MarkerCommands.h"

#include "analysis/tracking/Meter.h"
#include "space/Colours.h"
#include "text/Translations.h"
#include "ui/common/KeyNames.h"
#include "ui/warp/BeatEdit.h"
#include "text/LocaleFreeNumbers.h"
#include "writers/MarkerChoice.h"

#include <algorithm>
#include <cmath>

namespace tc::commands
{
namespace
{
namespace colours = space::colours;

// Within this of the analysed beat, an attack found at a drop counts as the analysed beat.
constexpr double backToAnalysed = 0.0015;
// A dropped marker that ended this close to the attack sits on it.
constexpr double onTheHit = 0.001;
// Below this slack Live puts every beat between the markers where the grid has it.
constexpr double liveExactSlack = 0.0005;
// Above this slack the spacing is worth a warning.
constexpr double looseSlack = 0.02;

// Two beats are the least that give an interval; speech grids are refused whatever they hold.
bool editable (const Grid& grid)
{
    return grid.kind != Grid::speech && grid.beats.size() >= 2;
}

// Also turns away -1, which putBack and takeOneOut use for "all" and must therefore test first.
bool inside (const Grid& grid, int index)
{
    return index >= 0 && index < (int) grid.beats.size();
}

/** "%1" and "%2" of a marker: its bar and beat, 1-based, counted from the 1. */
std::pair<juce::String, juce::String> barAndBeatOf (const Grid& grid, int index)
{
    // barAndBeat counts from 0 and takes a distance from the first 1, not an index into the beats;
    // the + 1 is for display only.
    const auto [bar, beat] = grid.barAndBeat ((long long) index - grid.one);
    return { juce::String (bar + 1), juce::String (beat + 1) };
}

// The clamp keeps a 1 outside the beats from reading past them. The size is tested first because
// std::clamp needs its low bound no higher than its high one; an empty grid reads 0.00.
juce::String oneTime (const Grid& grid)
{
    const int n = (int) grid.beats.size();
    return fixedText (n > 0 ? grid.beats[(size_t) std::clamp (grid.one, 0, n - 1)] : 0.0, 2);
}

bool hasOne (const Grid& grid, int index)
{
    return std::find (grid.setOnes.begin(), grid.setOnes.end(), index) != grid.setOnes.end();
}

/** Replaces a fourth placeholder, which tr leaves for its caller, after the other three. */
juce::String withFourth (juce::String text, const juce::String& fourth)
{
    return text.replace ("%4", fourth);
}
} // namespace

// Accepts only -1 and 1 as direction. Later set 1s keep their place, so the shift changes the bars
// only up to the first of them.
std::optional<Decision> shiftOne (const Grid& grid, int direction)
{
    if (! editable (grid) || (direction != -1 && direction != 1))
        return std::nullopt;

    Decision d { grid, {} };
    auto& g = d.after;
    const int m = g.meter(), n = (int) g.beats.size();
    // The double modulo keeps the result in 0..m-1 for a negative step too: with 4 beats a bar,
    // one step earlier from 0 gives (-1 % 4 + 4) % 4 = 3, the same bar lines a beat earlier. The
    // cap holds it inside a grid shorter than a bar.
    g.one = std::min (((g.one + direction) % m + m) % m, n - 1);
    g.oneShare = 1.0;
    // The 1 may have landed on or passed a set 1; those go here. The list also comes back sorted,
    // which front() below relies on to name the earliest one left.
    beatedit::tidyOnes (g);

    const bool earlier = direction < 0;
    if (! g.setOnes.empty())
    {
        const auto at = timeText (g.beats[(size_t) g.setOnes.front()]);
        d.status = { earlier ? tr ("The 1 moved a beat earlier up to %1; from there your own 1 counts. Press PLAY to hear it.", at)
                             : tr ("The 1 moved a beat later up to %1; from there your own 1 counts. Press PLAY to hear it.", at),
                     colours::green };
    }
    else
    {
        const auto at = oneTime (g);
        d.status = { earlier ? tr ("The 1 moved a beat earlier: the first 1 at %1 s. Press PLAY and listen to the high click.", at)
                             : tr ("The 1 moved a beat later: the first 1 at %1 s. Press PLAY and listen to the high click.", at),
                     colours::green };
    }
    return d;
}

// An index of -1 puts every marker back. Neighbours may come along with a single one, because the
// beats must stay in order with room between them.
std::optional<Decision> putBack (const Grid& grid, int index)
{
    if (index != -1 && ! inside (grid, index))
        return std::nullopt;

    Decision d { grid, {} };
    auto& g = d.after;
    auto& B = g.beats;
    const auto& A = g.analysedBeats;
    const int n = (int) B.size();
    // Without a snapshot the analysed beats are empty, so there is nothing to go back to. Equal
    // sizes also let the loops below index both lists alike.
    if ((int) A.size() != n)
        return std::nullopt;

    bool others = false;
    if (index == -1)
        B = A;
    else
    {
        // Example: analysed 10.0, 10.5, 11.0 and now 10.0, 10.2, 10.4. Putting the middle beat
        // back to 10.5 leaves the next one 0.1 s behind it, under the 0.125 s minimum, so that
        // returns to 11.0 as well. The walk stops at the first neighbour with enough room; the
        // 1e-9 keeps a gap of exactly a quarter from failing through rounding.
        const auto i = (size_t) index;
        B[i] = A[i];
        // Neighbours closer than a quarter of their analysed interval follow it back.
        for (size_t j = i + 1; j < (size_t) n && B[j] - B[j - 1] < 0.25 * (A[j] - A[j - 1]) - 1e-9; ++j)
        {
            others = others || B[j] != A[j];
            B[j] = A[j];
        }
        // The same walk towards the start. j is unsigned, so the test comes before the decrement:
        // the body first sees i - 1 and the loop ends after beat 0 without using a wrapped index.
        for (size_t j = i; j-- > 0 && B[j + 1] - B[j] < 0.25 * (A[j + 1] - A[j]) - 1e-9;)
        {
            others = others || B[j] != A[j];
            B[j] = A[j];
        }
    }
    // Must come after the last read of A: when no marker is moved any more, settle empties the
    // snapshot that A refers to.
    beatedit::settle (g);
    if (g.beats == grid.beats)
        return std::nullopt;

    if (index == -1)
        d.status = { tr ("Every marker is back where Tactora put it. %1 undoes it.", keys::undo), colours::green };
    else
    {
        const auto [bar, beat] = barAndBeatOf (g, index);
        d.status = { others ? tr ("Bar %1, beat %2: back where Tactora put it, with the moved markers that were in its way.", bar, beat)
                            : tr ("Bar %1, beat %2: back where Tactora put it.", bar, beat),
                     colours::green };
    }
    return d;
}

// An index of -1 takes out every set 1. The first 1 is not in this list, so it can't be removed
// here.
std::optional<Decision> takeOneOut (const Grid& grid, int index)
{
    Decision d { grid, {} };
    auto& ones = d.after.setOnes;
    if (index == -1)
    {
        if (ones.empty())
            return std::nullopt;
        ones.clear();
        d.status = { tr ("Every 1 you set is out: the bars count from the first 1 again. %1 undoes it.", keys::undo),
                     colours::green };
        return d;
    }

    const auto it = std::find (ones.begin(), ones.end(), index);
    if (it == ones.end() || ! inside (grid, index))
        return std::nullopt;
    // Erasing keeps the rest in ascending order, so no tidying is needed.
    ones.erase (it);
    d.status = { tr ("The 1 at %1 is out: the bars count on as before. %2 undoes it.", timeText (grid.beats[(size_t) index]),
                     keys::undo),
                 colours::green };
    return d;
}

// A beat before the first 1 becomes the first 1 itself, and the old one is not kept as a set 1. A
// beat after it joins the set 1s. A beat that already is a 1 gives no decision.
std::optional<Decision> setOneHere (const Grid& grid, int index)
{
    if (! editable (grid) || ! inside (grid, index) || index == grid.one || hasOne (grid, index))
        return std::nullopt;

    Decision d { grid, {} };
    auto& g = d.after;
    const bool first = index < g.one;
    // The insertion in the other branch uses a binary search, so it depends on setOnes being
    // ascending already.
    if (first)
    {
        g.one = index;
        g.oneShare = 1.0;
    }
    else
        g.setOnes.insert (std::upper_bound (g.setOnes.begin(), g.setOnes.end(), index), index);
    beatedit::tidyOnes (g);

    if (first)
    {
        d.status = { tr ("The first 1 is here now, at %1 s. Press PLAY and listen to the high click. %2 undoes it.",
                         oneTime (g), keys::undo),
                     colours::green };
        return d;
    }

    // The bar the new 1 ends (the last such), else the last one it starts.
    const auto odd = g.oddBars();
    // Example: first 1 at beat 0, 4 beats a bar, new 1 at beat 6. The bar from beat 4 is cut to 2
    // beats, and 4 + 2 == 6 finds it. A new 1 that falls on an existing bar line may match no odd
    // bar; the status then says only that it stays.
    auto bar = std::find_if (odd.rbegin(), odd.rend(), [&] (const auto& b) { return b.firstBeat + b.beats == index; });
    if (bar == odd.rend())
        bar = std::find_if (odd.rbegin(), odd.rend(), [&] (const auto& b) { return b.firstBeat == index; });

    const auto at = timeText (g.beats[(size_t) index]);
    if (bar == odd.rend())
        d.status = { tr ("The 1 stays here from %1 on, also when you move the 1 with the arrows. %2 undoes it.", at, keys::undo),
                     colours::green };
    else
    {
        const auto number = juce::String (g.barAndBeat ((long long) bar->firstBeat - g.one).first + 1);
        d.status = { bar->beats == 1
                         ? tr ("The 1 is here from %1 on: bar %2 has 1 beat. Press PLAY to hear it. %3 undoes it.", at, number,
                               keys::undo)
                         : withFourth (tr ("The 1 is here from %1 on: bar %2 has %3 beats. Press PLAY to hear it. %4 undoes it.",
                                           at, number, juce::String (bar->beats)),
                                       keys::undo),
                     colours::green };
    }
    return d;
}

// Switches a 3-beat bar to 4 and any other to 3. The outgoing 1 with its share and ratio is stored
// in the other* fields, so the next switch can bring them back instead of working them out again.
std::optional<Decision> toggleMeter (const Grid& grid, const std::vector<float>& downbeatLogits)
{
    if (! editable (grid))
        return std::nullopt;

    Decision d { grid, {} };
    auto& g = d.after;
    const int n = (int) g.beats.size();
    const int m = g.beatsPerBar, o = g.one;
    const int m2 = m == 3 ? 4 : 3;
    // The remembered 1 is used only if it fits in a bar of the new meter and in the grid.
    // Otherwise the current 1 is folded into the new bar: beat 3 of a 4-beat bar becomes 3 % 3 =
    // 0.
    const int o2 = (g.otherOne >= 0 && g.otherOne < m2 && g.otherOne < n) ? g.otherOne
                                                                         : std::min (n - 1, ((o % m2) + m2) % m2);
    const double oldShare = g.oneShare, oldRatio = g.oneRatio;

    // A remembered share belongs to the remembered 1, so it is taken only when that 1 was chosen;
    // a negative share means none is stored.
    if (g.otherShare >= 0.0 && o2 == g.otherOne)
    {
        g.oneShare = g.otherShare;
        g.oneRatio = g.otherRatio;
    }
    else if (! downbeatLogits.empty())
    {
        // The vote only measures how sure the chosen 1 is; it never chooses it here.
        auto vote = g;
        vote.beatsPerBar = m2;
        detail::voteTheOne (vote, downbeatLogits);
        // The vote may favour another 1. Its share and ratio would then describe that beat and not
        // o2, so they are used only when both agree.
        const bool agrees = vote.one == o2;
        g.oneShare = agrees ? vote.oneShare : 1.0;
        g.oneRatio = agrees ? vote.oneRatio : 9.9;
    }

    g.beatsPerBar = m2;
    g.one = o2;
    g.otherOne = o;
    g.otherShare = oldShare;
    g.otherRatio = oldRatio;
    beatedit::tidyOnes (g);

    d.status = { m2 == 3 ? tr ("Bars of 3 (3/4): the first 1 at %1 s. Press PLAY and listen to the high click. %2 undoes it.",
                               oneTime (g), keys::undo)
                         : tr ("Bars of 4 (4/4): the first 1 at %1 s. Press PLAY and listen to the high click. %2 undoes it.",
                               oneTime (g), keys::undo),
                 colours::green };
    return d;
}

// The returned function keeps the bare pointer, so the reader must outlive it, and each call reads
// on the calling thread. A null reader still gives a callable function, whose results say
// unreadable.
std::function<Snap (double)> snapOn (juce::AudioFormatReader* reader)
{
    return [reader] (double t) {
        Snap s;
        bool readable = false;
        s.attack = beatedit::snapToAttack (reader, t, s.found, &readable);
        s.readable = readable;
        return s;
    };
}

// The index must be a beat of the grid; it is not checked here. `freely`, an empty snap function
// or a marker that is not off its analysed time skips the search for an attack.
Decision dropMarker (Grid grid, int index, bool freely, const std::function<Snap (double)>& snap, const juce::String& path)
{
    enum class Landing { asDropped, onHit, noClearHit, unreadable };
    auto landing = Landing::asDropped;
    const auto i = (size_t) index;

    if (! freely && grid.moved (index) && snap)
    {
        const auto found = snap (grid.beats[i]);
        if (found.found)
        {
            const double analysed = grid.analysedBeats[i];
            // An attack at 10.0012 s beside an analysed beat at 10.0 s is 1.2 ms off, under the
            // 1.5 ms limit, so the marker goes to exactly 10.0 and no longer counts as moved.
            beatedit::move (grid, index, std::abs (found.attack - analysed) < backToAnalysed ? analysed : found.attack);
            // move may stop the marker short of the attack to keep its distance from a neighbour,
            // so the landing is judged by where the beat really ended up.
            if (std::abs (grid.beats[i] - found.attack) <= onTheHit)
                landing = Landing::onHit;
        }
        else
            landing = found.readable ? Landing::noClearHit : Landing::unreadable;
    }

    // Measured before settle, which drops the analysed beats when no marker is left moved.
    const double offset = i < grid.analysedBeats.size() ? grid.beats[i] - grid.analysedBeats[i] : 0.0;
    beatedit::settle (grid);

    Decision d { std::move (grid), {} };
    const auto& g = d.after;
    const auto [bar, beat] = barAndBeatOf (g, index);
    const auto ms = signedMilliseconds (offset);
    // Tested first because it outranks the landing: a marker back on its analysed beat is reported
    // so even when the track could not be read.
    if (! g.moved (index))
        d.status = { tr ("Bar %1, beat %2: back where Tactora put it.", bar, beat), colours::green };
    else if (landing == Landing::unreadable)
        d.status = { tr ("Can't read %1", path), colours::alert };
    else if (landing == Landing::onHit)
        d.status = { withFourth (tr ("Bar %1, beat %2: onto the nearest hit, %3 ms from Tactora's beat. %4 undoes it.", bar, beat, ms),
                                 keys::undo),
                     colours::green };
    else if (landing == Landing::noClearHit)
        d.status = { withFourth (tr ("Bar %1, beat %2: %3 ms from Tactora's beat, no clear hit to snap to. %4 undoes it.", bar,
                                     beat, ms),
                                 keys::undo),
                     colours::gold };
    else
        d.status = { withFourth (tr ("Bar %1, beat %2: moved by hand, %3 ms from where Tactora had it. %4 undoes it.", bar, beat,
                                     ms),
                                 keys::undo),
                     colours::green };
    return d;
}

StatusLine cancelledDrag()
{
    return { tr ("Cancelled: the marker is back where it was."), colours::dim };
}

StatusLine undoStatus (bool redo, bool done)
{
    if (redo)
        return done ? StatusLine { tr ("Redone. %1 undoes it again.", keys::undo), colours::green }
                    : StatusLine { tr ("Nothing to redo."), colours::dim };
    return done ? StatusLine { tr ("Undone. %1 brings it back.", keys::redo), colours::green }
                : StatusLine { tr ("Nothing to undo."), colours::dim };
}

// Any spacing other than the two named reads as every beat, here and in spacingCaption; a new
// value needs its own case in both.
const char* spacingWord (MarkerSpacing spacing)
{
    return spacing == MarkerSpacing::everyBar ? "bar" : spacing == MarkerSpacing::every8Bars ? "8bars" : "beat";
}

const char* spacingCaption (MarkerSpacing spacing)
{
    return spacing == MarkerSpacing::everyBar ? "BAR" : spacing == MarkerSpacing::every8Bars ? "8 BARS" : "BEAT";
}

std::optional<StatusLine> spacingStatus (const Grid& grid, MarkerSpacing spacing, double duration)
{
    if (! editable (grid))
        return std::nullopt;

    const auto markers = markerBeats (grid, spacing, duration);
    const double slack = markerSlack (grid, markers, duration);
    const auto count = juce::String ((int) markers.size());
    if (spacing == MarkerSpacing::everyBeat)
        return StatusLine { tr ("Every beat: %1 warp markers, every beat on Live's grid.", count), colours::green };

    const bool everyBar = spacing == MarkerSpacing::everyBar;
    if (slack < liveExactSlack)
        return StatusLine { everyBar ? tr ("Every bar: %1 warp markers, every beat in between still on Live's grid.", count)
                                     : tr ("Every 8 bars: %1 warp markers, every beat in between still on Live's grid.", count),
                            colours::green };

    // Ties go to even, as the default floating-point rounding does: 12.5 ms reads 12. The
    // slack comes from differences of times, so noise far below a nanosecond is rounded
    // away first, or 12.5 ms measured as 12.500000000000178 would read 13.
    const double milliseconds = std::round (1000.0 * slack * 1e6) / 1e6;
    // At least 1, because a slack of exactly 0.5 ms gets this far and rounds to the even 0.
    const auto ms = juce::String ((long long) std::max (1.0, std::nearbyint (milliseconds)));
    // The colour follows the unrounded slack: 20.3 ms reads as 20 and is already orange, while
    // exactly 20 ms stays green.
    return StatusLine { everyBar ? tr ("Every bar: %1 warp markers. In between, most beats sit within %2 ms of Live's grid.", count, ms)
                                 : tr ("Every 8 bars: %1 warp markers. In between, most beats sit within %2 ms of Live's grid.",
                                       count, ms),
                        slack > looseSlack ? colours::orange : colours::green };
}

// The checks and their bar numbers come from `analysed`; the range to show is laid out with the
// tempo and meter of `shown`.
std::optional<NextSpot> nextCheck (const Grid& analysed, const Grid& shown, double now)
{
    const auto& checks = analysed.checks;
    if (checks.empty())
        return std::nullopt;

    // Strictly later, so asking again while standing at the start of one spot moves on to the
    // next. After the last it wraps to the first: with spots at 10 and 40 s, 10 leads to 40 and 40
    // back to 10.
    const auto later = std::find_if (checks.begin(), checks.end(), [&] (const auto& c) { return c.from > now; });
    NextSpot spot;
    spot.index = later != checks.end() ? (int) (later - checks.begin()) : 0;
    const auto& check = checks[(size_t) spot.index];
    spot.seekTo = std::max (check.from, 0.0);

    double firstBar = 0.0, endBeat = 0.0;
    const int m = analysed.meter();
    if (analysed.beats.size() >= 2)
    {
        firstBar = std::floor (analysed.beatAtTime (spot.seekTo) / m);
        endBeat = analysed.beatAtTime (check.to);
    }
    // A tempo of 0 would divide by zero; the range is then not set, but the seek time and status
    // still are.
    if (shown.beats.size() >= 2 && shown.tempo > 0.0)
    {
        const double bar = shown.meter() * 60.0 / shown.tempo, t1 = shown.timeAtBeat (0.0);
        // At least 4 bars are shown. At 120 BPM in 4/4 a bar lasts 2 s; a check from beat 9 to 18
        // starts in bar 2 and ends by bar 5, which is 3 bars and becomes 4, so the range runs from
        // 4 to 12 s after t1.
        const double bars = std::max (4.0, std::ceil (endBeat / m) - firstBar);
        spot.range = std::make_pair (firstBar * bar + t1, (firstBar + bars) * bar + t1);
    }
    spot.status = { tr ("Spot %1 of %2 at %3: press PLAY and listen with the METRONOME on.", juce::String (spot.index + 1),
                        juce::String ((int) checks.size()), timeText (check.from)),
                    colours::orange };
    return spot;
}

std::optional<MarkerMenu> markerMenu (const Grid& grid, int index)
{
    if (grid.kind == Grid::speech || ! inside (grid, index))
        return std::nullopt;
    MarkerMenu menu;
    const auto [bar, beat] = barAndBeatOf (grid, index);
    menu.heading = tr ("BAR %1, BEAT %2", bar, beat);
    menu.putBackEnabled = grid.moved (index);
    menu.movedCount = grid.movedCount();
    // Only a set 1 after the first 1 can be taken out from the menu. The item is thus disabled
    // only on the first 1 itself; elsewhere it sets a 1 or takes one out.
    menu.takeThisOneOut = grid.one < index && hasOne (grid, index);
    menu.oneItemEnabled = menu.takeThisOneOut || index != grid.one;
    menu.setOnes = (int) grid.setOnes.size();
    return menu;
}

} // namespace tc::commands
