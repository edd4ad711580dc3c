// Everything of the main window that is not a child: the background, the header, the
// empty screen, the bay and its panels, and the status line.
#include "ui/main/MainComponent.h"

#include "analysis/Analysis.h"
#include "space/Colours.h"
#include "space/Drawing.h"
#include "space/Fonts.h"
#include "text/Translations.h"
#include "ui/main/LaunchPanel.h"
#include "ui/main/TimerRepaints.h"
#include "ui/common/StatusLine.h"
#include "ui/main/WindowLayout.h"

#include <algorithm>
#include <cmath>

namespace tc
{
namespace
{
const juce::Colour light { 0xFFECE6DA };

// Draws everything that depends on the size alone, from back to front, so that paint can copy it
// as one image.
juce::Image renderBackground (int w, int h)
{
    // An image needs at least one pixel each way. The check in paint uses the same minimum, and
    // the two must agree.
    juce::Image image (juce::Image::ARGB, std::max (w, 1), std::max (h, 1), true);
    juce::Graphics g (image);
    const auto fw = (float) w, fh = (float) h;

    g.setGradientFill (juce::ColourGradient (juce::Colour (0xFF1D2024), 0.0f, 76.0f, juce::Colour (0xFF0A0B0D), 0.0f, fh,
                                             false));
    g.fillAll();

    // Seeded, so a resize draws the same lines and stars again.
    juce::Random random (2026);
    for (float y = 76.0f; y < fh; y += 2.0f)
    {
        g.setColour (juce::Colours::white.withAlpha (0.006f + 0.012f * random.nextFloat()));
        g.fillRect (0.0f, (float) (int) y, fw, 1.0f);
    }

    // Below 87 px of height the seams would have no length. Each is a dark line with a faint light
    // one to its right; at a width of 1200 they stand at 300, 600 and 900.
    if (h > 86)
        for (const int x : { (int) (0.25f * fw), (int) (0.5f * fw), (int) (0.75f * fw) })
        {
            g.setColour (juce::Colour (0xFF060708));
            g.fillRect (x, 86, 1, h - 86);
            g.setColour (juce::Colour (0x0DFFFFFF));
            g.fillRect (x + 1, 86, 1, h - 86);
        }

    {
        // The header plate: full width down to 60, then slanting in 44 px at each side to its
        // lower edge at 76.
        juce::Path plate;
        plate.startNewSubPath (0.0f, 0.0f);
        plate.lineTo (fw, 0.0f);
        plate.lineTo (fw, 60.0f);
        plate.lineTo (fw - 44.0f, 76.0f);
        plate.lineTo (44.0f, 76.0f);
        plate.lineTo (0.0f, 60.0f);
        plate.closeSubPath();

        // The clip ends with this block, so the edge stroked afterwards can reach beyond the
        // plate.
        juce::Graphics::ScopedSaveState saved (g);
        g.reduceClipRegion (plate);
        g.setGradientFill (juce::ColourGradient (juce::Colour (0xFF030406), 0.0f, 0.0f, juce::Colour (0xFF0B0C10), 0.0f,
                                                 76.0f, false));
        g.fillRect (0.0f, 0.0f, fw, 76.0f);

        // One star for every 260 square pixels of the 76 px strip, rounded down: a width of 1200
        // gives 350.
        const int stars = (int) (76.0f * fw / 260.0f);
        for (int i = 0; i < stars; ++i)
        {
            const float x = random.nextFloat() * fw, y = random.nextFloat() * 76.0f;
            // The cube makes large, bright stars rare: a draw of 0.5 becomes 0.125, a dot about
            // 0.68 px across with an alpha near 0.29.
            const float s = std::pow (random.nextFloat(), 3.0f), mix = 0.3f * random.nextFloat();
            g.setColour (juce::Colours::white.interpolatedWith (space::amber, mix).withAlpha (0.2f + 0.7f * s));
            const float d = 0.5f + 1.4f * s;
            g.fillEllipse (x - d / 2.0f, y - d / 2.0f, d, d);
        }

        // A circle 1320 px across, centred at 84% of the width. Its top is at 56, so only the
        // uppermost 20 px show above the plate's lower edge.
        const juce::Rectangle<float> planet (0.84f * fw - 660.0f, 56.0f, 1320.0f, 1320.0f);
        g.setColour (juce::Colour (0xFF0D0A07));
        g.fillEllipse (planet);
        const juce::uint32 glows[] = { 0x0BFF8C1A, 0x17FF8C1A, 0x22FF8C1A, 0x2EFF8C1A, 0x39FF8C1A, 0x45FF8C1A };
        for (int i = 0; i < 6; ++i)
        {
            g.setColour (juce::Colour (glows[i]));
            // Drawn from the outside in, expanded by 12 px down to 2, while the alpha rises, so
            // the glow is strongest at the rim.
            g.drawEllipse (planet.expanded ((float) (12 - 2 * i)), 2.5f);
        }
        g.setColour (juce::Colour (0xBFFFB347));
        g.drawEllipse (planet, 1.4f);
    }

    // Left open at the top and stroked twice: the 6 px metal lies over the 9 px dark line and
    // leaves 1.5 px of it on either side.
    juce::Path edge;
    edge.startNewSubPath (0.0f, 60.0f);
    edge.lineTo (44.0f, 76.0f);
    edge.lineTo (fw - 44.0f, 76.0f);
    edge.lineTo (fw, 60.0f);
    g.setColour (juce::Colour (0xFF070809));
    g.strokePath (edge, juce::PathStrokeType (9.0f));
    g.setGradientFill (juce::ColourGradient (juce::Colour (0xFF6A6E75), 0.0f, 72.0f, juce::Colour (0xFF23262A), 0.0f, 80.0f,
                                             false));
    g.strokePath (edge, juce::PathStrokeType (6.0f));

    for (float x = 70.0f; x < fw - 60.0f; x += 64.0f)
        space::drawScrew (g, { x, 76.0f }, 1.8f);
    return image;
}

// Two bars at each corner, 22 px long and 2 px thick, centred on a frame 16 px inside the screen.
// A screen at 20 that is 400 wide has them at 36 and 404. The colour is the caller's.
void fillBrackets (juce::Graphics& g, juce::Rectangle<float> screen)
{
    const float x0 = screen.getX() + 16.0f, y0 = screen.getY() + 16.0f;
    // Below 32 px the frame shrinks to nothing instead of turning inside out.
    const float x1 = x0 + std::max (screen.getWidth() - 32.0f, 0.0f), y1 = y0 + std::max (screen.getHeight() - 32.0f, 0.0f);
    for (const auto& r : { juce::Rectangle<float> (x0, y0 - 1, 22, 2), { x0 - 1, y0, 2, 22 }, { x1 - 22, y0 - 1, 22, 2 },
                           { x1 - 1, y0, 2, 22 }, { x0, y1 - 1, 22, 2 }, { x0 - 1, y1 - 22, 2, 22 },
                           { x1 - 22, y1 - 1, 22, 2 }, { x1 - 1, y1 - 22, 2, 22 } })
        g.fillRect (r);
}
} // namespace

void MainComponent::paint (juce::Graphics& g)
{
    // Rendered again only when the size changes; each other repaint, up to 30 a second, just
    // copies the image.
    if (backgroundCache.getWidth() != std::max (getWidth(), 1) || backgroundCache.getHeight() != std::max (getHeight(), 1))
        backgroundCache = renderBackground (getWidth(), getHeight());
    g.drawImageAt (backgroundCache, 0, 0);

    // The timer repaints a panel or the core at a time: what lies outside that is left alone.
    const auto clip = g.getClipBounds().toFloat();
    // The rails end where paintBay ends them, 30 px below the bay's top. These strips and the 7
    // and 9 px ones below must match what it draws, or a partial repaint leaves a rail missing.
    const float w = (float) getWidth(), railsBottom = bayArea.getY() + 30.0f;
    using Area = juce::Rectangle<float>;
    if (clip.intersects (headerArea))
        paintHeader (g);
    if (clip.intersects (screenArea))
        paintEmptyScreen (g);
    if (clip.intersects (bayArea) || clip.intersects (Area (0.0f, 0.0f, w, 7.0f))
        || clip.intersects (Area (0.0f, 0.0f, 9.0f, railsBottom)) || clip.intersects (Area (w - 9.0f, 0.0f, 9.0f, railsBottom)))
        paintBay (g);
    // After paintBay, whose panels would cover the rings, and before the drive's own contents,
    // which lie on top of them.
    if (clip.intersects (zovoDriveArea) || clip.intersects (playingRings (playButton.getBounds())))
        paintPlayingRings (g);
    if (clip.intersects (zovoDriveArea))
        paintZovoDrive (g);
    if (clip.intersects (flightDataArea))
        paintFlightData (g);
    if (clip.intersects (launchArea))
    {
        // The status line's box is derived from the launch area, so its text is painted with this
        // panel and a repaint of that area refreshes both.
        drawLaunch (g, launchArea, sendButton.getBounds(), getLiveState(), LiveSender::placement());
        drawStatus (g, { statusText, statusColour }, statusBox (launchArea));
    }
}

// Runs after the children, so the grain and the darkening lie over them as well.
void MainComponent::paintOverChildren (juce::Graphics& g)
{
    const auto bounds = getLocalBounds().toFloat();
    space::drawGrain (g, bounds, 0.7f);
    // Clear in the middle and about a third black at the corners. The radius reaches from the
    // centre to the top left corner, so all four corners end up equally dark.
    g.setGradientFill (juce::ColourGradient (juce::Colour (0x00000000), bounds.getCentreX(), bounds.getCentreY(),
                                             juce::Colour (0x58000000), 0.0f, 0.0f, true));
    g.fillRect (bounds);
}

void MainComponent::paintHeader (juce::Graphics& g)
{
    space::drawRing (g, { 46.0f, 38.0f }, 17.0f, 4.0f, 1.0f);
    g.setColour (space::colours::gold);
    g.fillEllipse (42.0f, 34.0f, 8.0f, 8.0f);
    space::drawGlowText (g, "TACTORA", { 74.0f, 14.0f, 260.0f, 46.0f }, 40.0f, space::colours::gold,
                         juce::Justification::centredLeft, 1.2f, true);
    g.setColour (space::colours::dim);
    g.setFont (space::brandFont (13.0f));
    g.drawText ("BY QUILLMOOR", juce::Rectangle<float> (276.0f, 30.0f, 220.0f, 20.0f), juce::Justification::centredLeft,
                false);

    // What is left for the file name once the fixed parts are taken off: 282 px at a width of
    // 1200, and none at 918 or less, where the name is left out.
    const float nameWidth = std::max ((float) getWidth() - 48.0f, 0.0f) - 870.0f;
    if (const auto* analysis = track.installed(); analysis != nullptr && nameWidth > 0.0f)
    {
        g.setColour (light);
        g.setFont (space::font (15.0f));
        g.drawText (analysis->file.getFileName(), juce::Rectangle<float> (464.0f, 28.0f, nameWidth, 24.0f),
                    juce::Justification::centredRight, true);
    }
}

void MainComponent::paintEmptyScreen (juce::Graphics& g)
{
    // With a track open the child views fill this area, and only the frame for a drag is drawn
    // here.
    if (track.isOpen())
    {
        if (dragHighlight)
        {
            g.setColour (juce::Colour (0xCCFFC65C));
            g.drawRoundedRectangle (screenArea.reduced (2.0f), 14.0f, 3.0f);
        }
        return;
    }

    space::drawScreen (g, screenArea);
    g.setColour (juce::Colour (dragHighlight ? 0xB2FFC65C : 0xB2FFB347));
    fillBrackets (g, screenArea);
    // During an analysis the overlay takes the core's place, so the screen and its brackets are
    // enough.
    if (hyperspace.isVisible())
        return;

    // The core and its two lines below it need 2 (r + 5) + 104 px.
    const auto core = emptyCore (screenArea);
    const auto c = core.centre;
    // The radius swings 5 px either way round its base, once in about 2.9 seconds of animTime.
    const float r = core.base + 5.0f * (float) std::sin (2.2 * animTime);
    juce::Graphics::ScopedSaveState saved (g);
    // Keeps the rings and the texts inside the screen when the window is too small for them.
    g.reduceClipRegion (screenArea.toNearestInt());
    // Six rings from r + 24 in to r + 4, the last argument rising from 0.04 to 0.24, so the glow
    // gathers towards the core.
    for (int i = 0; i < 6; ++i)
        space::drawRing (g, c, r + 24.0f - 4.0f * (float) i, 2.0f, 0.04f * (float) (i + 1));
    space::drawRing (g, c, r, 10.0f, 1.0f);
    g.setColour (juce::Colour (0xCCFFC65C));
    g.fillEllipse (c.x - 6.0f, c.y - 6.0f, 12.0f, 12.0f);

    // Both lines hang from r and so move with the pulse: with a base of 60, this box starts 81 to
    // 91 px below the centre. The area the timer repaints has to cover that movement.
    space::drawGlowText (g, tr ("DROP A TRACK OR ACAPELLA INTO THE ZOVO CORE"),
                         { screenArea.getX(), c.y + r + 26.0f, screenArea.getWidth(), 30.0f }, 22.0f, light,
                         juce::Justification::centred, 1.0f, false);
    g.setColour (space::colours::dim);
    g.setFont (space::font (14.0f));
    g.drawText (tr ("or click to open a file  -  a folder or several: BATCH  -  WAV  AIFF  FLAC  MP3"),
                juce::Rectangle<float> (screenArea.getX(), c.y + r + 58.0f, screenArea.getWidth(), 22.0f),
                juce::Justification::centred, false);
}

void MainComponent::paintBay (juce::Graphics& g)
{
    const float w = (float) getWidth(), J = bayArea.getY();

    space::drawMetal (g, { 0.0f, 0.0f, w, 7.0f }, 0.0f, 0.7f);
    space::drawMetal (g, { 0.0f, 0.0f, 9.0f, J + 30.0f }, 2.0f, 0.75f);
    space::drawMetal (g, { w - 9.0f, 0.0f, 9.0f, J + 30.0f }, 2.0f, 0.75f);
    for (float y = 90.0f; y < J; y += 70.0f)
    {
        space::drawScrew (g, { 4.5f, y }, 2.0f);
        space::drawScrew (g, { w - 4.5f, y }, 2.0f);
    }

    // The bay's plate has its upper corners cut off, 52 px across and 26 down; the panels are
    // drawn on it last.
    const float x = bayArea.getX(), R = bayArea.getRight(), B = bayArea.getBottom();
    juce::Path plate;
    plate.startNewSubPath (x, B);
    plate.lineTo (x, J + 26.0f);
    plate.lineTo (x + 52.0f, J);
    plate.lineTo (R - 52.0f, J);
    plate.lineTo (R, J + 26.0f);
    plate.lineTo (R, B);
    plate.closeSubPath();
    g.setGradientFill (juce::ColourGradient (juce::Colour (0xFF2B2E33), 0.0f, J, juce::Colour (0xFF0D0E10), 0.0f, B, false));
    g.fillPath (plate);
    {
        juce::Graphics::ScopedSaveState saved (g);
        g.reduceClipRegion (plate);
        // Seeded afresh on each call and always drawn from the top. The bay is often repainted in
        // parts, and the lines of one part must meet those already on the screen.
        juce::Random random (99);
        for (float y = J; y < B; y += 2.0f)
        {
            g.setColour (juce::Colours::white.withAlpha (0.01f + 0.015f * random.nextFloat()));
            g.fillRect (x, (float) (int) y, R - x, 1.0f);
        }
    }
    g.setColour (juce::Colour (0x38FFFFFF));
    g.drawLine (x + 52.0f, J + 1.0f, R - 52.0f, J + 1.0f, 1.5f);
    g.setColour (juce::Colour (0x59FFB347));
    g.drawLine (x + 82.0f, J + 5.0f, R - 82.0f, J + 5.0f, 1.0f);
    for (float sx = x + 66.0f; sx < R - 62.0f; sx += 42.0f)
        space::drawScrew (g, { sx, J + 13.0f }, 2.4f);

    space::drawBay (g, flightDataArea, tr ("FLIGHT DATA"), space::amber);
    space::drawBay (g, zovoDriveArea, tr ("ZOVO DRIVE"), space::colours::green);
    space::drawBay (g, launchArea, tr ("LAUNCH"), space::colours::alert);
}

void MainComponent::paintMusicLabel (juce::Graphics& g)
{
    // The music slider's label matches the METRONOME switch's caption beside the other one.
    const auto text = tr ("MUSIC");
    // Each caption gets a font for the same width of 124, and the lower of the two is used, so a
    // long translation of one also sets the size of the other.
    const auto a = space::toggleFont (text, 124.0f), b = space::toggleFont (metronomeSwitch.getButtonText(), 124.0f);
    g.setFont (a.getHeight() <= b.getHeight() ? a : b);
    g.setColour (juce::Colour (0xE6ECE6DA));
    g.drawText (text, musicLabelArea, juce::Justification::centredLeft, false);
}

void MainComponent::paintPlayingRings (juce::Graphics& g)
{
    // Drawing nothing is what removes the rings: the timer asks for one more repaint of them after
    // playback stops.
    if (! player.transport.isPlaying())
        return;
    const auto c = playButton.getBounds().toFloat().getCentre();
    // Taking the absolute value gives a beat about every 1.05 seconds. The strength runs between
    // 0.042 and 0.07 and is multiplied by 1 to 6 from the outer ring to the inner, so the
    // innermost peaks at 0.42.
    const float a = 0.07f * (0.6f + 0.4f * (float) std::abs (std::sin (3.0 * animTime)));
    for (int i = 0; i < 6; ++i)
        space::drawRing (g, c, 62.0f - 3.0f * (float) i, 2.0f, a * (float) (i + 1));
}

} // namespace tc
