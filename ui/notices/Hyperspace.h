#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

namespace tc
{

/** The overlay shown while an analysis runs: star streaks flying outwards, faster as the
    progress grows, a pulsing ring, WARPING, the file name, a progress bar and the current
    step. The owner sets the fields and runs its 60 Hz timer only while an analysis runs.
    Message thread. */
class Hyperspace : public juce::Component, public juce::Timer
{
public:
    struct Star
    {
        float angle = 0;  // radians
        float depth = 0;  // distance from the centre as a fraction of the star radius
        float speed = 0;
        float tint = 0;
    };

    /** 260 stars from a generator seeded with 7: the same sky on every start. */
    Hyperspace();

    void paint (juce::Graphics&) override;
    /** One tick: the clock and every star move on, then a repaint. */
    void timerCallback() override;

    std::vector<Star> stars;
    double progress = 0.0;     // 0..1; more speeds the stars up but fills the bar no further
    juce::String stage;        // the current step, shown in upper case
    juce::String fileName;
    float time = 0.0f;         // seconds of animation

    static constexpr int starCount = 260;
    static constexpr int ticksPerSecond = 60;
};

} // namespace tc
