/*
 * Places clips on a set's timeline and works out the time signature changes, the end of the set
 * and the loop. layOutArrangement settles the meter first, lets oneAfterAnother or stacked fill
 * the layout, and then takes the loop from the first clip. Odd bars shape the result only where
 * countsOddBars agrees; the walks over them expect ascending positions. Events must also be added
 * in ascending order, because addMeterEvent compares only with the end of the list.
 */
#include "writers/ArrangementLayout.h"

#include <algorithm>
#include <cmath>

namespace tc
{
namespace
{
constexpr double eps = 1e-9;

int ownMeter (const ClipSpec& clip)
{
    return clip.beatsPerBar == 3 ? 3 : 4;
}

/** Whole bars of m beats covering x beats, with a little tolerance so that exactly one
    bar stays one bar. */
double wholeBars (double x, int m)
{
    // Without eps, 4.0000000001 beats in 4/4 would take two bars; 4.1 beats do take two.
    return std::ceil (std::max (x, 0.0) / m - eps);
}

double leadIn (const ClipSpec& clip)
{
    const double lead = std::max (-clipStartBeat (clip), 0.0);
    // A tiny lead would otherwise cost a whole bar in front of the clip.
    if (clip.warped && clip.startOnTheOne && lead < 0.05)
        return 0.0;
    return lead;
}

void oneAfterAnother (const std::vector<ClipSpec>& clips, int gapBars, int meterRequest, ArrangementLayout& layout)
{
    double cursor = 0.0;
    double end = 0.0;
    for (const auto& clip : clips)
    {
        const int m = meterRequest != 0 ? layout.meter : ownMeter (clip);
        addMeterEvent (layout.events, cursor, m);

        const double e = clip.loopLength > 0.0 ? clip.loopLength : clipEndBeat (clip);
        // Rounding the lead-in up keeps the 1 on a bar line: with cursor 16, m = 4 and a lead of 3
        // beats, the 1 lands on 20.
        const double p = cursor + m * wholeBars (leadIn (clip), m);
        layout.onePositions.push_back (p);

        double length = 0.0;
        if (countsOddBars (clip, m))
        {
            const auto& last = clip.oddBars.back();
            // The length reaches at least to the end of the last odd bar, so the change back to m
            // never falls after the clip's end.
            length = barLineAtOrAfter (clip, std::max (e, last.first + last.second), m);
            addOddBarEvents (layout.events, clip.oddBars, m, p);
        }
        else
        {
            length = m * wholeBars (e, m);
        }

        end = p + length;
        // The gap is counted in this clip's meter and stays out of end, so no gap trails the set.
        cursor = end + (double) gapBars * m;
    }

    if (layout.events.empty())
        layout.events.emplace_back (0.0, layout.meter);
    layout.setEnd = clips.empty() ? 0.0 : end;
}

void stacked (const std::vector<ClipSpec>& clips, ArrangementLayout& layout)
{
    const int m = layout.meter;
    layout.events.emplace_back (0.0, m);

    double bars = 0.0;
    for (const auto& clip : clips)
        bars = std::max (bars, wholeBars (leadIn (clip), m));
    // The longest lead-in decides for all clips: leads of 3 and 6 beats in 4/4 need one and two
    // bars, so the shared 1 is at beat 8.
    const double p = bars * m;
    layout.onePositions.assign (clips.size(), p);

    bool found = false;
    double rawEnd = 0.0;
    for (const auto& clip : clips)
    {
        // Looped clips do not set the end; if no other clip does, the set runs 16 bars from the 1.
        if (clip.loopLength > 0.0)
            continue;
        const double end = p + clipEndBeat (clip);
        if (end > 0.0 && (! found || end > rawEnd))
        {
            rawEnd = end;
            found = true;
        }
    }
    if (! found)
        rawEnd = p + 16.0 * m;

    // Stacked clips share one row of time signatures, so only the first clip's odd bars go into
    // it.
    if (! clips.empty() && countsOddBars (clips.front(), m))
    {
        layout.setEnd = p + barLineAtOrAfter (clips.front(), rawEnd - p, m);
        addOddBarEvents (layout.events, clips.front().oddBars, m, p);
    }
    else
    {
        layout.setEnd = m * std::ceil (rawEnd / m);
    }
}
} // namespace

bool countsOddBars (const ClipSpec& clip, int meter)
{
    return clip.warped && clip.loopLength <= 0.0 && ! clip.oddBars.empty() && meter == ownMeter (clip);
}

double barLineAtOrAfter (const ClipSpec& clip, double x, int m)
{
    if (! countsOddBars (clip, m))
        return m * wholeBars (x, m);

    // r is the bar line that regular bars are counted from. With a 2-beat bar at beat 8 in 4/4, x
    // = 7 gives 8, x = 9 gives 10 and x = 11 gives 14.
    double r = 0.0;
    for (const auto& [s, k] : clip.oddBars)
    {
        if (x <= s + eps)
            break;
        r = s + k;
        if (x <= r + eps)
            return r;
    }
    return r + m * wholeBars (x - r, m);
}

double beatsOfBars (const ClipSpec& clip, int m, int)
{
    if (! countsOddBars (clip, m))
        return 8.0 * m;

    double counted = 0.0, p = 0.0;
    for (const auto& [s, k] : clip.oddBars)
    {
        // The same 2-beat bar at beat 8 follows two regular bars, so three bars are counted by
        // beat 10. Five more of 4 beats make 30 instead of 32.
        const double regular = std::round ((s - p) / m);
        if (counted + regular >= 8.0)
            return p + (8.0 - counted) * m;
        counted += regular + 1.0;
        p = s + k;
        if (counted >= 8.0)
            return p;
    }
    return p + (8.0 - counted) * m;
}

void addMeterEvent (MeterEvents& events, double position, int numerator)
{
    if (events.empty())
    {
        events.emplace_back (position, numerator);
        return;
    }
    if (std::abs (events.back().first - position) < 1e-9)
    {
        events.back().second = numerator;
        // Replacing can make the event redundant: adding (8, 4) to (0, 4), (8, 2) leaves just (0,
        // 4).
        if (events.size() >= 2 && events[events.size() - 2].second == numerator)
            events.pop_back();
        return;
    }
    if (events.back().second != numerator)
        events.emplace_back (position, numerator);
}

void addOddBarEvents (MeterEvents& events, const std::vector<std::pair<double, int>>& oddBars, int meter, double offset)
{
    for (const auto& [s, k] : oddBars)
    {
        addMeterEvent (events, offset + s, k);
        // For odd bars that touch, the next one overwrites this change back: (8, 2) and (10, 2) in
        // 4/4 end up as changes at 8 and 12 only.
        addMeterEvent (events, offset + s + k, meter);
    }
}

ArrangementLayout layOutArrangement (const std::vector<ClipSpec>& clips, int gapBars, int meterRequest)
{
    ArrangementLayout layout;
    if (meterRequest == 3)
        layout.meter = 3;
    else if (meterRequest == 0)
        layout.meter = clips.empty() ? 4 : ownMeter (clips.front());
    else
        layout.meter = 4;

    if (gapBars >= 0)
        oneAfterAnother (clips, gapBars, meterRequest, layout);
    else
        stacked (clips, layout);

    layout.loopStart = clips.empty() ? 0.0 : layout.onePositions.front();
    layout.loopLength = clips.empty() ? 8.0 * layout.meter : beatsOfBars (clips.front(), layout.meter);
    return layout;
}

} // namespace tc
