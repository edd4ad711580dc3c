// The warp view and editing (run under xvfb-run -a):
//  - the warp view's paint of a 10-minute track in a 2600 x 1600 window, whole track and
//    8 bars, ORIGINAL and WARPED;
//  - what the main window paints per timer tick (the overview and the two right panels;
//    the view too while playing);
//  - opening a 10-minute .m4a as the window does (the analysis, the bands, the player's
//    and the snap's readers on the analysis's own), beside what each further open of the
//    file costs (the window opened it twice more before);
//  - a drop's snap on a 10-minute .m4a through the reader kept with the track, beside
//    what opening the file again for each drop would cost;
//  - the memory of the undo history after 3000 edits of a 30-minute grid.
// tactora-bench-warp [--minutes M] [--runs N]
#include "analysis/audio/AudioFormats.h"
#include "services/Settings.h"
#include "support/AudioFiles.h"
#include "support/EncodedAudio.h"
#include "support/Grids.h"
#include "support/Synthetic.h"
#include "support/TrackResults.h"
#include "tools/common/Measure.h"
#include "tools/common/WindowBench.h"
#include "ui/main/AnalysisJob.h"
#include "ui/main/MainComponent.h"
#include "ui/warp/BeatEdit.h"
#include "ui/warp/GridEdit.h"
#include "ui/wave/WaveBands.h"
#include "ui/wave/WaveDrawing.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace
{
// Both the .wav and the .m4a are made from the same samples at this rate, so their figures
// describe the same music.
constexpr double rate = 44100.0;

// Both in seconds; the places that print milliseconds multiply by 1000.
struct Figures
{
    double median = 0, max = 0;
};

// Times f `runs` times in a row and sorts the times. With an even count the median is the upper of
// the two middle ones: 4 runs give t[2]. `runs` must be at least 1, or there is no element to
// read; main() clamps its option for this. The first run counts like the others, so a cold start
// shows up in max.
template <typename F>
Figures timed (int runs, F&& f)
{
    std::vector<double> t;
    for (int i = 0; i < runs; ++i)
        t.push_back (tc::bench::seconds (f));
    std::sort (t.begin(), t.end());
    return { t[t.size() / 2], t.back() };
}

/** A live drummer's grid over the track: the beats wander, so WARPED differs. */
tc::Grid drummerGrid (double seconds)
{
    tc::Grid g;
    g.beats = tc::synthetic::liveDrummer (120.0, (int) (seconds * 2.0) - 2, 0.5, 0.004, 0.003, 9);
    g.tempo = 120.0;
    // The second check moves with the length: for 600 s it lies at 300 to 306 s.
    g.checks = { { 30.0, 34.0, 2, false }, { seconds / 2.0, seconds / 2.0 + 6.0, 4, true } };
    return g;
}

// Needs a window that already holds a track: the grid is dereferenced and its `one` indexes the
// beats without a check. It writes the view's blend, playhead and range directly and leaves them
// changed.
void paintFigures (tc::MainComponent& main, int runs)
{
    auto& view = main.getView();
    // A software image keeps the pixels in ordinary memory, so the paints are timed on JUCE's own
    // renderer whatever the platform's native image type is.
    juce::Image image (juce::Image::ARGB, view.getWidth(), view.getHeight(), true, juce::SoftwareImageType());
    const auto paintView = [&] {
        juce::Graphics g (image);
        view.paintEntireComponent (g, true);
    };
    const auto& grid = *view.mapping.grid;
    // The bar is nominal, from the tempo and not from the wandering beats: at 120 it is 2 s.
    const double bar = 4 * 60.0 / grid.tempo, one = grid.beats[(size_t) grid.one];

    // Drawn afresh (the range moves by a hair between paints), and with only the playhead
    // moving over the kept drawing, as while playing.
    const auto afresh = [&] {
        // The shift is far below a pixel (600 s over 2600 px is about 0.23 s a pixel), so each run
        // draws the same picture.
        view.setVisibleDisplayRange (view.visibleStart + 1e-9, view.visibleEnd + 1e-9);
        paintView();
    };
    const auto playing = [&] {
        view.playhead += 0.02;
        paintView();
    };
    std::printf ("warp view %d x %d px, median (max) of %d paints, drawn afresh | playhead moving:\n", view.getWidth(),
                 view.getHeight(), runs);
    for (const double blend : { 0.0, 1.0 })
    {
        // Set before the ranges are chosen, since the eight bars below are converted through this
        // same mapping.
        view.mapping.blend = blend;
        view.showWhole();
        view.playhead = 100.0;
        // The order counts: the fresh paints leave a drawing of the current range behind, which
        // the playhead paints then reuse. Declarators in one declaration are evaluated left to
        // right, so `afresh` does run first.
        const auto whole = timed (runs, afresh), wholePlaying = timed (runs, playing);
        // From one bar before the one to seven after it, 16 s at 120. The playhead starts at the
        // one and moves 0.02 s a paint, so it stays inside these bars for about 700 paints.
        view.setVisibleDisplayRange (view.mapping.toDisplay (one - bar), view.mapping.toDisplay (one + 7 * bar));
        view.playhead = one;
        const auto bars = timed (runs, afresh), barsPlaying = timed (runs, playing);
        std::printf ("  %-8s whole track %6.1f ms (%6.1f) | %5.1f ms   8 bars %6.1f ms (%6.1f) | %5.1f ms\n",
                     blend > 0 ? "WARPED" : "ORIGINAL", 1000 * whole.median, 1000 * whole.max, 1000 * wholePlaying.median,
                     1000 * bars.median, 1000 * bars.max, 1000 * barsPlaying.median);
    }

    // The timer repaints the overview and ZOVO DRIVE and LAUNCH at every tick, and the view
    // when the playhead moved.
    const auto snapshot = [] (juce::Component& c, juce::Rectangle<int> area) {
        (void) c.createComponentSnapshot (area, true, 1.0f);
    };
    auto& overview = main.getOverview();
    // The panels' area is worked out here from fixed margins and not asked of the window, so it
    // has to follow any change of the layout. At a width of 2600 the left edge is 759 + 34 = 793.
    const auto panelArea = main.getLocalBounds().withTrimmedTop (overview.getBottom() + 12)
                               .withTrimmedLeft ((int) (0.3f * (main.getWidth() - 68.0f)) + 34);
    view.mapping.blend = 1.0;
    const auto strip = timed (runs, [&] { snapshot (overview, overview.getLocalBounds()); });
    const auto panels = timed (runs, [&] { snapshot (main, panelArea); });
    // The view still shows the eight bars the loop ended on, WARPED, so the playing figure is for
    // that range and not for the whole track.
    const auto withView = timed (runs, [&] {
        snapshot (overview, overview.getLocalBounds());
        snapshot (main, panelArea);
        playing();
    });
    // The share is the median times 30 ticks: 10 ms a tick gives 30 %, and above 100 % the
    // painting takes longer than the tick lasts.
    std::printf ("main window per timer tick (30 a second): the overview %.1f ms, ZOVO DRIVE and LAUNCH %.1f ms; "
                 "playing, with the view, %.1f ms (max %.1f), %.0f %% of a tick\n",
                 1000 * strip.median, 1000 * panels.median, 1000 * withView.median, 1000 * withView.max,
                 100.0 * withView.median * 30.0);
}

// Splits a whole-track paint into layers by painting with and without the bands on a view of its
// own, which has no grid. The bands are borrowed, so the window that owns them must stay alive
// during the call.
void paintParts (const tc::WaveBands& bands, double seconds, int width, int height, int runs)
{
    juce::Image image (juce::Image::ARGB, width, height, true, juce::SoftwareImageType());
    tc::ZovoView view;
    view.setSize (width, height);
    const auto paint = [&] {
        view.setVisibleDisplayRange (view.visibleStart + 1e-9, view.visibleEnd + 1e-9);
        juce::Graphics g (image);
        // Calls paint() alone, so child components are not part of these figures.
        view.paint (g);
    };
    view.setData (nullptr, nullptr, seconds, false);
    view.showWhole();
    const auto frame = timed (runs, paint);
    // The one change from the frame's run is the bands, so the difference between the two medians
    // is what the waveform adds.
    view.setData (nullptr, &bands, seconds, false);
    view.showWhole();
    const auto wave = timed (runs, paint);
    std::vector<tc::WaveBands::Column> columns;
    // One column per pixel between margins of 22 px on each side, which is why the drawing starts
    // at 22. Each column ends where the next begins, so no audio is skipped. They are built before
    // the timing, so the figures for the waveform alone leave out the reading of the bands.
    for (int i = 0; i < width - 44; ++i)
        columns.push_back (bands.between (i * seconds / (width - 44), (i + 1) * seconds / (width - 44)));
    const auto draw = [&] (bool glow) {
        return timed (runs, [&] {
            juce::Graphics g (image);
            tc::wave::draw (g, columns, 22.0f, height / 2.0f, 0.4f * height, glow, -1e9f);
        });
    };
    const auto glow = draw (true), plain = draw (false);
    // The style is shared by all waveform drawing, so it must go back to 0, or the next window
    // size would be measured in this one. `bars` holds the figure printed as rgb.
    tc::wave::chosenStyle = 1;
    const auto bars = draw (false);
    tc::wave::chosenStyle = 0;
    std::printf ("  parts of a whole-track paint: screen and frame %.1f ms, with the waveform %.1f ms; the waveform "
                 "alone: 3band with glow %.1f ms, without glow %.1f ms, rgb %.1f ms\n",
                 1000 * frame.median, 1000 * wave.median, 1000 * glow.median, 1000 * plain.median, 1000 * bars.median);
}

void snapFigures (const juce::File& m4a, const tc::Grid& grid, int runs)
{
    std::unique_ptr<juce::AudioFormatReader> reader;
    const auto open = timed (1, [&] { reader.reset (tc::formats().createReaderFor (m4a)); });
    if (reader == nullptr)
    {
        std::printf ("snap: %s does not open\n", m4a.getFileName().toRawUTF8());
        return;
    }
    int found = 0;
    size_t k = 0;
    const auto snap = timed (runs, [&] {
        bool hit = false, readable = false;
        // Steps of 37 beats scatter the drops over the track instead of reading it in order: beats
        // 0, 37, 74 and on, wrapping at the end. With 1198 beats each comes up once before one
        // repeats. The grid must not be empty, because of the modulo.
        const double t = grid.beats[(k++ * 37) % grid.beats.size()] + 0.006;
        tc::beatedit::snapToAttack (reader.get(), t, hit, &readable);
        found += hit ? 1 : 0;
    });
    std::printf ("a drop's snap on a %.0f-minute .m4a: %.2f ms (max %.2f, %d of %d on a hit), through the kept reader; "
                 "opening the file again would take %.0f ms (%.0fx)\n",
                 (double) reader->lengthInSamples / reader->sampleRate / 60.0, 1000 * snap.median, 1000 * snap.max, found,
                 runs, 1000 * open.median, open.median / std::max (snap.median, 1e-9));
}

void openFigures (const juce::File& m4a)
{
    tc::AnalysisResult result;
    const auto open = timed (1, [&] { result = tc::analyseForWindow (m4a, nullptr, [] { return true; }); });
    // A missing reader is taken as the failure; the analysis must be there even then, since its
    // error is printed.
    if (result.reader == nullptr)
    {
        std::printf ("open: %s: %s\n", m4a.getFileName().toRawUTF8(), result.analysis->error.toRawUTF8());
        return;
    }
    std::unique_ptr<juce::AudioFormatReader> again;
    // Each new reader is made before reset() deletes the one before, so the second and third runs
    // also include closing a reader.
    const auto reopen = timed (3, [&] { again.reset (tc::formats().createReaderFor (m4a)); });
    std::printf ("opening a %.0f-minute .m4a as the window does: %.2f s (analysis, bands and both readers); each "
                 "further open of the file %.2f s\n",
                 (double) result.analysis->lengthInSamples / result.analysis->sampleRate / 60.0, open.median,
                 reopen.median);
}

void undoFigures()
{
    auto grid = tc::test::steadyGrid (120.0, 3600, 0.5); // 30 minutes
    grid.checks.assign (40, { 1.0, 2.0, 2, false });
    for (int i = 0; i < 30; ++i)
        grid.notes.push_back (std::string (120, 'n'));

    // Counts capacity and not size, because that is what the vectors and strings have allocated.
    const auto gridBytes = [] (const tc::Grid& g) {
        size_t n = sizeof (tc::Grid) + g.beats.capacity() * sizeof (double) + g.analysedBeats.capacity() * sizeof (double)
                 + (g.checks.capacity() + g.analysedChecks.capacity()) * sizeof (tc::Grid::Check)
                 + g.setOnes.capacity() * sizeof (int);
        for (const auto& note : g.notes)
            n += sizeof (std::string) + note.capacity();
        return n;
    };

    const long before = tc::bench::currentRssKb();
    size_t bytes = 0;
    {
        // With these defaults the manager can drop its oldest steps past its limit, while `bytes`
        // goes on counting all 3000.
        juce::UndoManager history; // the window's: JUCE's defaults
        tc::Grid shown = grid;
        // Refers to `shown` itself, so it must not be called once that grid is gone.
        const tc::GridEdit::Apply apply = [&shown] (const tc::Grid& g) { shown = g; };
        for (int i = 0; i < 3000; ++i)
        {
            auto after = shown;
            // Moves beats 10 to 3009, each once and by 0.01 s, so with beats half a second apart
            // their order holds.
            tc::beatedit::move (after, 10 + i % 3000, after.beats[(size_t) (10 + i % 3000)] + 0.01);
            // Counted before recordEdit, while `shown` is still the grid before the edit. The
            // beats alone are 3600 x 8 bytes, so the two grids of a step come to at least 57.6 kB.
            bytes += gridBytes (shown) + gridBytes (after) + sizeof (tc::GridEdit);
            tc::recordEdit (history, apply, shown, after);
        }
        // Read while the history is still in scope; after the brace its memory would already be
        // released.
        const long after = tc::bench::currentRssKb();
        std::printf ("undo history of 3000 edits of a 30-minute grid (%zu beats, snapshot taken): %.0f MB counted in "
                     "the grids (%.0f kB a step), resident memory +%.0f MB\n",
                     grid.beats.size(), bytes / 1048576.0, bytes / 3000.0 / 1024.0, (after - before) / 1024.0);
    }
}
} // namespace

int main (int argc, char** argv)
{
    const double minutes = tc::bench::option (argc, argv, "--minutes", 10.0);
    const int runs = std::max (1, (int) tc::bench::option (argc, argv, "--runs", 15));

    const juce::TemporaryFile folder ("tactora-bench-warp");
    // Has to come before any window is made, so that the settings are looked up in the temporary
    // folder.
    const auto dir = tc::bench::settingsInside (folder);
    juce::ScopedJuceInitialiser_GUI gui;

    const double seconds = minutes * 60.0;
    const auto grid = drummerGrid (seconds);
    const auto music = tc::synthetic::groove (120.0, seconds, rate, true);
    const auto wav = dir.getChildFile ("track.wav"), m4a = dir.getChildFile ("track.m4a");
    if (! tc::synthetic::writeWav (wav, { music, music }, rate))
        return 1;
    for (const auto size : { juce::Point<int> (2600, 1600), juce::Point<int> (1180, 780) })
    {
        std::printf ("window %d x %d:\n", size.x, size.y);
        tc::MainComponent main;
        main.setSize (size.x, size.y);
        // Must come before both paint functions, which dereference the grid and the bands the view
        // gets from it.
        main.handOver (tc::test::resultFor (wav, grid));
        paintFigures (main, runs);
        paintParts (*main.getView().bands, seconds, main.getView().getWidth(), main.getView().getHeight(), runs);
    }

    juce::AudioBuffer<float> buffer (2, (int) music.size());
    for (int c = 0; c < 2; ++c)
        buffer.copyFrom (c, 0, music.data(), (int) music.size());
    // An empty string means success. A failed encoding skips the two .m4a figures, and the undo
    // figures still follow.
    const auto failure = tc::test::encodeWithFfmpeg (m4a, "ipod", "aac", buffer, (int) rate);
    if (failure.empty())
    {
        openFigures (m4a);
        snapFigures (m4a, grid, 4 * runs);
    }
    else
        std::printf ("snap: encoding the .m4a failed: %s\n", failure.c_str());

    undoFigures();
    dir.deleteRecursively();
    return 0;
}
