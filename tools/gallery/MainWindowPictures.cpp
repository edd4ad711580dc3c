/*
 * Drives one main window through its states in turn and saves a PNG at each stop, for four
 * languages at two sizes. The states run empty, analysing, finished track, batch window, speech,
 * and later ones start from what the earlier ones left, so their order matters. The message loop
 * is pumped between steps, because the window changes in callbacks that run on this same thread. A
 * failed picture adds to the count and the run goes on; only recordings that can't be written end
 * it early. The PNG writer and the speech result defined here also serve the other galleries.
 */
#include "MainWindowPictures.h"

#include "Snapshot.h"
#include "support/TrackResults.h"

#include "analysis/AnalysisDriver.h"
#include "analysis/audio/AudioFormats.h"
#include "batch/window/BatchWindow.h"
#include "services/Settings.h"
#include "support/AudioFiles.h"
#include "support/Voice.h"
#include "ui/main/AnalysisJob.h"
#include "ui/main/MainComponent.h"
#include "ui/wave/WaveBands.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <cmath>
#include <cstdio>
#include <vector>

namespace
{
using tc::gallery::pumpUntil;
using tc::gallery::savePicture;

// Used as the value of the "language" setting and as the file name's ending. The loop below counts
// to a literal 4, so another code needs that bound raised too.
const char* const languageCodes[] = { "en", "es", "zh", "ja" };
} // namespace

tc::AnalysisResult speechResult (const juce::File& file)
{
    tc::Grid grid;
    grid.kind = tc::Grid::speech;
    grid.firstWord = 1.1;
    grid.tempo = 96.0;
    // One beat lasts 60 / 96 = 0.625 s, which gives 48 beats from 0.4 s to 29.775 s. The first
    // word at 1.1 s lies between the beats at 1.025 s and 1.65 s.
    for (double t = 0.4; t < 30.0; t += 0.625)
        grid.beats.push_back (t);
    return tc::test::resultFor (file, grid);
}

bool savePng (const juce::Image& image, const juce::File& file)
{
    // A FileOutputStream opens an existing file at its end, so without this the new PNG would land
    // behind the old one's bytes.
    file.deleteFile();
    juce::FileOutputStream out (file);
    juce::PNGImageFormat png;
    // The stream is tested first, so the image is never written to a file that failed to open.
    const bool ok = out.openedOk() && png.writeImageToStream (image, out);
    std::printf ("%s %s\n", ok ? "wrote" : "FAILED", file.getFileName().toRawUTF8());
    return ok;
}

namespace
{
// Depth first, in child order, a control before its own children; the component passed in is not
// looked at itself.
void collectTips (juce::Component& c, std::vector<juce::Component*>& out)
{
    for (auto* child : c.getChildren())
    {
        // Skips the whole subtree: children of a hidden component may call themselves visible.
        if (! child->isVisible())
            continue;
        if (auto* tipped = dynamic_cast<juce::SettableTooltipClient*> (child); tipped != nullptr && tipped->getTooltip().isNotEmpty())
            out.push_back (child);
        // Goes on below a control that has a tip too, so nested tips are all listed.
        collectTips (*child, out);
    }
}

/** Every tooltip the window shows with a track, each beside the control it belongs to, as
    the look and feel draws it within a screen of the window's width. */
bool tooltipSheet (tc::MainComponent& main, const juce::File& file)
{
    std::vector<juce::Component*> tipped;
    collectTips (main, tipped);
    auto& lf = main.getLookAndFeel();
    const juce::Rectangle<int> screen (0, 0, main.getWidth(), main.getHeight());
    const int controlWidth = 200, gap = 16;

    struct Row
    {
        juce::Component* control;
        juce::String tip;
        juce::Rectangle<int> box;
        int height;
    };
    std::vector<Row> rows;
    // Starts with the top margin and each row adds its height and a gap. The sum has to be
    // complete before the image can be made, hence one loop to measure and one to draw.
    int height = gap;
    for (auto* c : tipped)
    {
        // The cast needs no null test, because collectTips only lets through components that
        // passed it.
        const auto tip = dynamic_cast<juce::SettableTooltipClient*> (c)->getTooltip();
        const auto box = lf.getTooltipBounds (tip, { controlWidth + 2 * gap, 0 }, screen);
        // A row is as tall as its tip or its control, but a control counts for 60 px at most: a 24
        // px tip beside a 300 px control gives 60, a 90 px tip gives 90.
        rows.push_back ({ c, tip, box, juce::jmax (box.getHeight(), juce::jmin (c->getHeight(), 60)) });
        height += rows.back().height + gap;
    }

    juce::Image sheet (juce::Image::ARGB, main.getWidth(), height, true);
    juce::Graphics g (sheet);
    g.fillAll (juce::Colour (0xFF101216));
    int y = gap;
    for (const auto& row : rows)
    {
        const auto picture = row.control->createComponentSnapshot (row.control->getLocalBounds(), true, 1.0f);
        g.drawImageWithin (picture, gap, y, controlWidth, row.height, juce::RectanglePlacement::centred);
        {
            // The look and feel draws a tip from the origin, so the origin moves to the row.
            // Without the saved state each row's shift would add to the one before.
            juce::Graphics::ScopedSaveState state (g);
            g.setOrigin ({ controlWidth + 2 * gap, y });
            lf.drawTooltip (g, row.tip, row.box.getWidth(), row.box.getHeight());
        }
        y += row.height + gap;
    }
    return savePng (sheet, file);
}
} // namespace

int mainWindowPictures (const juce::File& dir)
{
    const double rate = 44100.0;
    const auto groove = dir.getChildFile ("Groove 124 in Dm.wav");
    const auto speech = dir.getChildFile ("Interview take 3.wav");
    {
        const auto music = tc::synthetic::groove (124.0, 150.0, rate, true);
        const auto voice = tc::synthetic::voice (tc::synthetic::syllablesAt (tc::synthetic::speechTimes (1.1, 29.0, 5)),
                                                 rate, 30.0, 0.0002);
        if (! tc::synthetic::writeWav (groove, { music, music }, rate) || ! tc::synthetic::writeWav (speech, { voice }, rate))
            return 1;
    }

    // The pictures never ask the update server.
    tc::appSettings().setValue ("autoUpdateCheck", false);
    int failures = 0;
    const juce::Point<int> sizes[] = { { 980, 640 }, { 2600, 1600 } };
    for (int language = 0; language < 4; ++language)
        for (const auto size : sizes)
        {
            tc::appSettings().setValue ("language", languageCodes[language]);
            const auto name = [&] (const char* state) {
                return dir.getChildFile (juce::String ("main-") + state + "-" + juce::String (size.x) + "x"
                                         + juce::String (size.y) + "-" + languageCodes[language] + ".png");
            };

            tc::MainComponent main;
            main.setSize (size.x, size.y);
            // The condition never holds, so this simply runs the loop for 100 ms.
            pumpUntil ([] { return false; }, 100);
            failures += savePicture (main, name ("empty")) ? 0 : 1;

            main.openFile (groove);
            // Stops as well when the analysis ends, or a run that passes 0.3 unseen would wait out
            // the full minute.
            pumpUntil ([&] { return main.getOverlay().progress >= 0.3 || ! main.isAnalysing(); }, 60000);
            failures += savePicture (main, name ("analysing")) ? 0 : 1;

            pumpUntil ([&] { return ! main.isAnalysing(); }, 120000);
            pumpUntil ([] { return false; }, 1800); // the morph to WARPED
            main.getPlayer().transport.setPosition (6.0);
            pumpUntil ([] { return false; }, 100);
            failures += savePicture (main, name ("track")) ? 0 : 1;
            // Once per language is enough: the file name has no size in it, so a second sheet
            // would overwrite the first.
            if (size.x == 980)
                failures += tooltipSheet (main, dir.getChildFile (juce::String ("main-tooltips-") + languageCodes[language] + ".png"))
                                ? 0
                                : 1;

            // With the batch window open: BATCH beside CLEAR, the strip shorter.
            main.showBatch ({ groove }, 0);
            pumpUntil ([&] { return main.getBatchWindow() != nullptr; }, 2000);
            pumpUntil ([] { return false; }, 100);
            failures += savePicture (main, name ("batch")) ? 0 : 1;
            delete main.getBatchWindow();
            pumpUntil ([] { return false; }, 100);

            main.handOver (speechResult (speech));
            pumpUntil ([] { return false; }, 400);
            main.getPlayer().transport.setPosition (6.0);
            pumpUntil ([] { return false; }, 100);
            failures += savePicture (main, name ("speech")) ? 0 : 1;
        }
    // Deleted only after the last window, since every round opens the same two recordings.
    groove.deleteFile();
    speech.deleteFile();
    return failures;
}
