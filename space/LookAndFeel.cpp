/*
 * Draws buttons, toggles, sliders, alerts and tooltips, and hands JUCE the fonts and colours for
 * them. The constructor sets default colours, and several draw methods look them up on the
 * component, which may have its own. A button's "kind" property chooses the round, striped or
 * plain key; background and caption are separate calls that both read it, so their rules for dark
 * text and lit faces have to match. Tooltip bounds and drawing likewise share one font and wrap
 * width.
 */
#include "space/LookAndFeel.h"

#include "space/Colours.h"
#include "space/Drawing.h"
#include "space/Fonts.h"
#include "space/TooltipText.h"

#include <cmath>

namespace tc::space
{
namespace
{
const juce::Colour marker { 0xCC1D2024 };
const juce::Colour lightText { 0xFFECE6DA };

// A round button in layers: bezel, tick marks, coloured cap, highlight. The shorter side sets the
// radius, so it stays a circle in an oblong area.
void drawEngage (juce::Graphics& g, juce::Rectangle<float> area, juce::Colour c, bool on, bool enabled,
                 bool highlighted, bool down)
{
    const auto r = juce::jmin (area.getWidth(), area.getHeight()) / 2.0f;
    const auto cx = area.getCentreX(), cy = area.getCentreY();
    g.setGradientFill ({ juce::Colour (0xFF767D8C), cx, cy - r, juce::Colour (0xFF1A1D24), cx, cy + r, false });
    g.fillEllipse (cx - r, cy - r, 2.0f * r, 2.0f * r);

    g.setColour (juce::Colour (0xFF0B0D12));
    // One tick every 10 degrees, from 5 to 1.5 px inside the rim.
    for (int i = 0; i < 36; ++i)
    {
        const auto theta = juce::MathConstants<float>::twoPi * (float) i / 36.0f;
        const auto dx = std::cos (theta), dy = std::sin (theta);
        g.drawLine (cx + (r - 5.0f) * dx, cy + (r - 5.0f) * dy, cx + (r - 1.5f) * dx, cy + (r - 1.5f) * dy, 1.2f);
    }

    // The cap leaves 9 px for the bezel and grows by 1 px when pressed: a 60 px area gives 21, or
    // 22 when down. In an area under 18 px the radius turns negative, hence the checks before the
    // cap and highlight are filled.
    const auto cr = r - 9.0f + (down ? 1.0f : 0.0f);
    const auto cap = on ? colours::green : c;
    const auto alpha = enabled ? 1.0f : 0.4f;
    g.setGradientFill ({ detail::atAlpha (cap.brighter (0.5f), alpha), cx - 0.3f * cr, cy - 0.4f * cr,
                         detail::atAlpha (cap.darker (0.6f), alpha), cx, cy + cr, true });
    if (cr > 0.0f)
        g.fillEllipse (cx - cr, cy - cr, 2.0f * cr, 2.0f * cr);

    // The cast picks the 0 to 255 overload of withAlpha; a plain int would be ambiguous with the
    // float one. 0x59 is about 35 %, 0x33 20 %.
    g.setColour (juce::Colours::white.withAlpha ((juce::uint8) (highlighted ? 0x59 : 0x33)));
    if (cr > 0.0f)
        g.fillEllipse (cx - 0.55f * cr, cy - 0.75f * cr, 1.1f * cr, 0.6f * cr);
}

// Diagonal warning stripes for the border of a launch key. The coordinates take the area to start
// at (1, 1), as drawButtonBackground passes it.
void drawStripes (juce::Graphics& g, juce::Rectangle<float> area)
{
    const auto aw = area.getWidth(), ah = area.getHeight();
    // Restores the clip on return, so the key face drawn next isn't cut to the stripes' rounded
    // shape.
    juce::Graphics::ScopedSaveState saved (g);
    juce::Path clip;
    clip.addRoundedRectangle (area, 8.0f);
    g.reduceClipRegion (clip);
    g.setColour (juce::Colour (0xFF111216));
    g.fillRect (area);
    g.setColour (juce::Colour (0xE6FFC65C));
    // Each stripe leans right by the area's height, so the first starts that far to the left to
    // cover the top left corner. For a height of 40, s begins at -39 and that stripe's top edge at
    // 1. Stripes are 9 px wide with gaps of 9.
    for (auto s = 1.0f - ah; s < 1.0f + aw + ah; s += 18.0f)
    {
        juce::Path stripe;
        stripe.startNewSubPath (s, 1.0f + ah);
        stripe.lineTo (s + 9.0f, 1.0f + ah);
        stripe.lineTo (s + 9.0f + ah, 1.0f);
        stripe.lineTo (s + ah, 1.0f);
        stripe.closeSubPath();
        g.fillPath (stripe);
    }
}

// The metal plate with the key's face inset by 3 px. A lit face is filled with the button's
// colour; an unlit one is near black and shows the colour only in its outline.
void drawKeyFace (juce::Graphics& g, juce::Rectangle<float> plate, juce::Colour c, bool lit, bool enabled,
                  bool highlighted, bool down)
{
    drawMetal (g, plate, 6.0f, highlighted ? 1.15f : 1.0f);
    auto face = juce::Rectangle<float> (plate.getX() + 3.0f, plate.getY() + 3.0f, juce::jmax (plate.getWidth() - 6.0f, 0.0f),
                                        juce::jmax (plate.getHeight() - 6.0f, 0.0f));
    // Only the face moves when pressed, the plate stays. drawButtonText moves the caption by the
    // same 1 px.
    if (down)
        face.translate (0.0f, 1.0f);

    if (lit)
    {
        const auto alpha = enabled ? 1.0f : 0.35f;
        g.setGradientFill ({ detail::atAlpha (c.brighter (0.35f), alpha), face.getX(), face.getY(),
                             detail::atAlpha (c.darker (0.25f), alpha), face.getX(), face.getBottom(), false });
        g.fillRoundedRectangle (face, 4.0f);
        g.setColour (juce::Colours::white.withAlpha ((juce::uint8) (highlighted ? 0x47 : 0x29)));
        // A gloss over the upper part of the face: 9.6 px high on a face of 30. On very low faces
        // the height is held at 0.
        g.fillRoundedRectangle ({ face.getX() + 2.0f, face.getY() + 1.5f, juce::jmax (face.getWidth() - 4.0f, 0.0f),
                                  juce::jmax (0.42f * face.getHeight() - 3.0f, 0.0f) },
                                3.0f);
        return;
    }
    g.setGradientFill ({ juce::Colour (0xFF17191C), face.getX(), face.getY(), juce::Colour (0xFF0A0B0C), face.getX(),
                         face.getBottom(), false });
    g.fillRoundedRectangle (face, 4.0f);
    // The outline brightens under the mouse only on an enabled button.
    g.setColour (c.withAlpha ((juce::uint8) (enabled && highlighted ? 0x59 : 0x1F)));
    g.drawRoundedRectangle ({ face.getX() + 0.5f, face.getY() + 0.5f, juce::jmax (face.getWidth() - 1.0f, 0.0f),
                              juce::jmax (face.getHeight() - 1.0f, 0.0f) },
                            4.0f, 1.0f);
}
} // namespace

// A component without the property counts as "key". Any value other than "engage" and "launch" is
// drawn as a plain key too.
juce::String kindOf (juce::Component& c)
{
    const auto* kind = c.getProperties().getVarPointer ("kind");
    return kind != nullptr ? kind->toString() : juce::String ("key");
}

namespace detail
{
// `marker` is the default button colour set in the constructor and stands for "no colour of its
// own", which becomes amber. A button given exactly that colour is therefore amber as well.
juce::Colour keyColour (juce::Colour buttonColour)
{
    return buttonColour == marker ? amber : buttonColour;
}

// Dark text goes on bright faces: those switched on, and launch and engage keys in either state.
// Elsewhere the caption has the button's colour at about 75 %. When disabled, 0.3 replaces that
// alpha; the two aren't multiplied.
juce::Colour captionColour (juce::Colour c, bool on, const juce::String& kind, bool enabled)
{
    auto colour = (on || kind == "launch" || kind == "engage") ? juce::Colour (0xFF0B0D14)
                                                                 : c.withAlpha ((juce::uint8) 0xBF);
    return enabled ? colour : colour.withAlpha (0.3f);
}

// A launch key gives up more width because its face lies inside the stripes: of 100 px the caption
// may take 74, on other keys 86. A start height of 9 or less is kept as it is.
juce::Font captionFont (juce::Font start, const juce::String& text, float buttonWidth, const juce::String& kind)
{
    const auto margin = kind == "launch" ? 26.0f : 14.0f;
    return shrinkToFit (start, text, buttonWidth - margin, 9.0f, &font);
}

// The icon's square shrinks in low alerts: 40 px from a height of 100 up, 30 at 90, nothing at 60
// or less. Its right edge is at 64 at most, inside the 80 px column that drawAlertBox keeps free.
juce::Rectangle<float> alertIconArea (int alertHeight)
{
    const float size = juce::jlimit (0.0f, 40.0f, (float) alertHeight - 60.0f);
    return { 24.0f, 30.0f, size, size };
}
} // namespace detail

LookAndFeel::LookAndFeel()
{
    setColour (juce::ResizableWindow::backgroundColourId, juce::Colour (0xFF111316));
    // Must stay `marker`, or keyColour no longer recognises buttons without a colour of their own.
    setColour (juce::TextButton::buttonColourId, marker);
    setColour (juce::TextButton::textColourOffId, lightText);
    setColour (juce::TextButton::textColourOnId, juce::Colour (0xFF111316));
    setColour (juce::ToggleButton::textColourId, lightText);
    setColour (juce::Slider::thumbColourId, juce::Colour (0xFFFFC65C));
    setColour (juce::Slider::trackColourId, juce::Colour (0xFFFF8C1A));
    setColour (juce::Slider::backgroundColourId, juce::Colour (0xFF34383E));
    setColour (juce::AlertWindow::backgroundColourId, juce::Colour (0xFF1D2024));
    setColour (juce::AlertWindow::textColourId, lightText);
    setColour (juce::AlertWindow::outlineColourId, amber);
    setColour (juce::PopupMenu::backgroundColourId, juce::Colour (0xFF1D2024));
    setColour (juce::PopupMenu::textColourId, lightText);
    setColour (juce::PopupMenu::highlightedBackgroundColourId, juce::Colour (0x40FFB347));
    setColour (juce::ComboBox::backgroundColourId, juce::Colour (0xFF16181B));
    setColour (juce::ComboBox::outlineColourId, juce::Colour (0xFF4A4F55));
    setColour (juce::ComboBox::textColourId, lightText);
    setColour (juce::ComboBox::arrowColourId, amber);

    // JUCE's file browser, which OPEN shows (and the save choosers where the system has none).
    const juce::Colour field { 0xFF16181B }, edge { 0xFF4A4F55 };
    setColour (juce::ListBox::backgroundColourId, field);
    setColour (juce::ListBox::outlineColourId, edge);
    setColour (juce::DirectoryContentsDisplayComponent::highlightColourId, juce::Colour (0x40FFB347));
    setColour (juce::DirectoryContentsDisplayComponent::textColourId, lightText);
    setColour (juce::DirectoryContentsDisplayComponent::highlightedTextColourId, lightText);
    setColour (juce::FileBrowserComponent::currentPathBoxBackgroundColourId, field);
    setColour (juce::FileBrowserComponent::currentPathBoxTextColourId, lightText);
    setColour (juce::FileBrowserComponent::currentPathBoxArrowColourId, amber);
    setColour (juce::FileBrowserComponent::filenameBoxBackgroundColourId, field);
    setColour (juce::FileBrowserComponent::filenameBoxTextColourId, lightText);
    setColour (juce::TextEditor::backgroundColourId, field);
    setColour (juce::TextEditor::textColourId, lightText);
    setColour (juce::TextEditor::outlineColourId, edge);
    setColour (juce::TextEditor::focusedOutlineColourId, amber);
    setColour (juce::ScrollBar::thumbColourId, juce::Colour (0x80FFB347));
}

LookAndFeel::~LookAndFeel() = default;

// The requested font's name and style are ignored, so fonts that JUCE resolves through this look
// get the current language's face. Fonts made from a typeface, as font() makes them, already carry
// theirs.
juce::Typeface::Ptr LookAndFeel::getTypefaceForFont (const juce::Font&)
{
    return uiTypeface();
}

// The colour passed in isn't used: it is looked up on the button, as drawButtonText does, so cap
// and caption agree. The amber that GearButton passes has no effect for the same reason.
void LookAndFeel::drawButtonBackground (juce::Graphics& g, juce::Button& button, const juce::Colour&, bool highlighted,
                                        bool down)
{
    // Leaves 1 px free on each side; the size is held at 0 for buttons smaller than that.
    const auto aw = juce::jmax ((float) button.getWidth() - 2.0f, 0.0f);
    const auto ah = juce::jmax ((float) button.getHeight() - 2.0f, 0.0f);
    const juce::Rectangle<float> area (1.0f, 1.0f, aw, ah);
    const auto c = detail::keyColour (button.findColour (juce::TextButton::buttonColourId));
    const auto on = button.getToggleState();
    const auto enabled = button.isEnabled();
    const auto kind = kindOf (button);

    if (kind == "engage")
    {
        drawEngage (g, area, c, on, enabled, highlighted, down);
        return;
    }
    auto plate = area;
    if (kind == "launch")
    {
        drawStripes (g, area);
        // Leaves 6 px of stripes on every side: in a button 102 px wide the stripes span 1 to 101
        // and the plate 7 to 95.
        plate = { 7.0f, 7.0f, juce::jmax (aw - 12.0f, 0.0f), juce::jmax (ah - 12.0f, 0.0f) };
    }
    drawKeyFace (g, plate, c, on || kind == "launch", enabled, highlighted, down);
}

juce::Font LookAndFeel::getTextButtonFont (juce::TextButton&, int buttonHeight)
{
    // Grows with the button up to 17: a height of 30 gives 12.6, and from 41 on the cap holds.
    return font (juce::jmin (0.42f * (float) buttonHeight, 17.0f));
}

void LookAndFeel::drawButtonText (juce::Graphics& g, juce::TextButton& button, bool, bool down)
{
    const auto kind = kindOf (button);
    const auto w = (float) button.getWidth(), h = (float) button.getHeight();
    // The round button starts from 17 whatever its height; only its width can shrink the caption.
    const auto start = kind == "engage" ? font (17.0f) : getTextButtonFont (button, button.getHeight());
    const auto text = button.getButtonText();
    g.setFont (detail::captionFont (start, text, w, kind));
    g.setColour (detail::captionColour (detail::keyColour (button.findColour (juce::TextButton::buttonColourId)),
                                        button.getToggleState(), kind, button.isEnabled()));
    // No ellipsis is asked for, since captionFont has already fitted the text. The box is 12 px
    // narrower than the button, the fit at least 14, which leaves a little room.
    g.drawText (text, juce::Rectangle<float> (6.0f, down ? 1.0f : 0.0f, juce::jmax (w - 12.0f, 0.0f), juce::jmax (h, 0.0f)),
                juce::Justification::centred, false);
}

// From left to right: the switch in the first 40 px, the lamp from 42 to 52, the caption from 58.
// In a button narrower than 40 px the switch is centred in its width.
void LookAndFeel::drawToggleButton (juce::Graphics& g, juce::ToggleButton& button, bool highlighted, bool)
{
    const auto w = (float) button.getWidth(), h = (float) button.getHeight();
    const auto s = juce::jmin (w, 40.0f);
    const auto cx = s / 2.0f, cy = h / 2.0f;
    const auto on = button.getToggleState();

    drawMetal (g, { cx - 13.0f, cy - 15.0f, 26.0f, 30.0f }, 4.0f, 0.9f);
    drawScrew (g, { cx, cy - 11.0f }, 2.0f);
    drawScrew (g, { cx, cy + 11.0f }, 2.0f);
    g.setColour (juce::Colour (0xFF2A2E37));
    g.fillEllipse (cx - 6.0f, cy - 6.0f, 12.0f, 12.0f);

    // The lever points up when on and down when off, pivoting at the plate's centre.
    const auto ty = on ? cy - 14.0f : cy + 14.0f;
    juce::Path lever;
    lever.startNewSubPath (cx - 2.5f, cy);
    lever.lineTo (cx - 1.5f, ty);
    lever.lineTo (cx + 1.5f, ty);
    lever.lineTo (cx + 2.5f, cy);
    lever.closeSubPath();
    g.setGradientFill ({ juce::Colour (0xFFE6E9EF), cx - 3.0f, 0.0f, juce::Colour (0xFF7D8494), cx + 3.0f, 0.0f, false });
    g.fillPath (lever);
    g.fillEllipse (cx - 4.0f, ty - 4.0f, 8.0f, 8.0f);

    const auto lx = s + 2.0f, ly = cy - 5.0f;
    if (on)
    {
        // The glow reaches 4 px beyond the lamp on all sides and has to be drawn first, so that
        // the lamp covers its middle.
        g.setColour (juce::Colour (0x4C8FE07A));
        g.fillEllipse (lx - 4.0f, ly - 4.0f, 18.0f, 18.0f);
        g.setColour (colours::green);
    }
    else
        g.setColour (juce::Colour (0xFF1D3A2C));
    g.fillEllipse (lx, ly, 10.0f, 10.0f);

    const auto text = button.getButtonText();
    // The caption's box is w - 58 wide; fitting to w - 60 leaves 2 px spare.
    g.setFont (toggleFont (text, w - 60.0f));
    // Disabled takes precedence: the mouse doesn't brighten a disabled caption.
    g.setColour (lightText.withAlpha (! button.isEnabled() ? 0.4f : highlighted ? 1.0f : 0.9f));
    g.drawText (text, juce::Rectangle<float> (58.0f, 0.0f, juce::jmax (w - 58.0f, 0.0f), h),
                juce::Justification::centredLeft, false);
}

juce::Font LookAndFeel::getPopupMenuFont()
{
    return font (15.0f);
}

juce::Font LookAndFeel::getComboBoxFont (juce::ComboBox&)
{
    return font (15.0f);
}

// `p` is the thumb's centre in pixels, not the slider's value. The thumb is painted last, over the
// track, the fill and the ticks.
void LookAndFeel::drawLinearSlider (juce::Graphics& g, int x, int y, int width, int height, float p, float, float,
                                    juce::Slider::SliderStyle, juce::Slider& slider)
{
    const auto fx = (float) x, fw = (float) width;
    const auto cy = (float) y + (float) height / 2.0f;

    const juce::Rectangle<float> track (fx, cy - 4.0f, fw, 8.0f);
    g.setColour (juce::Colour (0xFF05070B));
    g.fillRoundedRectangle (track, 4.0f);
    g.setColour (juce::Colour (0xFF3A404C));
    g.drawRoundedRectangle (track, 4.0f, 1.0f);

    g.setGradientFill ({ juce::Colour (0xCCFF8C1A), fx, cy, juce::Colour (0xFFFFC65C), p, cy, false });
    // The fill runs from the left end to the thumb and has no width when the thumb is at or before
    // that end.
    g.fillRoundedRectangle ({ juce::jmin (p, fx), cy - 2.0f, juce::jmax (p - fx, 0.0f), 4.0f }, 2.0f);

    g.setColour (juce::Colour (0x998F939A));
    // Eleven ticks split the width into tenths; those at both ends and the middle are twice as
    // tall.
    for (int i = 0; i <= 10; ++i)
    {
        const auto tx = fx + fw * (float) i / 10.0f;
        const auto major = i == 0 || i == 5 || i == 10;
        g.fillRect (juce::Rectangle<float> (tx, cy + 7.0f, 1.0f, major ? 6.0f : 3.0f));
    }

    drawMetal (g, { p - 9.0f, cy - 13.0f, 18.0f, 26.0f }, 4.0f, slider.isMouseOverOrDragging() ? 1.25f : 1.05f);
    g.setColour (juce::Colour (0xFF20242C));
    for (const auto gy : { cy - 5.0f, cy, cy + 5.0f })
        g.drawLine (p - 5.0f, gy, p + 5.0f, gy, 1.0f);
    g.setColour (juce::Colour (0xFFFF8C1A));
    g.fillRect (juce::Rectangle<float> (p - 1.0f, cy - 11.0f, 2.0f, 22.0f));
}

// JUCE insets the track by this radius. The thumb drawn above reaches 9 px to each side of `p`, so
// at either end it still fits inside the component.
int LookAndFeel::getSliderThumbRadius (juce::Slider&)
{
    return 14;
}

void LookAndFeel::drawAlertBox (juce::Graphics& g, juce::AlertWindow& alert, const juce::Rectangle<int>&,
                                juce::TextLayout& textLayout)
{
    const auto whole = alert.getLocalBounds().toFloat();
    g.setColour (alert.findColour (juce::AlertWindow::outlineColourId));
    // The stroke is centred on the alert's edge, so only its inner 1 px shows. The background then
    // fills from 1 px in, and the clip keeps later drawing off the outline.
    g.drawRoundedRectangle (whole, 4.0f, 2.0f);
    const auto bounds = alert.getLocalBounds().reduced (1);
    g.reduceClipRegion (bounds);
    g.setColour (alert.findColour (juce::AlertWindow::backgroundColourId));
    g.fillRoundedRectangle (bounds.toFloat(), 4.0f);

    // JUCE lays the text out 80 px narrower for an icon, and starts it 80 px in.
    int textLeft = bounds.getX();
    if (const auto type = alert.getAlertType(); type != juce::MessageBoxIconType::NoIcon)
    {
        textLeft += 80;
        const auto icon = detail::alertIconArea (alert.getHeight());
        // Warnings get a triangle in the alert colour; the other types share an amber circle and
        // differ only in the character, "i" for info and "?" for the rest.
        const bool warning = type == juce::MessageBoxIconType::WarningIcon;
        const auto colour = warning ? colours::alert : amber;
        juce::Path shape;
        if (warning)
            shape.addTriangle (icon.getCentreX(), icon.getY(), icon.getRight(), icon.getBottom(), icon.getX(), icon.getBottom());
        else
            shape.addEllipse (icon.reduced (1.0f));
        g.setColour (colour.withAlpha (0.18f));
        g.fillPath (shape);
        g.setColour (colour);
        g.strokePath (shape, juce::PathStrokeType (2.0f, juce::PathStrokeType::curved));
        const auto glyph = warning ? "!" : type == juce::MessageBoxIconType::InfoIcon ? "i" : "?";
        g.setFont (brandFont (0.6f * icon.getHeight()));
        // A triangle has its room at the bottom, so the "!" is centred in the lower three
        // quarters: 30 of 40 px.
        g.drawText (glyph, icon.withTrimmedTop (warning ? 0.25f * icon.getHeight() : 0.0f),
                    juce::Justification::centred, false);
    }

    g.setColour (alert.findColour (juce::AlertWindow::textColourId));
    // The text's top at 30 is also the icon's top in alertIconArea; change them together.
    textLayout.draw (g, juce::Rectangle<int> (textLeft, 30, bounds.getWidth(), bounds.getHeight() - getAlertWindowButtonHeight() - 20)
                            .toFloat());
}

void LookAndFeel::layoutFileBrowserComponent (juce::FileBrowserComponent& browser, juce::DirectoryContentsDisplayComponent* list,
                                              juce::FilePreviewComponent* preview, juce::ComboBox* currentPathBox,
                                              juce::TextEditor* filenameBox, juce::Button* goUpButton)
{
    // Has to come first: it sets the bounds that are trimmed below.
    LookAndFeel_V4::layoutFileBrowserComponent (browser, list, preview, currentPathBox, filenameBox, goUpButton);
    // The base layout leaves 50 px for the label before the file name box. A translation 64 px
    // wide needs 72 with its gap, so the box's left edge moves 22 px right while its right edge
    // stays.
    const int label = (int) std::ceil (textWidth (font (15.0f), TRANS ("file:"))) + 8;
    if (filenameBox != nullptr && label > 50)
        filenameBox->setBounds (filenameBox->getBounds().withTrimmedLeft (label - 50));
}

namespace
{
constexpr float tooltipWidth = 400.0f;

juce::Font tooltipFont()
{
    return juce::Font (13.0f, juce::Font::bold);
}
} // namespace

// Sizes the tip to its widest wrapped line plus 14 px, and to its lines plus 6 px.
juce::Rectangle<int> LookAndFeel::getTooltipBounds (const juce::String& tipText, juce::Point<int> screenPos,
                                                    juce::Rectangle<int> parentArea)
{
    const auto font = tooltipFont();
    const auto lines = tooltipLines (tipText, font, tooltipWidth);
    float widest = 0.0f;
    for (const auto& line : lines)
        widest = std::max (widest, font.getStringWidthFloat (line));
    const int w = (int) (widest + 14.0f), h = (int) ((float) lines.size() * font.getHeight() + 6.0f);
    // The tip opens towards the middle of the parent. In one 800 px wide, a 100 px tip for a
    // pointer at x = 700 spans 588 to 688, clear of the pointer; at x = 100 it starts at 124. The
    // last step pushes it back inside the parent if it still sticks out.
    return juce::Rectangle<int> (screenPos.x > parentArea.getCentreX() ? screenPos.x - (w + 12) : screenPos.x + 24,
                                 screenPos.y > parentArea.getCentreY() ? screenPos.y - (h + 6) : screenPos.y + 6, w, h)
        .constrainedWithin (parentArea);
}

void LookAndFeel::drawTooltip (juce::Graphics& g, const juce::String& text, int width, int height)
{
    const auto bounds = juce::Rectangle<int> (width, height).toFloat();
    g.setColour (findColour (juce::TooltipWindow::backgroundColourId));
    g.fillRoundedRectangle (bounds, 5.0f);
    g.setColour (findColour (juce::TooltipWindow::outlineColourId));
    g.drawRoundedRectangle (bounds.reduced (0.5f), 5.0f, 1.0f);

    const auto font = tooltipFont();
    // Wraps again with the font and width used for the bounds; with other values the lines might
    // not fit the window's size.
    const auto lines = tooltipLines (text, font, tooltipWidth);
    const float lineHeight = font.getHeight();
    // Centres the block of lines: three lines of 13 px in a height of 45 start at y = 3.
    float y = ((float) height - lineHeight * (float) lines.size()) / 2.0f;
    g.setColour (findColour (juce::TooltipWindow::textColourId));
    g.setFont (font);
    for (const auto& line : lines)
    {
        g.drawText (line, juce::Rectangle<float> (0.0f, y, (float) width, lineHeight), juce::Justification::centred, false);
        y += lineHeight;
    }
}

} // namespace tc::space
