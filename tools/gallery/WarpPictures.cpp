/*
 * Plays a scripted editing session on the warp view and saves a picture after each step, 13 for
 * every pairing of language and window size. The recordings are synthetic and their grids are
 * filled in here, then handed over as finished results. The window reads its time from a number
 * the script moves forward, so the morph can be caught at a chosen point, while pumping the
 * message loop lets the window catch up. Edits pile up in one window: the handles moved early are
 * still moved in the later pictures, so the steps can't be reordered freely.
 */
#include "WarpPictures.h"

#include "MainWindowPictures.h"
#include "Snapshot.h"
#include "support/TrackResults.h"

#include "analysis/tracking/TrackingPrimitives.h"
#include "services/Settings.h"
#include "support/AudioFiles.h"
#include "support/Synthetic.h"
#include "support/SyntheticMouse.h"
#include "support/Voice.h"
#include "ui/main/MainComponent.h"
#include "ui/warp/ZovoView.h"

namespace
{
using tc::gallery::pumpFor;
using tc::gallery::savePicture;

const char* const languageCodes[] = { "en", "es", "zh", "ja" };
constexpr double rate = 44100.0;

/** A live drummer at 118 BPM: kick and bass on the beats, snare on 2 and 4, quiet hats
    between, and the beats themselves as the grid, so WARPED differs from ORIGINAL. */
struct Drummer
{
    std::vector<float> music;
    tc::Grid grid;
};

// Renders kick, snare and hats as three click tracks and adds them up. The beats that place the
// kicks also become the grid, so the grid matches the audio exactly.
Drummer drummer (double seconds)
{
    Drummer d;
    const auto beats = tc::synthetic::liveDrummer (118.0, (int) (seconds * 118.0 / 60.0) - 1, 0.6, 0.006, 0.004, 7);
    tc::synthetic::ClickOptions kick;
    kick.sampleRate = rate;
    kick.seconds = seconds;
    kick.clickGain = 0.45;
    kick.lowEnd = 0.7;
    d.music = tc::synthetic::clicks (beats, kick);

    std::vector<double> snares, hats;
    // Stops one short, because a hat needs the beat after it; the last beat gets a kick only.
    for (size_t i = 0; i + 1 < beats.size(); ++i)
    {
        // Odd indexes are beats 2 and 4 of the bar because the grid's 1 is at index 2: index 3 is
        // the second beat, index 5 the fourth.
        if (i % 2 == 1)
            snares.push_back (beats[i]);
        // Halfway between the two real beats, so the hats follow the drummer's drift: beats at
        // 0.50 and 1.02 s put one at 0.76 s.
        hats.push_back ((beats[i] + beats[i + 1]) / 2.0);
    }
    tc::synthetic::ClickOptions snare, hat;
    snare.sampleRate = hat.sampleRate = rate;
    snare.seconds = hat.seconds = seconds;
    snare.clickGain = 0.6;
    snare.seed = 2;
    hat.clickGain = 0.15;
    hat.seed = 3;
    const auto s = tc::synthetic::clicks (snares, snare), h = tc::synthetic::clicks (hats, hat);
    // Relies on the three tracks being equally long, which is why they all get the same rate and
    // seconds.
    for (size_t i = 0; i < d.music.size(); ++i)
        d.music[i] += s[i] + h[i];

    d.grid.beats = beats;
    d.grid.one = 2;
    d.grid.otherOne = 1;
    d.grid.tempo = tc::beatsTempo (beats, 0);
    d.grid.oneShare = 0.86;
    // Reads beats up to index 161, so the track must have at least 162 of them; a much shorter
    // `seconds` would read past the end. The 240 s used below ask for 471.
    d.grid.checks = { { beats[31], beats[38], 3, false }, { beats[150], beats[161], 5, true } };
    return d;
}

/** The x of beat index i and the y of the handle strip, in the view. */
juce::Point<float> handleOf (const tc::ZovoView& view, int index)
{
    // The beat's time goes through the mapping to its place on display and from there to x, so the
    // result changes with every edit, zoom or morph. Ask for it again before each mouse event
    // instead of keeping it. Needs a grid in the mapping, so a result must have been handed over.
    return { view.xOf (view.mapping.toDisplay (view.mapping.grid->beats[(size_t) index])), 32.0f };
}
} // namespace

int warpPictures (const juce::File& dir)
{
    const auto trackFile = dir.getChildFile ("Live drums 118.wav");
    const auto vocalFile = dir.getChildFile ("Vocal stem 124bpm.wav");
    const auto speechFile = dir.getChildFile ("Interview take 3.wav");
    const auto track = drummer (240.0);
    {
        const auto vocal = tc::synthetic::groove (124.0, 90.0, rate, false);
        const auto voice = tc::synthetic::voice (tc::synthetic::syllablesAt (tc::synthetic::speechTimes (1.1, 29.0, 5)), rate,
                                                 30.0, 0.0002);
        if (! tc::synthetic::writeWav (trackFile, { track.music, track.music }, rate)
            || ! tc::synthetic::writeWav (vocalFile, { vocal, vocal }, rate) || ! tc::synthetic::writeWav (speechFile, { voice }, rate))
            return 1;
    }
    tc::Grid vocalGrid;
    vocalGrid.kind = tc::Grid::vocal;
    vocalGrid.beats = tc::synthetic::steadyBeats (124.0, 185, 0.25);
    vocalGrid.tempo = 124.0;

    int failures = 0;
    const juce::Point<int> sizes[] = { { 980, 640 }, { 2600, 1600 } };
    for (int language = 0; language < 4; ++language)
        for (const auto size : sizes)
        {
            tc::appSettings().setValue ("language", languageCodes[language]);
            // Counts its own failures. An empty area means the whole component.
            const auto picture = [&] (juce::Component& c, const char* state, juce::Rectangle<int> area = {}) {
                const auto name = juce::String ("warp-") + state + "-" + juce::String (size.x) + "x" + juce::String (size.y)
                                + "-" + languageCodes[language] + ".png";
                failures += savePicture (c, dir.getChildFile (name), area) ? 0 : 1;
            };

            tc::MainComponent main;
            main.setSize (size.x, size.y);
            double clock = 1e6;
            // Set before the first result is handed over, so the morph is timed by this clock from
            // its start. The lambda holds a reference and sees each later step.
            main.now = [&clock] { return clock; };
            main.handOver (tc::test::resultFor (trackFile, track.grid));
            auto& view = main.getView();
            // The drum track's grid, used for indexes only until the vocal is handed over.
            const auto& grid = *view.mapping.grid;
            main.getPlayer().transport.setPosition (grid.beats[9]);
            pumpFor (150);
            picture (main, "original");

            clock += 250.0 + 700.0; // halfway through the morph to WARPED
            pumpFor (100);
            picture (main, "mid-morph");
            // Well past the end: with 700 as half of the morph after a wait of 250, it is over at
            // 1650, and the clock now stands 2950 after the hand-over.
            clock += 2000.0;
            pumpFor (100);
            picture (main, "warped");

            tc::test::SyntheticMouse mouse (view);
            const int bar2 = grid.one + 4;
            mouse.move (handleOf (view, bar2));
            pumpFor (50);
            picture (main, "hovered-handle");

            mouse.press (handleOf (view, bar2));
            // Two moves, 14 then 28 px, with the button still down while the picture is taken; the
            // release comes after it, at the same offset.
            mouse.drag (handleOf (view, bar2) + juce::Point<float> (14.0f, 0.0f));
            mouse.drag (handleOf (view, bar2) + juce::Point<float> (28.0f, 0.0f));
            pumpFor (50);
            picture (main, "dragged-handle");
            mouse.release (handleOf (view, bar2) + juce::Point<float> (28.0f, 0.0f));
            for (const int index : { grid.one + 6, grid.one + 9 })
                mouse.dragAndRelease (handleOf (view, index), handleOf (view, index) + juce::Point<float> (-20.0f, 0.0f), 4,
                                      juce::ModifierKeys::altModifier);
            // Takes the pointer off the handle strip, so that no handle is drawn as hovered.
            mouse.move ({ 5.0f, 5.0f });
            pumpFor (50);
            picture (main, "moved-markers");

            // 13 beats on is three bars and a beat, so this 1 falls off the old bar lines; the
            // next one, 16 beats on, is a whole number of bars away.
            main.setOneHere (grid.one + 13);
            main.setOneHere (grid.one + 16);
            pumpFor (50);
            picture (main, "set-one");
            // The same state again, cropped to what lies below the overview.
            picture (main, "readouts", main.getLocalBounds().withTrimmedTop (main.getOverview().getBottom()));

            main.showNextCheck();
            pumpFor (50);
            picture (main, "check");

            view.showWhole();
            pumpFor (50);
            picture (main, "zoomed-out");
            picture (main, "overview", main.getOverview().getBounds().expanded (6));

            main.handOver (tc::test::resultFor (vocalFile, vocalGrid));
            main.getPlayer().transport.setPosition (8.0);
            // Moves time on by more than a whole morph, so the vocal is not caught halfway.
            clock += 3000.0;
            pumpFor (100);
            picture (main, "vocal");

            main.handOver (speechResult (speechFile));
            main.getPlayer().transport.setPosition (6.0);
            pumpFor (100);
            picture (main, "speech");
        }
    for (const auto& f : { trackFile, vocalFile, speechFile })
        f.deleteFile();
    return failures;
}
