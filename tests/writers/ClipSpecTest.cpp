#include "writers/ClipSpec.h"

#include <gtest/gtest.h>

namespace
{
tc::ClipSpec threeMarkers()
{
    tc::ClipSpec clip;
    clip.markerTimes = { 1.0, 2.0, 2.5 };
    clip.markerBeats = { 0.0, 2.0, 3.0 };
    clip.sampleRate = 100.0;
    clip.lengthInSamples = 400;   // 4 s
    return clip;
}
} // namespace

TEST (ClipBeatAt, ExtendsEndIntervalsAndInterpolatesBetween)
{
    const auto clip = threeMarkers();
    const struct
    {
        double t, beat;
    } cases[] = {
        { 0.0, -2.0 },   // before the first marker: first interval (2 beats/s) backwards
        { 1.0, 0.0 },    // at the first marker
        { 1.5, 1.0 },
        { 2.0, 2.0 },    // on an inner marker
        { 2.25, 2.5 },
        { 2.5, 3.0 },
        { 4.0, 6.0 },    // after the last: last interval (2 beats/s) onwards
    };
    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ (tc::clipBeatAt (clip, c.t), c.beat) << "t = " << c.t;

    EXPECT_DOUBLE_EQ (tc::clipStartBeat (clip), -2.0);
    EXPECT_DOUBLE_EQ (tc::clipEndBeat (clip), 6.0);
}

TEST (ClipBeatAt, DurationIsZeroWithoutARate)
{
    auto clip = threeMarkers();
    clip.sampleRate = 0.0;
    EXPECT_EQ (tc::clipDuration (clip), 0.0);
    EXPECT_DOUBLE_EQ (tc::clipEndBeat (clip), -2.0);
}
