/*
 * Turns the batch's state into the words, colours and fractions the panel shows, without touching
 * a component. countItems condenses the item list into counts, and the header, progress and bar
 * functions work from such counts, together with a Progress while a job runs. rowView does the
 * same for a single item, and the status functions choose one line and its colour when tracks are
 * added or a job ends. The texts pass through tr, so they come out in the language in use.
 */
#include "batch/PanelText.h"

#include "text/Translations.h"
#include "text/LocaleFreeNumbers.h"

#include <algorithm>
#include <cmath>

namespace tc::batch
{
namespace
{
const char* const dot = "  \xc2\xb7  "; // two blanks, a middle dot, two blanks

const juce::Colour rowText { 0xFFECE6DA };

// Only a full track can be unsure; a share of exactly 0.7 counts as sure. countItems applies the
// same threshold, so the two must change together.
bool unsureOne (const Grid& g) noexcept { return g.kind == Grid::fullTrack && g.oneShare < 0.7; }

// The time of the first 1; 0 for a grid whose 1 lies outside its beats.
double timeOfOne (const Grid& g) noexcept
{
    // The sign is tested first because a negative index cast to size_t would become a huge number.
    return g.one >= 0 && (size_t) g.one < g.beats.size() ? g.beats[(size_t) g.one] : 0.0;
}
} // namespace

ListCounts countItems (const std::vector<Item>& items)
{
    ListCounts c;
    c.total = (int) items.size();
    for (const auto& item : items)
    {
        switch (item.state)
        {
            case Item::waiting: ++c.waiting; break;
            case Item::warping: ++c.warping; break;
            case Item::warped: ++c.warped; break;
            // Any state other than the three above counts as not read, as in rowView, so the four
            // counts always add up to the total.
            default: ++c.notRead; break;
        }
        const auto& g = item.analysis.grid;
        // A track counts once, however many checks it has, and an unsure 1 is enough without any
        // check.
        if (item.state == Item::warped && g.kind == Grid::fullTrack && (! g.checks.empty() || g.oneShare < 0.7))
            ++c.toCheck;
        c.usable = c.usable || usableTrack (item);
        c.waltz = c.waltz || isWaltz (item);
    }
    return c;
}

juce::String headerText (int tracks)
{
    return tr ("BATCH") + dot + (tracks == 1 ? tr ("1 TRACK") : tr ("%1 TRACKS", juce::String (tracks)));
}

double secondsLeft (double secondsPerTrack, int waiting, double fraction) noexcept
{
    // The track in work counts as 1 minus its finished fraction. At 30 s per track with 4 waiting
    // and half of the current one done, that is 30 x 4.5 = 135 s.
    return secondsPerTrack * ((double) waiting + 1.0 - fraction);
}

juce::String timeLeftText (double seconds)
{
    // Written as a negated comparison so that NaN also lands here instead of reaching the integer
    // cast below.
    if (! (seconds >= 60.0))
        return tr ("UNDER A MINUTE LEFT");
    // Rounds up, so 135 s reads as 3 minutes; the cap keeps the value within the range of long
    // long.
    const double minutes = std::ceil (std::min (seconds, 1.0e9) / 60.0);
    return tr ("ABOUT %1 MIN LEFT", juce::String ((long long) minutes));
}

juce::String progressText (const ListCounts& counts, const Progress& p)
{
    switch (p.job)
    {
        case Job::zovo:
            return tr ("WARPING %1 OF %2", juce::String (counts.done() + 1), juce::String (counts.total)) + dot
                   + timeLeftText (secondsLeft (p.secondsPerTrack, counts.waiting, p.fraction));
        case Job::liveSet:
            // The index is shown as it stands, since saveLiveSet reports the number of tracks
            // already done.
            return tr ("SAVING THE LIVE SET: %1 OF %2", juce::String (p.index), juce::String (p.count));
        case Job::exportAudio:
            // Here the index counts from 0, so 1 is added; the limit keeps the text from going
            // past the last track.
            return tr ("EXPORTING %1 OF %2", juce::String (std::min (p.index + 1, p.count)), juce::String (p.count));
        case Job::none:
            break;
    }

    // Without a job the line sums up the list. The warped count always appears, even at 0, the
    // others only above 0.
    juce::StringArray parts;
    parts.add (tr ("%1 WARPED", juce::String (counts.warped)));
    if (counts.toCheck > 0)
        parts.add (tr ("%1 TO CHECK", juce::String (counts.toCheck)));
    if (counts.notRead > 0)
        parts.add (tr ("%1 NOT READ", juce::String (counts.notRead)));
    if (counts.waiting > 0)
        parts.add (tr ("%1 WAITING", juce::String (counts.waiting)));
    return parts.joinIntoString (dot);
}

double barFraction (const ListCounts& counts, const Progress& p) noexcept
{
    double f = 0.0;
    // Each branch tests its divisor first, so an empty batch leaves the bar at 0. Exporting with
    // index 2 of 8 and a fraction of 0.5 gives 2.5 / 8 = 0.3125; a Live Set moves on in whole
    // tracks.
    if (p.job == Job::zovo && counts.total > 0)
        f = ((double) counts.done() + p.fraction) / counts.total;
    else if ((p.job == Job::liveSet || p.job == Job::exportAudio) && p.count > 0)
        f = ((double) p.index + (p.job == Job::exportAudio ? p.fraction : 0.0)) / p.count;
    else if (counts.total > 0)
        f = (double) counts.done() / counts.total;
    // The finite test has to come before the clamp, because std::clamp would pass NaN through.
    return std::isfinite (f) ? std::clamp (f, 0.0, 1.0) : 0.0;
}

RowView rowView (const Item& item)
{
    RowView r;
    r.name = item.file.getFileNameWithoutExtension();
    r.nameColour = rowText;
    // Dashes stand for values not known yet. Waiting, warping and speech rows return with them in
    // place, while a row not read empties both.
    r.tempo = "-";
    r.one = "-";
    r.oneColour = rowText;
    const auto& g = item.analysis.grid;

    switch (item.state)
    {
        case Item::waiting:
            r.nameColour = space::colours::dim;
            r.check = tr ("waiting");
            r.checkColour = space::colours::dim;
            return r;
        case Item::warping:
            r.check = tr ("warping...");
            r.checkColour = space::amber;
            return r;
        case Item::warped:
            break;
        default:
            r.notRead = true;
            r.nameColour = space::colours::dim;
            r.tempo = {};
            r.one = {};
            // An item can end here without an error text, so the cell falls back to a reason of
            // its own.
            r.check = item.analysis.error.isNotEmpty() ? item.analysis.error : tr ("no beat found");
            r.checkColour = space::colours::alert;
            return r;
    }

    // Set before the speech branch returns, so the kind has to be tested here as well.
    r.badge = g.kind != Grid::speech && g.beatsPerBar == 3;
    if (g.kind == Grid::speech)
    {
        r.check = tr ("speech, Zovo off");
        r.checkColour = space::colours::gold;
        return r;
    }

    r.tempo = fixedText (g.tempo, 2);
    const auto seconds = fixedText (timeOfOne (g), 2);
    if (unsureOne (g))
    {
        r.one = tr ("%1 s, not sure", seconds);
        r.oneColour = space::colours::orange;
    }
    else
        r.one = tr ("%1 s", seconds);

    // Tested before the checks: a vocal shows its own label even when its grid has spots to check.
    if (g.kind == Grid::vocal)
    {
        r.check = g.loose ? tr ("vocal, loose") : tr ("vocal");
        r.checkColour = space::colours::gold;
    }
    else if (g.checks.empty())
    {
        r.check = tr ("all clear");
        r.checkColour = space::colours::green;
    }
    else
    {
        r.check = g.checks.size() == 1 ? tr ("1 spot") : tr ("%1 spots", juce::String ((int) g.checks.size()));
        r.checkColour = space::colours::orange;
    }
    return r;
}

StatusLine addStatus (int leftOut, int added, int count)
{
    const auto limit = juce::String (maxSetTracks);
    // The order decides which message wins. Tracks left out come first, even when none was added;
    // then nothing new; then a batch too big for one Live Set; the plain count comes last.
    if (leftOut > 0)
    {
        auto text = tr ("A batch takes up to %1 tracks: %2 were left out.", juce::String (maxTracks), juce::String (leftOut));
        if (count > maxSetTracks)
            text << " " << tr ("A Live Set takes up to %1 tracks. Export audio files, or warp fewer at once.", limit);
        return { text, space::colours::gold };
    }
    if (added == 0)
        return { tr ("Those tracks are in the batch already."), space::colours::dim };
    if (count > maxSetTracks)
        return { tr ("%1 tracks in the batch: a Live Set takes up to %2. For one set, drop fewer at once; EXPORT ALL takes them all.",
                     juce::String (count), limit),
                 space::colours::gold };
    if (added == 1)
        return { tr ("1 track added."), space::colours::dim };
    return { tr ("%1 tracks added.", juce::String (added)), space::colours::dim };
}

StatusLine noAudioStatus()
{
    return { tr ("No audio files there (WAV, AIFF, FLAC or MP3)."), space::colours::gold };
}

StatusLine warpEndStatus (bool anyUsable)
{
    if (anyUsable)
        return { tr ("All warped. Listen to the orange ones first (double-click opens a track), then save or export."),
                 space::colours::green };
    return { tr ("None of these tracks could be read: the list says why."), space::colours::alert };
}

StatusLine liveSetEndStatus (const juce::String& outcome, const juce::File& set, int placed, int leftOut,
                         const juce::Result& report)
{
    // A non-empty outcome is the failure text and is shown alone; the counts and the report matter
    // only for a set that was saved.
    if (outcome.isNotEmpty())
        return { outcome, space::colours::alert };

    auto text = placed == 1 ? tr ("Saved %1 with 1 track: open it in Live.", set.getFileName())
                            : tr ("Saved %1 with %2 tracks: open it in Live.", set.getFileName(), juce::String (placed));
    // Must match the name saveLiveSet builds for its report, or the message would point to the
    // wrong file.
    const auto reportPath = set.getSiblingFile (set.getFileNameWithoutExtension() + " report.csv").getFullPathName();
    if (report.failed())
        text << " "
             << (leftOut > 0 ? tr ("%1 left out: the report could not be written (%2).", juce::String (leftOut), reportPath)
                             : tr ("The report could not be written (%1).", reportPath));
    else if (leftOut > 0)
        text << " " << tr ("%1 left out: see the report next to it.", juce::String (leftOut));
    // Gold marks a saved set with something missing, be it a track or the report; green needs both
    // complete.
    const bool partial = leftOut > 0 || report.failed();
    return { text, partial ? space::colours::gold : space::colours::green };
}

StatusLine exportEndStatus (const juce::File& folder, int written, int notWritten, bool stopped, const juce::Result& report)
{
    const auto name = folder.getFileName();
    juce::String text;
    if (stopped)
        text = tr ("Stopped: %1 files in %2.", juce::String (written), name);
    else if (written == 1)
        text = tr ("Exported 1 file to %1.", name);
    else
        text = tr ("Exported %1 files to %2.", juce::String (written), name);

    // The same fixed name exportAll gives its report, so the two must stay equal.
    const auto reportPath = folder.getChildFile ("Tactora batch report.csv").getFullPathName();
    if (report.failed())
        text << " "
             << (! stopped && notWritten > 0
                     ? tr ("%1 left out: the report could not be written (%2).", juce::String (notWritten), reportPath)
                     : tr ("The report could not be written (%1).", reportPath));
    else if (! stopped && notWritten > 0)
        text << " " << tr ("%1 left out: see the report in that folder.", juce::String (notWritten));

    // No file at all is an alert, whether the job was stopped or every track was left out.
    if (written == 0)
        return { text, space::colours::alert };
    return { text, notWritten > 0 || report.failed() ? space::colours::gold : space::colours::green };
}

juce::String closeQuestion (int tracks, bool jobRunning)
{
    juce::String text;
    if (jobRunning)
        text << tr ("Tactora is still working on it: closing stops that.") << "\n\n";
    text << (tracks == 1 ? tr ("The track in it is forgotten (the file itself stays where it is).")
                         : tr ("The %1 tracks in it are forgotten (the files themselves stay where they are).",
                              juce::String (tracks)));
    return text;
}

StatusLine allAtNote (bool allAt, bool valid)
{
    if (! allAt)
        return { tr ("Each at its own exact tempo."), space::colours::dim };
    // Reached only with ALL AT on, so an invalid number in the box goes unremarked under OWN
    // TEMPO.
    if (! valid)
        return { tr ("Choose 40 to 250 BPM."), space::colours::alert };
    return { tr ("Over 20 % away: left out."), space::colours::dim };
}

juce::String meterNote (int card, bool threeOn)
{
    if (card == 0)
        return threeOn ? tr ("Waltzes in 3/4, the rest in 4/4.") : tr ("The set in 4/4.");
    // The meter goes in as a plain argument, so the translated sentence needs only one form for
    // both.
    return tr ("A waltz's WAV tells your DAW %1.", threeOn ? "3/4" : "4/4");
}

} // namespace tc::batch
