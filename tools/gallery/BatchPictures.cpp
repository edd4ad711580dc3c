// The batch panel as the user meets it: a list just dropped and waiting, a batch half way
// through warping with its time estimate, and a finished batch whose rows show every kind
// of result, the WALTZES rows open.
#include "BatchPictures.h"

#include "DialogPictures.h"
#include "analysis/Analysis.h"
#include "text/Translations.h"
#include "batch/PanelText.h"
#include "batch/window/BatchPanel.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace tc::gallery
{
namespace
{
using Pictures = std::vector<std::pair<juce::String, juce::Image>>;
using Item = batch::Item;

// The row number indexes this array, and its length gives the number of rows, so the case numbers
// in finished() belong to these names. The text is UTF-8 (see the é in row 5) and has to be
// decoded with fromUTF8.
const char* const names[] = { "01 Midnight Drive (Club Mix)", "02 Slow Waltz for Ana", "03 Acapella - Verse Only",
                              "04 Interview take 3", "05 Broken Tape", "06 Café del Mar Sunset Session (Extended)",
                              "07 Groove 124 in Dm", "08 Intro 3s", "09 Live at the Roundhouse", "10 Soft Keys",
                              "11 Last Call", "12 Outro" };

// An evenly spaced grid of 200 beats, the first at 0.42 s. At 120 bpm the beats lie 0.5 s apart,
// which puts the last one at 0.42 + 199 * 0.5 = 99.92 s.
Grid grid (double bpm, int beatsPerBar, int kind = Grid::fullTrack)
{
    Grid g;
    g.kind = kind;
    g.tempo = bpm;
    g.beatsPerBar = beatsPerBar;
    for (int i = 0; i < 200; ++i)
        g.beats.push_back (0.42 + 60.0 / bpm * i);
    return g;
}

// Row i as the finished batch shows it: every kind of result once.
Item finished (int i)
{
    Item item;
    item.file = juce::File ("/music").getChildFile (juce::String::fromUTF8 (names[i]) + ".wav");
    // Warped is the starting point; the cases for tracks that could not be read overwrite it and
    // leave the grid as it was constructed.
    item.state = Item::warped;
    auto& a = item.analysis;
    a.file = item.file;
    switch (i)
    {
        case 1: a.grid = grid (138.0, 3); break;
        case 2:
            a.grid = grid (96.0, 4, Grid::vocal);
            a.grid.loose = true;
            break;
        case 3: a.grid = grid (124.0, 4, Grid::speech); break;
        case 4:
            item.state = Item::notRead;
            a.error = tr ("Tactora can't read this file.");
            break;
        case 6:
            a.grid = grid (124.0, 4);
            a.grid.checks = { { 12.0, 16.0, 8, false }, { 80.0, 84.0, 8, false }, { 120.0, 122.0, 4, true } };
            break;
        case 7:
            item.state = Item::notRead;
            a.error = tr ("This file is too short to find a beat in (under 4 seconds).");
            break;
        case 8:
            a.grid = grid (101.37, 4);
            a.grid.oneShare = 0.55;
            break;
        case 10:
            // Unlike cases 4 and 7 this one sets no error text, so the row is drawn from the state
            // alone.
            item.state = Item::notRead;
            break;
        // The remaining rows get tempos of their own: row 0 has 120 bpm, row 5 has 132.5 and row
        // 11 has 147.5.
        default: a.grid = grid (120.0 + 2.5 * i, 4); break;
    }
    return item;
}

// Fills the panel with `count` rows from `make`, which is called with the panel's lock held.
void list (BatchPanel& panel, int count, const std::function<Item (int)>& make)
{
    {
        const juce::ScopedLock sl (panel.lock);
        for (int i = 0; i < count; ++i)
            panel.items.push_back (make (i));
    }
    // The list box has to be told that its row count changed, and this happens once the inner
    // scope has released the lock.
    panel.list.updateContent();
    panel.updateControls();
}

// A row with nothing but its file; the state and the analysis keep their defaults.
Item waiting (int i)
{
    Item item;
    item.file = juce::File ("/music").getChildFile (juce::String::fromUTF8 (names[i]) + ".wav");
    return item;
}
} // namespace

// The language must already be set, since `code` only goes into the file names. Each panel lives
// in a block of its own and is gone before the next one is built.
Pictures batchPictures (const juce::String& code)
{
    Pictures out;
    const int count = (int) std::size (names);
    {
        BatchPanel panel (true);
        list (panel, count, waiting);
        const auto s = batch::addStatus (0, count, count);
        panel.trackList.setStatus (s.text, s.colour);
        out.emplace_back ("batch-waiting-" + code + ".png", picture (panel));
    }
    {
        BatchPanel panel (true);
        // Rows 0 to 3 are finished, row 4 is the one in work and rows 5 to 11 still wait.
        list (panel, count, [] (int i) {
            auto item = i < 4 ? finished (i) : waiting (i);
            if (i == 4)
                item.state = Item::warping;
            return item;
        });
        // The job does no work: it sleeps in steps of 20 ms until it is told to stop, which keeps
        // a job running while the picture is painted.
        panel.trackList.startJob (batch::Job::zovo, [] (juce::Thread& t) {
            while (! t.threadShouldExit())
                t.wait (20);
        });
        // The job never touches the fraction, so it is set by hand here.
        panel.trackList.progressFraction = 0.4;
        const auto s = batch::addStatus (0, count, count);
        panel.trackList.setStatus (s.text, s.colour);
        panel.list.selectRow (2);
        out.emplace_back ("batch-warping-" + code + ".png", picture (panel));
    }
    {
        BatchPanel panel (true);
        list (panel, count, finished);
        panel.trackList.controls.setTempoText = panel.trackList.controls.allAtTempoText = "124";
        const auto s = batch::warpEndStatus (true);
        panel.trackList.setStatus (s.text, s.colour);
        out.emplace_back ("batch-finished-" + code + ".png", picture (panel));
    }
    return out;
}

} // namespace tc::gallery
