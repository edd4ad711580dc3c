// The warp view's drawing. Painting only reads the view's state.
#include "ui/warp/ZovoView.h"

#include "space/Drawing.h"
#include "space/Fonts.h"
#include "text/Translations.h"
#include "ui/warp/ViewRules.h"
#include "ui/wave/WaveDrawing.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <string_view>

namespace tc
{
namespace
{
// A drawing loop over beats stops at this many, whatever the grid holds.
constexpr long long mostBeatsDrawn = 1'000'000;

// paintText, paintBeats and paintRedBars dereference mapping.grid unchecked, so their callers must
// pass this test first.
bool usable (const Grid* grid)
{
    return grid != nullptr && grid->beats.size() >= 2;
}

void paintFrame (juce::Graphics& g, float w, float h)
{
    space::drawScreen (g, { 0.0f, 0.0f, w, h });

    // Corner brackets: an L of two 22 x 2 bars in each corner.
    const float R = 16.0f + std::max (w - 32.0f, 0.0f), B = 16.0f + std::max (h - 32.0f, 0.0f);
    g.setColour (juce::Colour (0xB2FFB347));
    for (const auto& r : { juce::Rectangle<float> (16, 15, 22, 2), { 15, 16, 2, 22 }, { R - 22, 15, 22, 2 },
                           { R - 1, 16, 2, 22 }, { 16, B - 1, 22, 2 }, { 15, B - 22, 2, 22 }, { R - 22, B - 1, 22, 2 },
                           { R - 1, B - 22, 2, 22 } })
        g.fillRect (r);

    const float iw = std::max (w - 24.0f, 0.0f), ih = std::max (h - 24.0f, 0.0f);
    // A radial gradient, clear at the centre and darkest at the distance of the corner, which
    // shades the frame's edges.
    g.setGradientFill (juce::ColourGradient (juce::Colour (0x00000000), 12.0f + iw / 2.0f, 12.0f + ih / 2.0f,
                                             juce::Colour (0x90000000), 12.0f, 12.0f, true));
    g.fillRoundedRectangle (12.0f, 12.0f, iw, ih, 8.0f);

    g.setColour (juce::Colour (0x09FFB347));
    for (float y = 14.0f; y < h - 14.0f; y += 3.0f)
        g.fillRect (14.0f, y, w - 28.0f, 1.0f);
}

void paintPlayhead (juce::Graphics& g, float x, float bottom)
{
    // Both ends are the same red at zero alpha, so the glow fades out sideways without shifting in
    // hue; the stop at 0.5 puts its peak on x.
    juce::ColourGradient glow (juce::Colour (0x00FF3B30), x - 10.0f, 0.0f, juce::Colour (0x00FF3B30), x + 10.0f, 0.0f, false);
    glow.addColour (0.5, juce::Colour (0x52FF3B30));
    g.setGradientFill (glow);
    g.fillRect (x - 10.0f, 18.0f, 20.0f, bottom - 18.0f);
    g.setColour (juce::Colour (0xFFFF847D));
    g.fillRect (x - 0.75f, 18.0f, 1.5f, bottom - 18.0f);
    g.setColour (juce::Colour (0xFFFF3B30));
    juce::Path marks;
    marks.addTriangle (x - 6.0f, 18.0f, x + 6.0f, 18.0f, x, 25.0f);
    marks.addTriangle (x - 6.0f, bottom, x + 6.0f, bottom, x, bottom - 7.0f);
    g.fillPath (marks);
}
} // namespace

// Lists what the cached layer depends on, and paint redraws the layer when an entry differs.
// Anything new that paintLayer or its helpers read must be added here, or the old picture stays on
// screen. The playhead, liveExact and markerSpacing are absent because only paint and paintText
// use them, on top of the layer.
std::vector<double> ZovoView::layerKey (float scale) const
{
    // The grid is the player's copy, which edits change in place: its content counts.
    size_t h = 0;
    // Folds each block's bytes into the running hash; h feeds into its own next value, so the
    // order of the blocks counts as well as their content.
    const auto mix = [&h] (const void* data, size_t bytes) {
        h ^= std::hash<std::string_view> {}(std::string_view ((const char*) data, bytes)) + 0x9e3779b97f4a7c15ull + (h << 6)
           + (h >> 2);
    };
    if (const auto* grid = mapping.grid)
    {
        mix (grid->beats.data(), grid->beats.size() * sizeof (double));
        mix (grid->analysedBeats.data(), grid->analysedBeats.size() * sizeof (double));
        mix (grid->setOnes.data(), grid->setOnes.size() * sizeof (int));
        mix (grid->checks.data(), grid->checks.size() * sizeof (Grid::Check));
        // Copying the scalars into one double array gives a gapless block to hash.
        const double scalars[] = { (double) grid->kind, (double) grid->one, (double) grid->beatsPerBar, grid->tempo };
        mix (scalars, sizeof (scalars));
    }
    // The hash goes in as two 32-bit halves, because a double holds whole numbers exactly only up
    // to 2^53 and would drop low bits of a 64-bit value. The buttons' visibility counts because
    // paintBeats leaves out the tags beneath them.
    return { (double) getWidth(), (double) getHeight(), scale, visibleStart, visibleEnd, mapping.blend, mapping.duration,
             mapping.frozen ? 1.0 : 0.0, mapping.frozenOneTime, mapping.frozenSecondsPerBeat,
             (double) (std::uintptr_t) mapping.grid, (double) (std::uintptr_t) bands, layer.handedOver, (double) (h >> 32),
             (double) (h & 0xFFFFFFFFu), (double) hoverIndex, (double) dragIndex, dragMoved ? 1.0 : 0.0, analysedTime,
             oneTime, secondsPerBeat, earlierButton.isVisible() ? 1.0 : 0.0, laterButton.isVisible() ? 1.0 : 0.0,
             (double) wave::chosenStyle.load() };
}

// Draws the costly part from a cached image and only the texts and playhead afresh, so a moving
// playhead alone does not redraw the waveform. placeOneKeys runs first because the key reads the
// buttons' visibility and the layer reads their spans.
void ZovoView::paint (juce::Graphics& g)
{
    // The window's morph moves the range without telling the view.
    placeOneKeys();
    const float w = (float) getWidth(), h = (float) getHeight();
    // The layer gets one image pixel per physical pixel to stay sharp: an 800 x 300 view at 1.5
    // caches 1200 x 450. The floor of 1 keeps it from being coarser than the view.
    const float scale = std::max (g.getInternalContext().getPhysicalPixelScaleFactor(), 1.0f);
    auto key = layerKey (scale);
    const auto checkText = tr ("CHECK");
    // The CHECK text is compared on its own because the key holds numbers only; a change of
    // language thus redraws the tags.
    if (layer.image.isNull() || key != layer.key || checkText != layer.checkText)
    {
        layer.image = juce::Image (juce::Image::ARGB, std::max ((int) std::ceil (w * scale), 1),
                                   std::max ((int) std::ceil (h * scale), 1), true);
        // The transform lets paintLayer work in view coordinates whatever the image's resolution.
        juce::Graphics lg (layer.image);
        lg.addTransform (juce::AffineTransform::scale (scale));
        paintLayer (lg);
        layer.key = std::move (key);
        layer.checkText = checkText;
    }
    if (scale == 1.0f)
        g.drawImageAt (layer.image, 0, 0);
    else
        g.drawImage (layer.image, { 0.0f, 0.0f, w, h });

    // paintLayer stops on the same condition, so without a waveform only the frame shows.
    if (bands == nullptr || bands->lowPeaks.empty())
        return;
    const auto rows = view::rowsFor (h);
    if (usable (mapping.grid))
        paintText (g, rows.waveBottom());

    // The playhead is in track seconds and must pass through the mapping, or it would drift off
    // the waveform while the view is warped. It needs no usable grid, unlike the texts.
    const float x = xOf (mapping.toDisplay (playhead));
    if (x >= plotLeft && x <= plotLeft + plotWidth())
        paintPlayhead (g, x, rows.waveBottom());
}

// Paints from back to front: frame, check stretches, waveform, beats, the dragged marker's old
// place, red bars, then the CHECK tags. It runs only when the layer is rebuilt, so it must not
// read state that layerKey leaves out.
void ZovoView::paintLayer (juce::Graphics& g) const
{
    const float w = (float) getWidth(), h = (float) getHeight();
    const float plotRight = plotLeft + plotWidth();
    const auto rows = view::rowsFor (h);

    paintFrame (g, w, h);
    if (bands == nullptr || bands->lowPeaks.empty())
        return;

    const auto display = [this] (double t) { return mapping.toDisplay (t); };
    const auto* grid = mapping.grid;

    // The stretches the tracker wants checked, at least 2 px wide.
    if (grid != nullptr)
        for (const auto& check : grid->checks)
        {
            const auto [x1, x2] = view::checkSpan (xOf (display (check.from)), xOf (display (check.to)), plotLeft, plotRight, 2.0f);
            if (x1 >= plotRight || x2 <= plotLeft)
                continue;
            g.setColour (juce::Colour (0x1AFF8C1A));
            g.fillRect (x1, rows.waveTop, x2 - x1, rows.waveHeight);
            g.setColour (juce::Colour (0xBFFF8C1A));
            g.fillRect (x1, rows.waveBottom() - 3.0f, x2 - x1, 3.0f);
            g.setColour (juce::Colour (0x73FF8C1A));
            if (x1 > 23.0f && x1 < plotRight - 2.0f)
                g.fillRect (x1, rows.waveTop, 1.0f, rows.waveHeight);
            // A stretch that runs on past the plot has its x2 cut to plotRight, so this test
            // leaves out the line that would wrongly mark an end there.
            if (x2 > 23.0f && x2 < plotRight - 2.0f)
                g.fillRect (x2 - 1.0f, rows.waveTop, 1.0f, rows.waveHeight);
        }

    // The waveform: one column per whole pixel, each starting where the previous ended.
    {
        std::vector<WaveBands::Column> columns;
        const int end = (int) plotRight;
        columns.reserve ((size_t) std::max (end - (int) plotLeft, 0));
        // Each fromDisplay is a 48-step bisection, so handing one column's end on as the next
        // one's start halves the work as well as closing the gaps. The columns are read in track
        // time, which is what makes the waveform stretch with the warp.
        double from = mapping.fromDisplay (displayAt (plotLeft));
        for (int i = (int) plotLeft; i < end; ++i)
        {
            const double to = mapping.fromDisplay (displayAt ((float) (i + 1)));
            columns.push_back (bands->between (from, to));
            from = to;
        }
        const float centreY = rows.waveTop + rows.waveHeight / 2.0f;
        if (plotRight > plotLeft)
        {
            g.setColour (juce::Colour (0x14ECE6DA));
            g.fillRect (plotLeft, (float) (int) centreY, plotWidth(), 1.0f);
        }
        wave::draw (g, columns, plotLeft, centreY, 0.47f * rows.waveHeight, true, -1e9f);
    }

    if (usable (grid))
    {
        paintBeats (g, rows.stripBottom, rows.waveBottom());

        // Where the analysis had the marker being dragged.
        if (dragIndex >= 0 && dragMoved)
        {
            const float x = xOf (display (analysedTime));
            if (x >= plotLeft && x <= plotRight)
            {
                const float dashes[] = { 3.0f, 3.0f };
                g.setColour (juce::Colour (0x8CFFC65C));
                g.drawDashedLine ({ x, rows.stripBottom, x, rows.waveBottom() }, dashes, 2, 1.0f);
            }
        }
        // From 0.98 on the bars' alpha would be at most 4 of 255, so the work is skipped.
        if (mapping.blend < 0.98)
            paintRedBars (g, rows.waveTop, rows.waveBottom());
    }

    if (grid != nullptr)
    {
        // A tag near the right end stops at the plot instead of running over the frame.
        juce::Graphics::ScopedSaveState saved (g);
        g.reduceClipRegion (juce::Rectangle<float> (plotLeft, 0.0f, plotWidth(), h).getSmallestIntegerContainer());
        const auto font = space::font (11.0f);
        const auto text = tr ("CHECK");
        // A second pass over the checks puts the tags above the waveform and beat lines. It uses
        // the same checkSpan call as the first, so each tag lines up with its stretch.
        for (const auto& check : grid->checks)
        {
            const auto [x1, x2] = view::checkSpan (xOf (display (check.from)), xOf (display (check.to)), plotLeft, plotRight, 2.0f);
            // The tag starts 4 px right of x1, so from plotRight - 4 on the clip would leave
            // nothing of it.
            if (x1 >= plotRight - 4.0f || x2 <= plotLeft)
                continue;
            const juce::Rectangle<float> tag (x1 + 4.0f, rows.waveTop + 4.0f, space::textWidth (font, text) + 12.0f, 16.0f);
            g.setColour (juce::Colour (0xE6FF8C1A));
            g.fillRoundedRectangle (tag, 3.0f);
            g.setColour (juce::Colour (0xFF0B0D14));
            g.setFont (font);
            g.drawText (text, tag, juce::Justification::centred, false);
        }
    }
}

// Drawn on every paint, over the layer, because both texts follow the playhead. They share one
// row, one at each end. Needs a usable grid.
void ZovoView::paintText (juce::Graphics& g, float waveBottom) const
{
    const auto& grid = *mapping.grid;
    const float plotRight = plotLeft + plotWidth();
    const juce::Rectangle<float> row (plotLeft, waveBottom + 2.0f, plotWidth(), 16.0f);
    g.setFont (space::font (11.5f));

    if (mapping.blend > 0.5)
    {
        g.setColour (juce::Colour (0x8CFFB347));
        g.drawText (view::warpedText (liveExact, markerSpacing), row, juce::Justification::centredLeft, false);
    }
    else
    {
        // Measured at the playhead when it is in view, else at the middle of the view.
        const float px = xOf (mapping.toDisplay (playhead));
        // r is in beats from the 1, the unit driftMilliseconds expects with oneTime and
        // secondsPerBeat.
        const double r = px >= plotLeft && px <= plotRight
                             ? grid.beatAtTime (playhead)
                             : grid.beatAtTime (mapping.fromDisplay ((visibleStart + visibleEnd) / 2.0));
        g.setColour (juce::Colour (0xFFFF6D65));
        g.drawText (view::driftText (view::driftMilliseconds (grid, r, oneTime, secondsPerBeat)), row,
                    juce::Justification::centredLeft, false);
    }

    g.setColour (juce::Colour (0xD9FFB347));
    g.drawText (view::playheadText (grid, playhead), row, juce::Justification::centredRight, false);
}

// Walks the beats in view, counted from the 1, and draws a line for each, with a dot inside a bar
// or a numbered tag at a bar start. Colour ranks a moved marker above hover and drag, which then
// show in size or outline.
void ZovoView::paintBeats (juce::Graphics& g, float stripBottom, float waveBottom) const
{
    const auto& grid = *mapping.grid;
    const float plotRight = plotLeft + plotWidth();
    const double bp = beatPixels();
    const int meter = grid.meter();
    const double barPx = meter * bp;
    const int stride = view::barStride (barPx);
    const int n = (int) grid.beats.size();
    const auto earlier = earlierSpan();
    const auto later = laterSpan();

    // The visible range is in display time, so it goes back to track time before the grid can give
    // beats.
    const double b0 = grid.beatAtTime (mapping.fromDisplay (visibleStart));
    const double b1 = grid.beatAtTime (mapping.fromDisplay (visibleEnd));
    // Casting a non-finite value to an integer is undefined, so this must come before the floor
    // and ceil below.
    if (! std::isfinite (b0) || ! std::isfinite (b1))
        return;
    const auto first = (long long) std::floor (b0 - 1.0), last = (long long) std::ceil (b1 + 1.0);
    // Too wide a range is refused whole, not cut short, so a degenerate grid cannot stall the
    // message thread.
    if (last - first > mostBeatsDrawn)
        return;

    const auto numberFont = space::font (12.0f);
    for (long long k = first; k <= last; ++k)
    {
        const auto [bar, inBar] = grid.barAndBeat (k);
        // Beats inside a bar need 7 px each, and bar starts follow the stride. In 4/4 at 5 px a
        // beat, a bar is 20 px and the stride 4, so only bars 1, 5, 9 and so on are drawn.
        if (inBar != 0 ? bp < 7.0 : bar % stride != 0)
            continue;
        const double t = grid.timeAtBeat ((double) k);
        if (t < -0.5 || t > mapping.duration + 0.5)
            continue;
        const float x = xOf (mapping.toDisplay (t));
        if (x < plotLeft || x > plotRight)
            continue;

        const long long index = grid.one + k;
        // k can lie before the first or after the last listed beat, where the line is still drawn.
        // Such a beat has no marker, and inList keeps its index away from grid.moved and from
        // matching a hover or drag index.
        const bool inList = index >= 0 && index < n;
        const bool moved = inList && grid.moved ((int) index);
        const bool set = inList && index > grid.one
                      && std::find (grid.setOnes.begin(), grid.setOnes.end(), (int) index) != grid.setOnes.end();
        const bool hot = inList && (index == hoverIndex || index == dragIndex);

        if (inBar != 0)
        {
            g.setColour (juce::Colour (moved ? 0xB28FE07A : 0xCC62656A));
            g.drawLine (x, stripBottom + 2.0f, x, waveBottom, hot ? 1.6f : 1.0f);
            if (bp > 14.0)
            {
                const float radius = hot ? 4.0f : moved ? 3.2f : 2.5f;
                g.setColour (juce::Colour (moved ? 0xFF8FE07A : hot ? 0xFFFFC65C : 0x73FFC65C));
                g.fillEllipse (x - radius, stripBottom - 3.5f - radius, 2.0f * radius, 2.0f * radius);
            }
            continue;
        }

        const bool strong = bar == 0 || hot;
        g.setColour (juce::Colour (moved ? 0xBF8FE07A : bar == 0 ? 0x99FFB347 : 0x47FFB347));
        g.drawLine (x, stripBottom, x, waveBottom, strong ? 1.6f : 1.0f);
        // Only the tag and number give way to the button; the line is already drawn.
        if (view::tagUnderButton (x, earlier, later))
            continue;

        juce::Path tag;
        tag.addRoundedRectangle (x - 9.0f, 24.0f, 18.0f, 12.0f, 3.0f);
        // The point starts at y 35, 1 px inside the body that ends at 36, so no seam shows between
        // them.
        tag.addTriangle (x - 9.0f, 35.0f, x + 9.0f, 35.0f, x, 44.0f);
        g.setColour (juce::Colour (moved ? 0xFF8FE07A : strong ? 0xFFFFC65C : 0xBFFFC65C));
        g.fillPath (tag);
        if (hot || set)
        {
            g.setColour (juce::Colour (hot ? 0xE6ECE6DA : 0xFF8FE07A));
            g.strokePath (tag, juce::PathStrokeType (hot ? 1.2f : 1.6f, juce::PathStrokeType::mitered,
                                                     juce::PathStrokeType::butt));
        }

        // barPx * stride is the distance between numbered bars. Bars of 30 px have stride 1 and
        // get no number, while bars of 11 px have stride 4, so 44 px, and do.
        if (barPx * stride > 34.0)
        {
            auto label = juce::String (bar + 1);
            const int length = view::barLength (grid, k);
            // A bar that a set 1 makes shorter or longer shows its length: bar 5 with three beats
            // in 4/4 reads "5 3/4" once its beats are wider than about 21.3 px.
            if (length != meter && length * bp > 64.0)
                label << " " << length << "/4";
            g.setColour (juce::Colour (0xCCECE6DA));
            g.setFont (numberFont);
            g.drawText (label, juce::Rectangle<float> (x + 11.0f, 22.0f, 60.0f, 16.0f), juce::Justification::centredLeft, false);
        }
    }
}

// Draws where bars would fall at one fixed tempo through the 1, to show how far the grid strays
// from it.
void ZovoView::paintRedBars (juce::Graphics& g, float waveTop, float waveBottom) const
{
    const auto& grid = *mapping.grid;
    const float plotRight = plotLeft + plotWidth();
    const int meter = grid.meter();
    // Bars less than 6 px apart on screen would merge into a red block, so none are drawn.
    if (std::abs (xOf (mapping.toDisplay (oneTime + meter * secondsPerBeat)) - xOf (mapping.toDisplay (oneTime))) < 6.0f)
        return;

    // Turns the visible ends into fixed-tempo beats: with oneTime 1.0 and 0.5 s a beat, track time
    // 3.0 is beat 4.
    const double u0 = (mapping.fromDisplay (visibleStart) - oneTime) / secondsPerBeat;
    const double u1 = (mapping.fromDisplay (visibleEnd) - oneTime) / secondsPerBeat;
    // The literal has no alpha byte and would be invisible without withAlpha, which takes the byte
    // from redBarAlpha on a 0 to 255 scale.
    g.setColour (juce::Colour (0xFF6259).withAlpha (view::redBarAlpha (mapping.blend)));
    const float dashes[] = { 6.0f, 4.0f };
    for (const auto m : view::redBarBeats (grid, u0, u1))
    {
        // The bar's place is worked out in track time and then mapped like the rest, so red bars
        // are evenly spaced at blend 0.
        const float x = xOf (mapping.toDisplay (oneTime + (double) m * secondsPerBeat));
        // redBarBeats reaches a little past the visible range, so bars outside the plot are
        // dropped here.
        if (x >= plotLeft && x <= plotRight)
            g.drawDashedLine ({ x, waveTop, x, waveBottom }, dashes, 2, 1.6f);
    }
}

} // namespace tc
