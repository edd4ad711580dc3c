/*
 * Paints a gear over the look-and-feel's key background. The shorter side sets every size, so the
 * gear stays round and centred in an oblong button.
 */
#include "space/GearButton.h"

#include "space/Colours.h"
#include "space/OneButton.h"

#include <cmath>

namespace tc::space
{

GearButton::GearButton (const juce::String& name)
    : juce::Button (name)
{
}

void GearButton::paintButton (juce::Graphics& g, bool highlighted, bool down)
{
    getLookAndFeel().drawButtonBackground (g, *this, amber, highlighted, down);
    g.setColour (detail::glyphColour (highlighted));
    const auto s = (float) juce::jmin (getWidth(), getHeight());
    const juce::Point<float> c ((float) getWidth() / 2.0f, (float) getHeight() / 2.0f);
    // Eight teeth, 45 degrees apart. With s = 40 each runs from radius 8 to 13.2, so its inner end
    // lies under the ring's stroke (7.3 to 10.3).
    for (int k = 0; k < 8; ++k)
    {
        const auto theta = juce::MathConstants<float>::pi / 4.0f * (float) k;
        const juce::Point<float> dir (std::cos (theta), std::sin (theta));
        g.drawLine ({ c + dir * (0.2f * s), c + dir * (0.33f * s) }, 0.1f * s);
    }
    const auto ring = 0.22f * s, hub = 0.08f * s;
    g.drawEllipse (c.x - ring, c.y - ring, 2.0f * ring, 2.0f * ring, 0.075f * s);
    g.drawEllipse (c.x - hub, c.y - hub, 2.0f * hub, 2.0f * hub, 0.05f * s);
}

} // namespace tc::space
