/*
 * Draws the animated overlay shown while a track is warped: streaking stars, a pulsing ring, the
 * file name, a progress bar and the current step. The constructor scatters the stars,
 * timerCallback moves them and asks for a repaint, and paint only reads that state, so extra
 * repaints don't speed the animation up. Progress drives both the bar and the stars' pace.
 */
#include "ui/notices/Hyperspace.h"

#include "space/Colours.h"
#include "space/Drawing.h"
#include "space/Fonts.h"
#include "text/Translations.h"

#include <algorithm>
#include <cmath>

namespace tc
{

Hyperspace::Hyperspace()
{
    // The fixed seed gives the same star field each time; reordering the draws below would change
    // it.
    juce::Random random (7);
    stars.reserve (starCount);
    for (int i = 0; i < starCount; ++i)
    {
        Star s;
        s.angle = juce::MathConstants<float>::twoPi * random.nextFloat();
        s.depth = random.nextFloat();
        s.speed = random.nextFloat() + 0.6f;
        s.tint = random.nextFloat();
        stars.push_back (s);
    }
    setInterceptsMouseClicks (true, true);
}

void Hyperspace::timerCallback()
{
    time += 1.0f / (float) ticksPerSecond;
    const auto p = (float) progress;
    for (auto& s : stars)
    {
        // Growth is proportional to depth, so stars speed up outwards; the added term moves even
        // one at depth 0. At speed 1, depth 0.5 becomes 0.5147 with progress 0 and 0.5477 with
        // progress 1.
        s.depth = s.depth * (1.0f + 2.2f * s.speed * (0.012f + 0.03f * p)) + 0.0015f * s.speed;
        // The star restarts near the centre, between 0.02 and 0.07 depending on its tint, and
        // keeps its angle and speed.
        if (s.depth > 1.25f)
            s.depth = 0.05f * s.tint + 0.02f;
    }
    repaint();
}

void Hyperspace::paint (juce::Graphics& g)
{
    const auto w = (float) getWidth(), h = (float) getHeight();
    // Everything below the ring reaches 176 px under the centre: on a short overlay (the
    // smallest window's is 268 px) the centre moves up so the bar and the step stay on it.
    const juce::Point<float> c (w / 2.0f, std::min (h / 2.0f, h - 188.0f));
    // With the centre in the middle the corners lie at depth 0.91, so a star has left the overlay
    // before it restarts beyond 1.25.
    const float R = 0.55f * std::hypot (w, h);
    const auto p = (float) progress;

    g.setColour (juce::Colour (0xEB060708));
    g.fillRoundedRectangle (0.0f, 0.0f, w, h, 14.0f);

    for (const auto& s : stars)
    {
        const juce::Point<float> dir (std::cos (s.angle), std::sin (s.angle));
        const float d2 = s.depth * (1.06f + 0.1f * p + 0.05f * s.speed);
        const auto rgb = s.tint < 0.5f ? 0xFFB347u : s.tint < 0.8f ? 0xFFFFFFu : 0xFFC65Cu;
        // Stars fade in with depth and are opaque from about 0.71.
        const auto alpha = (juce::uint32) juce::roundToInt (std::clamp (1.4f * s.depth, 0.0f, 1.0f) * 255.0f);
        g.setColour (juce::Colour ((alpha << 24) | rgb));
        g.drawLine ({ c + dir * (s.depth * R), c + dir * (d2 * R) }, 1.8f * s.depth + 0.6f);
    }

    // The radius swings between 50 and 58 px, once in about 1.26 s.
    space::drawRing (g, c, 54.0f + 4.0f * std::sin (5.0f * time), 8.0f, 0.95f);
    space::drawGlowText (g, tr ("WARPING"), { c.x - 200.0f, c.y + 72.0f, 400.0f, 40.0f }, 34.0f,
                         juce::Colour (0xFFECE6DA), juce::Justification::centred, 1.0f, false);

    g.setColour (space::colours::dim);
    g.setFont (space::font (15.0f));
    g.drawText (fileName, juce::Rectangle<float> (c.x - 300.0f, c.y + 112.0f, 600.0f, 22.0f),
                juce::Justification::centred, true);

    const juce::Rectangle<float> bar (c.x - 180.0f, c.y + 144.0f, 360.0f, 8.0f);
    g.setColour (juce::Colour (0xFF34383E));
    g.fillRoundedRectangle (bar, 4.0f);
    const auto filled = bar.withWidth (360.0f * std::clamp (p, 0.0f, 1.0f));
    if (filled.getWidth() > 0.0f)
    {
        // The gradient spans the whole bar, not the filled part, so colours stay in place as the
        // bar grows.
        g.setGradientFill (juce::ColourGradient (space::amber, bar.getX(), 0.0f, space::colours::gold, bar.getRight(),
                                                 0.0f, false));
        g.fillRoundedRectangle (filled, 4.0f);
    }

    g.setColour (space::colours::dim);
    g.setFont (space::font (13.0f));
    g.drawText (stage.toUpperCase(), juce::Rectangle<float> (c.x - 180.0f, c.y + 158.0f, 360.0f, 18.0f),
                juce::Justification::centred, false);
}

} // namespace tc
