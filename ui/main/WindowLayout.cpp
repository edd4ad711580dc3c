/*
 * Computes the window's rectangles from its size alone, from the top down: header, screen,
 * overview strip, then the bay with its three panels. Later parts build on earlier ones: the
 * strip's right edge places the zoom keys, its bottom places the bay, and each panel places its
 * own controls. Widths and heights that could go negative are clamped to 0. The small functions
 * beside it decide which keys show, what a click does and where the status text goes.
 */
#include "ui/main/WindowLayout.h"

#include "analysis/tracking/Grid.h"

#include <algorithm>

namespace tc
{
namespace
{
int round (float v)
{
    return juce::roundToInt (v);
}

juce::Rectangle<int> rounded (juce::Rectangle<float> r)
{
    return { round (r.getX()), round (r.getY()), round (r.getWidth()), round (r.getHeight()) };
}
} // namespace

bool clickOpensChooser (juce::Point<float> p, juce::Rectangle<float> screen, bool trackInstalled, bool analysing)
{
    return ! trackInstalled && ! analysing && p.x >= screen.getX() && p.y >= screen.getY() && p.x < screen.getRight()
        && p.y < screen.getBottom();
}

juce::Rectangle<int> bothOf (juce::Rectangle<int> a, juce::Rectangle<int> b)
{
    if (a.isEmpty())
        return b;
    if (b.isEmpty())
        return a;
    return a.getUnion (b);
}

juce::Rectangle<int> statusBox (juce::Rectangle<float> launch)
{
    const float H = std::max (launch.getHeight() - 32.0f, 0.0f);
    const float bh = std::min (H, 34.0f);
    return { round (launch.getX() + 24.0f), round (launch.getY() + 16.0f + H - bh),
             round (std::max (launch.getWidth() - 48.0f, 0.0f)), round (bh) };
}

WindowLayout windowLayout (float w, float h, bool batchOpen)
{
    WindowLayout l;
    // The panels' height, which also sets how much is left for the screen. At h = 800 it is 256:
    // the screen ends at 436, the strip runs from 444 to 486 and the panels from 532 to 788,
    // leaving 12 px. Changing one of these offsets means adjusting the others.
    const float e = std::clamp (0.32f * h, 234.0f, 270.0f);

    l.header = { 0.0f, 0.0f, w, 76.0f };
    l.settings = { (int) (w - 58.0f), 22, 36, 36 };
    l.open = { (int) (w - 184.0f), 22, 116, 36 };
    l.original = { l.open.getX() - 234, 26, 108, 30 };
    l.warped = { l.open.getX() - 122, 26, 108, 30 };

    l.screen = { 22.0f, 80.0f, std::max (w - 44.0f, 0.0f), std::max (h - 188.0f - e, 0.0f) };
    l.view = rounded (l.screen);

    // 92 is the BATCH key's 86 px plus its 6 px gap. At w = 1200 CLEAR ends at 1178 while batch is
    // closed; open, it ends at 1086 and BATCH takes 1092 to 1178.
    const int b = batchOpen ? 92 : 0;
    l.overview = { 22, round (h - 100.0f - e), std::max (round (w - 272.0f - (float) b), 0), 42 };
    const int R = l.overview.getRight(), oy = l.overview.getY();
    l.zoomOut = { R + 8, oy, 44, 42 };
    l.zoomIn = { R + 54, oy, 44, 42 };
    l.fit = { R + 100, oy, 44, 42 };
    l.clear = { R + 152, oy, 76, 42 };
    l.batch = { l.clear.getRight() + 6, oy, 86, 42 };

    l.overlay = bothOf (l.view, l.overview);
    const int noticeWidth = std::min ((int) l.screen.getWidth(), 800) - 80;
    l.vocalNotice = { (int) l.screen.getCentreX() - noticeWidth / 2, (int) l.screen.getCentreY() - 63,
                      std::max (noticeWidth, 0), 146 };

    const float J = (float) (l.overview.getBottom() + 12);
    l.bay = { 0.0f, J, w, std::max (h - J, 0.0f) };
    l.updateNotice = { (int) (0.4f * w), (int) J + 3, std::max ((int) (0.6f * w - 58.0f), 0), 28 };

    // 68 is two outer margins of 22 and two gaps of 12. The first two panels take 30 % and 40 %,
    // and LAUNCH gets what remains up to the right margin.
    const float W = std::max (w - 68.0f, 0.0f);
    l.flightData = { 22.0f, J + 34.0f, 0.3f * W, e };
    l.zovoDrive = { l.flightData.getRight() + 12.0f, J + 34.0f, 0.4f * W, e };
    const float launchX = l.zovoDrive.getRight() + 12.0f;
    l.launch = { launchX, J + 34.0f, std::max (w - 22.0f - launchX, 0.0f), e };

    {
        const auto& a = l.flightData;
        const float ix = a.getX() + 24.0f, iy = a.getY() + 20.0f;
        const float iw = std::max (a.getWidth() - 48.0f, 0.0f), ih = std::max (a.getHeight() - 40.0f, 0.0f);
        l.rowsTop = iy + 80.0f;
        // The lowest panel, 234 px, leaves 114 px under the tempo, so rows of 22.8; at 256 px the
        // share would be 27.2 and the cap of 26 applies.
        l.rowHeight = std::min (std::max (ih - 80.0f, 0.0f) / 5.0f, 26.0f);
        const int rh = round (l.rowHeight);
        l.meter = { round (ix + iw - 46.0f), round (l.rowsTop), 46, rh };
        l.markers = { round (ix + iw - 70.0f), round (l.rowsTop + 3.0f * l.rowHeight), 70, rh };
        l.next = { round (ix + iw - 70.0f), round (l.rowsTop + 4.0f * l.rowHeight), 70, rh };
    }
    {
        const auto& a = l.zovoDrive;
        const int ix = round (a.getX() + 24.0f), iy = round (a.getY() + 20.0f);
        const int iw = round (std::max (a.getWidth() - 48.0f, 0.0f)), ih = round (std::max (a.getHeight() - 40.0f, 0.0f));
        l.play = { ix + 2, iy + 4, 88, 88 };
        // The height under the play key is handed out from the top: metronome row, gap, music row.
        // When it runs short the music row shrinks first, and no row goes below 0.
        int rest = std::max (ih - 120, 0);
        const int above = std::min (rest, 34);
        l.metronome = { ix, iy + 120, 184, above };
        rest -= above;
        const int gap = std::min (rest, 4);
        rest -= gap;
        const int below = std::min (rest, 34);
        // The sliders start 198 px in and end 4 px before the inner edge; a panel too narrow for
        // that gives width 0 instead of a negative one.
        const int sw = iw - 198 >= 5 ? iw - 202 : 0;
        l.metronomeLevel = { ix + 198, iy + 124, sw, std::max (above - 8, 0) };
        l.musicLevel = { ix + 198, iy + 120 + above + gap + 4, sw, std::max (below - 8, 0) };
        l.musicLabel = { (float) (ix + 58), (float) (iy + 120 + above + gap), 126.0f, (float) below };
    }
    {
        const auto& a = l.launch;
        const int ix = round (a.getX() + 24.0f), iy = round (a.getY() + 18.0f);
        const int iw = round (std::max (a.getWidth() - 48.0f, 0.0f)), ih = round (std::max (a.getHeight() - 36.0f, 0.0f));
        // Each part takes its full height only if enough is left. In a 234 px panel they use 28 +
        // 60 + 26 + 42 = 156 of 198 px, so the keys end 10 px above statusBox.
        const int lamp = std::min (ih, 28);
        const int s = std::min (ih - lamp, 60);
        const int g = std::min (ih - lamp - s, 26);
        const int r = std::min (ih - lamp - s - g, 42);
        const int half = std::max (std::min (iw, (iw - 10) / 2), 0);
        l.send = { ix, iy + lamp, iw, s };
        l.saveLiveSet = { ix, iy + lamp + s + g, half, r };
        l.exportAudio = { ix + half + 10, iy + lamp + s + g, std::max (iw - 10 - half, 0), r };
    }
    return l;
}

RowKeys rowKeysShown (const Grid* grid)
{
    if (grid == nullptr)
        return {};
    const bool song = grid->kind != Grid::speech;
    // The values go in by position as next, markers, meter. All three are bool, so a changed order
    // would still compile.
    return { ! grid->checks.empty(), song, song && grid->beats.size() >= 2 };
}

const char* meterCaption (const Grid* grid)
{
    return grid != nullptr && grid->beatsPerBar == 3 ? "3/4" : "4/4";
}

} // namespace tc
