/*
 * Turns mouse, wheel and pinch input into a new visible range, a seek or a marker callback, and
 * keeps the two keys that shift the 1 in place. A track time becomes a pixel in two steps, first
 * through mapping to display seconds, then through xOf; displayAt and fromDisplay undo them in
 * reverse order. A press runs through mouseDown, mouseDrag and mouseUp, with dragIndex deciding
 * between moving a marker and panning or seeking. During a marker press the mapping is frozen and
 * the drag is worked out on a copy of the grid, while setData may replace the live one. Where a
 * press ends early, dragCancelled makes the rest of the gesture do nothing.
 */
#include "ui/warp/ZovoView.h"

#include "text/Translations.h"
#include "ui/common/KeyNames.h"
#include "ui/warp/ViewRules.h"
#include "ui/wave/WaveBands.h"
#include "writers/MarkerChoice.h"

#include <algorithm>
#include <cmath>

namespace tc
{
namespace
{
// Below this slack Live puts every beat between two markers where the grid has it.
constexpr double liveExactSlack = 0.0005;
// How far the mouse must move before a press pans, or a marker press drags.
constexpr int panThreshold = 3;
constexpr float dragThreshold = 2.0f;
// A dragged marker this close to its analysed place (px) goes exactly back there.
constexpr float snapBackPixels = 3.0f;
// Handles can be grabbed only near either end of the morph.
constexpr double grabBlend = 0.02;

bool usable (const Grid* grid)
{
    // A single beat has no spacing to measure, so a grid counts from two beats on.
    return grid != nullptr && grid->beats.size() >= 2;
}
} // namespace

ZovoView::ZovoView()
{
    earlierButton.onClick = [this] {
        if (onShiftOne)
            onShiftOne (-1);
    };
    laterButton.onClick = [this] {
        if (onShiftOne)
            onShiftOne (1);
    };
    // Like the window's row keys, they leave the keyboard with the window: a click in the
    // view would otherwise hand it to THE 1 EARLIER, and Return would then move the 1.
    for (auto* b : { &earlierButton, &laterButton })
    {
        b->setWantsKeyboardFocus (false);
        b->setMouseClickGrabsKeyboardFocus (false);
        // Added hidden: setData shows them once a grid with beats, other than speech, arrives.
        addChildComponent (*b);
    }
}

ZovoView::~ZovoView() = default;

float ZovoView::plotWidth() const
{
    // The 44 px are plotLeft on the left and as much again on the right; a narrower view gets a
    // plot of 0 px, not a negative one.
    return std::max ((float) getWidth() - 44.0f, 0.0f);
}

float ZovoView::xOf (double d) const
{
    // In a view 1044 px wide showing 0 to 30 s, display time 15 lands at 22 + 0.5 * 1000 = 522.
    // The range must not be empty, which setVisibleDisplayRange ensures by keeping it at least 1 s
    // wide.
    return (float) (plotLeft + (d - visibleStart) / (visibleEnd - visibleStart) * ((double) getWidth() - 44.0));
}

double ZovoView::displayAt (float x) const
{
    // The inverse of xOf, with the divisor held at 1 or more so that a very narrow view can't
    // divide by zero.
    return (x - plotLeft) * (visibleEnd - visibleStart) / std::max ((double) getWidth() - 44.0, 1.0) + visibleStart;
}

void ZovoView::setData (const Grid* grid, const WaveBands* newBands, double duration, bool keepView)
{
    mapping.grid = grid;
    mapping.duration = duration;
    bands = newBands;
    layer.handedOver += 1.0;

    if (usable (grid))
    {
        const int n = (int) grid->beats.size();
        oneTime = grid->beats[(size_t) std::clamp (grid->one, 0, n - 1)];
        secondsPerBeat = 60.0 / std::max (grid->tempo, 1.0);
        const double t1 = grid->timeAtBeat (0.0);
        if (keepView && ! mapping.frozen)
        {
            // In a fully warped display a beat sits at the 1's time plus its distance from the 1
            // in even beats, so both parts of a moved 1 count. At 120 BPM, a 1 moved one beat on
            // to a beat 0.52 s later gives -0.5 + 0.52, so the range shifts by 0.02 s. At blend 0
            // nothing shifts.
            const double shift = mapping.blend * ((grid->one - lastOne) * (-60.0 / std::max (grid->tempo, 1.0))
                                                  + (t1 - lastOneTime));
            visibleStart += shift;
            visibleEnd += shift;
        }
        lastOneTime = t1;
        lastOne = grid->one;
    }

    // A new grid without keeping the view ends a press silently: the owner made it.
    if (! keepView && dragIndex >= 0)
    {
        dragIndex = -1;
        // The mouse button is still down, so the mouseDrag and mouseUp that follow need this flag
        // to keep them from panning or seeking.
        dragCancelled = true;
        mapping.frozen = false;
    }
    // The index belongs to the previous grid's beats; the next mouse move looks the handle up
    // again.
    if (hoverIndex != -1)
    {
        hoverIndex = -1;
        setMouseCursor (juce::MouseCursor::NormalCursor);
    }

    const bool buttons = usable (grid) && grid->kind != Grid::speech;
    earlierButton.setVisible (buttons);
    laterButton.setVisible (buttons);
    placeOneKeys();
    updateLiveExact();
    repaint();
}

void ZovoView::updateLiveExact()
{
    const auto* grid = mapping.grid;
    liveExact = markerSpacing == MarkerSpacing::everyBeat || ! usable (grid)
             || markerSlack (*grid, markerBeats (*grid, markerSpacing, mapping.duration), mapping.duration) < liveExactSlack;
}

void ZovoView::setVisibleDisplayRange (double start, double end)
{
    // For a track from 0 to 200 on display, a request 300 wide is cut to 208; lowest and highest
    // are then both -4, and the range becomes -4 to 204. Taking the maximum for highest keeps the
    // bounds of the later clamp in order.
    const double d0 = mapping.toDisplay (0.0), dn = mapping.toDisplay (mapping.duration);
    const double top = std::max (dn, 1.0);
    const double width = std::clamp (end - start, 1.0, top + 8.0);
    const double lowest = d0 - 4.0;
    const double highest = std::max (top + 4.0 - width, lowest);
    // A NaN compares false with both bounds and would slip through a clamp, so it is caught here
    // and the old range stays.
    if (! std::isfinite (start) || ! std::isfinite (width) || ! std::isfinite (lowest))
        return;
    visibleStart = std::clamp (start, lowest, highest);
    visibleEnd = visibleStart + width;
    placeOneKeys();
    repaint();
}

void ZovoView::showWhole()
{
    setVisibleDisplayRange (mapping.toDisplay (0.0) - 0.5, mapping.toDisplay (mapping.duration) + 0.5);
}

bool ZovoView::zoomAbout (double a, double k)
{
    // Both ends move towards or away from a by the same factor, so a keeps its place on screen:
    // about 10 in 0 to 30, a factor of 0.5 gives 5 to 20, with 10 still a third of the way in.
    const double start = a - (a - visibleStart) * k, end = a + (visibleEnd - a) * k;
    // Refused whole, since widening the result to 1 s would slide the anchor. The negated test
    // turns away a NaN width too.
    if (! (end - start >= 1.0))
        return false;
    setVisibleDisplayRange (start, end);
    return true;
}

void ZovoView::zoomBy (double factor)
{
    const double p = mapping.toDisplay (playhead);
    zoomAbout (p > visibleStart && p < visibleEnd ? p : (visibleStart + visibleEnd) / 2.0, factor);
}

void ZovoView::panBy (double delta)
{
    // A delta of 1 moves by half the visible range, and a positive one goes earlier: with 30 s in
    // view, 0.2 moves 3 s back.
    const double shift = 0.5 * (visibleEnd - visibleStart) * delta;
    setVisibleDisplayRange (visibleStart - shift, visibleEnd - shift);
}

double ZovoView::beatPixels() const
{
    const auto* grid = mapping.grid;
    if (! usable (grid))
        return 0.0;
    return xOf (mapping.toDisplay (grid->timeAtBeat (1.0))) - xOf (mapping.toDisplay (grid->timeAtBeat (0.0)));
}

namespace
{
// A key that stepped down out of the handle strip hides no tag.
std::optional<juce::Range<float>> spanOf (const juce::Component& c, float stripBottom)
{
    if (! c.isVisible() || (float) c.getY() >= stripBottom)
        return std::nullopt;
    return juce::Range<float> ((float) c.getX(), (float) c.getRight());
}
} // namespace

std::optional<juce::Range<float>> ZovoView::earlierSpan() const
{
    return spanOf (earlierButton, view::rowsFor ((float) getHeight()).stripBottom);
}

std::optional<juce::Range<float>> ZovoView::laterSpan() const
{
    return spanOf (laterButton, view::rowsFor ((float) getHeight()).stripBottom);
}

void ZovoView::placeOneKeys()
{
    // Stays empty without a waveform, with the 1 off the plot, or with the 1 more than half a
    // second outside the track.
    std::optional<float> oneTag;
    if (const auto* grid = mapping.grid; usable (grid) && bands != nullptr && ! bands->lowPeaks.empty())
    {
        const double t = grid->timeAtBeat (0.0);
        const float x = xOf (mapping.toDisplay (t));
        if (t >= -0.5 && t <= mapping.duration + 0.5 && x >= plotLeft && x <= plotLeft + plotWidth())
            oneTag = x;
    }
    const auto keys = view::oneKeys (getWidth(), view::rowsFor ((float) getHeight()).stripBottom, oneTag);
    if (earlierButton.getBounds() != keys.earlier)
        earlierButton.setBounds (keys.earlier);
    if (laterButton.getBounds() != keys.later)
        laterButton.setBounds (keys.later);
}

int ZovoView::handleAt (juce::Point<float> p) const
{
    const auto* grid = mapping.grid;
    if (! usable (grid) || grid->kind == Grid::speech || ! onMarkerMoved || bands == nullptr || bands->lowPeaks.empty()
        || (mapping.blend > grabBlend && mapping.blend < 1.0 - grabBlend))
        return -1;

    const float right = plotLeft + plotWidth();
    const auto rows = view::rowsFor ((float) getHeight());
    // The grab area reaches 2 px past the plot on either side and 4 px below the strip.
    if (p.y < 18.0f || p.y > 18.0f + rows.strip + 4.0f || p.x < 20.0f || p.x > right + 2.0f)
        return -1;

    const double bp = beatPixels(), barPx = grid->meter() * bp;
    const double b = grid->beatAtTime (mapping.fromDisplay (displayAt (p.x)));
    // Casting a non-finite value to long long in the loop below would be undefined.
    if (! std::isfinite (b))
        return -1;

    // The added 0.001 lets a handle exactly at the limit pass the strict comparison below. At 15
    // px a beat the reach is 5 px; from 27 px a beat it stays at 9.
    double best = std::min (bp / 3.0, 9.0) + 0.001;
    int result = -1;
    const int n = (int) grid->beats.size();
    // Here k counts beats from the 1 and index counts from the start of the list. For b = 3.4 it
    // runs from 1 to 6, which with the 1 at index 2 means beats 3 to 8.
    for (auto k = (long long) std::floor (b) - 2; k <= (long long) std::ceil (b) + 2; ++k)
    {
        const long long index = grid->one + k;
        if (index < 0 || index >= n)
            continue;
        const bool barStart = grid->barAndBeat (k).second == 0;
        // Bar starts stay grabbable at a wider zoom than the beats between them: in 4/4 at 10 px a
        // beat, a bar is 40 px and passes, while the other beats fail.
        if (barStart ? ! (barPx > 28.0) : ! (bp > 14.0))
            continue;
        const float x = xOf (mapping.toDisplay (grid->beats[(size_t) index]));
        if (x < plotLeft || x > right)
            continue;
        if (barStart && view::tagUnderButton (x, earlierSpan(), laterSpan()))
            continue;
        if (std::abs (x - p.x) < best)
        {
            best = std::abs (x - p.x);
            result = (int) index;
        }
    }
    return result;
}

void ZovoView::hover (juce::Point<float> position)
{
    const int h = handleAt (position);
    if (h == hoverIndex)
        return;
    hoverIndex = h;
    setMouseCursor (h >= 0 ? juce::MouseCursor::LeftRightResizeCursor : juce::MouseCursor::NormalCursor);
    repaint();
}

void ZovoView::mouseMove (const juce::MouseEvent& e)
{
    hover (e.position);
}

void ZovoView::mouseExit (const juce::MouseEvent&)
{
    // A drag may leave the view, and its marker keeps the hover state and the resize cursor
    // meanwhile.
    if (dragIndex >= 0 || hoverIndex == -1)
        return;
    hoverIndex = -1;
    setMouseCursor (juce::MouseCursor::NormalCursor);
    repaint();
}

void ZovoView::mouseDown (const juce::MouseEvent& e)
{
    panStartTime = visibleStart;
    panning = false;
    dragCancelled = false;

    const int h = handleAt (e.position);
    if (h < 0)
        return;
    if (e.mods.isPopupMenu())
    {
        if (onMarkerMenu)
            onMarkerMenu (h);
        return;
    }

    const auto& grid = *mapping.grid;
    if (hoverIndex != h)
    {
        hoverIndex = h;
        setMouseCursor (juce::MouseCursor::LeftRightResizeCursor);
    }
    dragIndex = h;
    dragMoved = false;
    pressX = e.position.x;
    pressTime = dragTime = grid.beats[(size_t) h];
    // A marker that was not moved before snaps back to where the press found it.
    analysedTime = grid.moved (h) ? grid.analysedBeats[(size_t) h] : pressTime;

    // The beat lines hold still while the grid changes under the drag.
    mapping.frozen = true;
    mapping.frozenOneTime = grid.timeAtBeat (0.0);
    mapping.frozenSecondsPerBeat = 60.0 / std::max (grid.tempo, 1.0);
    // The drag converts through this copy, so changes it causes in the live grid don't feed back
    // into the next conversion. The mapping is copied after it is frozen, and then pointed at the
    // copied grid.
    dragGrid = grid;
    dragMapping = mapping;
    dragMapping.grid = &dragGrid;
    repaint();
}

void ZovoView::mouseDrag (const juce::MouseEvent& e)
{
    if (dragCancelled)
        return;

    const double pixel = (visibleEnd - visibleStart) / std::max ((double) getWidth() - 44.0, 1.0);
    if (dragIndex < 0)
    {
        const int dx = e.getDistanceFromDragStartX();
        // Once past the threshold, panning stays set, so returning to the press point neither
        // stops the pan nor turns the release into a seek.
        if (! panning && std::abs (dx) <= panThreshold)
            return;
        panning = true;
        const double width = visibleEnd - visibleStart;
        // Reckoned from the range at the press, not from the previous event, so rounding and stops
        // at the ends don't add up.
        const double start = panStartTime - dx * pixel;
        setVisibleDisplayRange (start, start + width);
        return;
    }

    const float dx = e.position.x - pressX;
    if (! dragMoved && std::abs (dx) <= dragThreshold)
        return;
    dragMoved = true;

    // In WARPED the beat line stays put: dragging right moves the marker earlier, so the
    // audio under it moves right.
    const double dp = dragMapping.toDisplay (pressTime);
    const double target = dragMapping.blend < 0.5 ? dp + dx * pixel : dp - dx * pixel;
    double t = dragMapping.fromDisplay (target);
    // The distance is measured in pixels, so the snap feels alike at different zooms: at 0.03
    // display seconds a pixel it reaches just under 0.09 s.
    if (std::abs (xOf (dragMapping.toDisplay (t)) - xOf (dragMapping.toDisplay (analysedTime))) < snapBackPixels)
        t = analysedTime;

    dragTime = t;
    // The handler may call setData or cancelPress, and either can reset dragIndex before the call
    // returns.
    const int index = dragIndex;
    if (onMarkerMoved)
        onMarkerMoved (index, t, Dragging, e.mods.isAltDown());

    // The handler may have refused the move, or handed over a shorter grid.
    const auto* live = mapping.grid;
    // mouseUp reports dragTime with the drop, so it takes the time the grid now holds and not the
    // one the mouse asked for.
    if (dragIndex >= 0 && live != nullptr && dragIndex < (int) live->beats.size())
        dragTime = live->beats[(size_t) dragIndex];
    repaint();
}

void ZovoView::mouseUp (const juce::MouseEvent& e)
{
    if (dragCancelled)
    {
        dragCancelled = false;
        hover (e.position);
        return;
    }

    if (dragIndex < 0)
    {
        // The inner maximum keeps the upper bound from falling below 0, which clamp requires.
        if (! panning && onSeek)
            onSeek (std::clamp (mapping.fromDisplay (displayAt (e.position.x)), 0.0, std::max (mapping.duration, 0.0)));
        return;
    }

    const int index = dragIndex;
    // Cleared before the callback, so that a setData made from it finds no press and an unfrozen
    // mapping, and can shift the view.
    dragIndex = -1;
    mapping.frozen = false;
    // A press that stayed within the threshold counts as a click and seeks to the marker's time at
    // the press.
    if (dragMoved)
    {
        if (onMarkerMoved)
            onMarkerMoved (index, dragTime, Dropped, e.mods.isAltDown());
    }
    else if (onSeek)
        onSeek (std::clamp (pressTime, 0.0, std::max (mapping.duration, 0.0)));
    hover (e.position);
    repaint();
}

bool ZovoView::cancelPress()
{
    if (dragIndex < 0)
        return false;
    const int index = dragIndex;
    dragIndex = -1;
    dragCancelled = true;
    mapping.frozen = false;
    if (onMarkerMoved)
        onMarkerMoved (index, pressTime, Cancelled, false);
    repaint();
    return true;
}

void ZovoView::mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel)
{
    // The stronger axis wins, and shift makes a vertical scroll pan. Zoom is exponential so
    // opposite scrolls cancel: a deltaY of 0.5 gives a factor of 0.549 and -0.5 gives 1.822, whose
    // product is 1.
    if (std::abs (wheel.deltaX) > std::abs (wheel.deltaY))
        panBy (wheel.deltaX);
    else if (e.mods.isShiftDown())
        panBy (wheel.deltaY);
    else
        zoomAbout (displayAt (e.position.x), std::exp (-1.2 * wheel.deltaY));
}

void ZovoView::mouseMagnify (const juce::MouseEvent& e, float scale)
{
    // Spreading the fingers gives a scale above 1 and so a factor below 1, which zooms in. The
    // floor of 0.1 limits one event to ten times wider.
    zoomAbout (displayAt (e.position.x), 1.0 / std::max ((double) scale, 0.1));
}

void ZovoView::resized()
{
    placeOneKeys();
}

juce::String ZovoView::getTooltip()
{
    if (hoverIndex < 0 || dragIndex >= 0)
        return {};
    return tr ("Drag to move this warp marker: it snaps onto the nearest hit (hold %1 to place it freely). Right-click to "
               "put it back, or to set the 1 here.",
               keys::placeFreely);
}

} // namespace tc
