/*
 * Renders buttons, toggles, sliders and alert boxes with the space look into images and checks
 * colours at chosen pixels, along with the look's fonts and colour rules. Components are painted
 * straight into a cleared image, so no window has to be on screen. In the tests the look is
 * declared before the components that use it and therefore outlives them. The language is global,
 * so tests that change it set it back to 0 at the end. The alert tests find the text and the icon
 * by comparing pictures that differ in one of them.
 */
#include "text/Translations.h"
#include "space/Fonts.h"
#include "space/GearButton.h"
#include "space/LookAndFeel.h"
#include "space/OneButton.h"
#include "support/GuiEnvironment.h"

#include <gtest/gtest.h>

namespace
{
using namespace tc::space;

juce::Image render (juce::Component& c)
{
    // The image starts out transparent, so what is read back later was drawn by the component. The
    // size must be above zero, which is why the test with a size of 0 does not render.
    juce::Image image (juce::Image::ARGB, c.getWidth(), c.getHeight(), true, juce::SoftwareImageType());
    juce::Graphics g (image);
    // The true ignores the component's own alpha level, so the picture shows the look's drawing at
    // full strength.
    c.paintEntireComponent (g, true);
    return image;
}

bool sameImage (const juce::Image& a, const juce::Image& b)
{
    // Compared first because getPixelAt gives a transparent colour outside an image, which could
    // make a smaller picture seem equal to a larger one.
    if (a.getBounds() != b.getBounds())
        return false;
    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
            if (a.getPixelAt (x, y) != b.getPixelAt (x, y))
                return false;
    return true;
}

// A text button wired to a look for the length of a test. The look must outlive it: the destructor
// detaches it while both still exist, since a JUCE look-and-feel must not be destroyed while
// components use it.
struct Key
{
    explicit Key (LookAndFeel& look, const char* kind = nullptr, int w = 150, int h = 48)
    {
        button.setLookAndFeel (&look);
        // Without a kind the property stays unset, and kindOf then answers "key".
        if (kind != nullptr)
            button.getProperties().set ("kind", kind);
        button.setBounds (0, 0, w, h);
    }
    ~Key() { button.setLookAndFeel (nullptr); }

    juce::TextButton button { "OPEN" };
};

// The first row from the top, in a column, whose pixel is brighter than the dark face.
int firstLitRow (const juce::Image& image, int x)
{
    for (int y = 0; y < image.getHeight(); ++y)
        if (image.getPixelAt (x, y).getBrightness() > 0.8f)
            return y;
    // No lit row. The pressing test adds 1 to the row of the unpressed key, so two dark pictures
    // compare -1 with 0 and fail instead of passing unnoticed.
    return -1;
}

TEST (SpaceLook, ColourSchemeAndFonts)
{
    tc::setCurrentLanguage (0);
    LookAndFeel look;
    EXPECT_EQ (look.findColour (juce::ResizableWindow::backgroundColourId), juce::Colour (0xFF111316));
    EXPECT_EQ (look.findColour (juce::TextButton::buttonColourId), juce::Colour (0xCC1D2024));
    EXPECT_EQ (look.findColour (juce::ComboBox::arrowColourId), juce::Colour (0xFFFFB347));
    EXPECT_EQ (look.findColour (juce::PopupMenu::highlightedBackgroundColourId), juce::Colour (0x40FFB347));

    Key key (look);
    // The font is 0.42 of the button's height, up to 17: 40 gives 16.8, while 41 would give 17.22
    // and is held at 17.
    const std::pair<int, float> heights[] = { { 20, 8.4f }, { 40, 16.8f }, { 41, 17.0f }, { 100, 17.0f } };
    for (const auto& [h, expected] : heights)
        EXPECT_NEAR (look.getTextButtonFont (key.button, h).getHeight(), expected, 1e-4f) << h;
    EXPECT_FLOAT_EQ (look.getPopupMenuFont().getHeight(), 15.0f);
    juce::Slider slider;
    EXPECT_EQ (look.getSliderThumbRadius (slider), 14);

    // The name asked for is ignored: a font called "Serif" still gets the interface face of the
    // current language.
    EXPECT_EQ (look.getTypefaceForFont (juce::Font ("Serif", 12.0f, 0)), uiTypeface());
    tc::setCurrentLanguage (3);
    EXPECT_EQ (look.getTypefaceForFont (juce::Font()), detail::systemFaces().japanese);
    tc::setCurrentLanguage (0);
}

TEST (SpaceLook, KindAndKeyColour)
{
    juce::Component c;
    EXPECT_EQ (kindOf (c), "key");
    c.getProperties().set ("kind", "launch");
    EXPECT_EQ (kindOf (c), "launch");

    // 0xCC1D2024 is the look's default button colour and counts as having no colour of its own, so
    // it turns into amber. Another colour, such as the red below, passes through unchanged.
    EXPECT_EQ (detail::keyColour (juce::Colour (0xCC1D2024)), juce::Colour (0xFFFFB347));
    EXPECT_EQ (detail::keyColour (juce::Colour (0xFFFF3B30)), juce::Colour (0xFFFF3B30));

    const juce::Colour amber (0xFFFFB347), dark (0xFF0B0D14);
    struct Case
    {
        bool on;
        const char* kind;
        bool enabled;
        juce::Colour expected;
    };
    // Captions are dark on a lit face, meaning a key that is on, or a launch or engage key in
    // either state, and amber at alpha 0xBF otherwise. Disabling sets the alpha to 0.3 and does
    // not multiply: the last case expects 0.3, not 0.3 of 0xBF.
    const Case cases[] = {
        { false, "key", true, amber.withAlpha ((juce::uint8) 0xBF) }, { true, "key", true, dark },
        { false, "launch", true, dark },                            { false, "engage", true, dark },
        { false, "dial", true, amber.withAlpha ((juce::uint8) 0xBF) }, { true, "key", false, dark.withAlpha (0.3f) },
        { false, "key", false, amber.withAlpha (0.3f) },
    };
    for (const auto& c2 : cases)
        EXPECT_EQ (detail::captionColour (amber, c2.on, c2.kind, c2.enabled), c2.expected) << c2.kind << c2.on << c2.enabled;
}

TEST (SpaceLook, KeysWithoutColourOfTheirOwnAreAmber)
{
    LookAndFeel look;
    for (const auto* kind : { "key", "engage", "launch" })
    {
        // Three ways to the same amber: no colour set, amber set outright, and the look's default
        // colour set explicitly. The keys are switched on so that their faces show the colour.
        Key plain (look, kind), amber (look, kind), marker (look, kind);
        amber.button.setColour (juce::TextButton::buttonColourId, juce::Colour (0xFFFFB347));
        marker.button.setColour (juce::TextButton::buttonColourId, juce::Colour (0xCC1D2024));
        for (auto* k : { &plain, &amber, &marker })
            k->button.setToggleState (true, juce::dontSendNotification);
        const auto expected = render (plain.button);
        EXPECT_TRUE (sameImage (expected, render (amber.button))) << kind;
        EXPECT_TRUE (sameImage (expected, render (marker.button))) << kind;
    }
}

TEST (SpaceLook, LitFacesAndCaps)
{
    LookAndFeel look;
    // A lit key face is bright, an unlit one dark.
    Key key (look);
    // The caption is removed so that the sampled pixel belongs to the face and not to a letter.
    key.button.setButtonText ({});
    const auto off = render (key.button);
    key.button.setToggleState (true, juce::dontSendNotification);
    const auto on = render (key.button);
    // The limits leave a wide gap, below 0.2 and above 0.6, so small changes of shading do not
    // break the test.
    EXPECT_LT (off.getPixelAt (75, 30).getBrightness(), 0.2f);
    EXPECT_GT (on.getPixelAt (75, 30).getBrightness(), 0.6f);

    // A launch key is lit whatever its toggle state.
    Key launch (look, "launch");
    const auto launchOff = render (launch.button);
    launch.button.setToggleState (true, juce::dontSendNotification);
    EXPECT_TRUE (sameImage (launchOff, render (launch.button)));
    EXPECT_GT (launchOff.getPixelAt (75, 32).getBrightness(), 0.6f);

    // An engage cap that is on is green, even on a red button.
    Key engage (look, "engage", 110, 110);
    engage.button.setButtonText ({});
    // Red is set so that the two states can be told apart: green when on, whatever the button's
    // colour, and the button's own red when off.
    engage.button.setColour (juce::TextButton::buttonColourId, juce::Colour (0xFFFF3B30));
    engage.button.setToggleState (true, juce::dontSendNotification);
    const auto cap = render (engage.button).getPixelAt (55, 70);
    EXPECT_GT (cap.getGreen(), cap.getRed());
    engage.button.setToggleState (false, juce::dontSendNotification);
    const auto red = render (engage.button).getPixelAt (55, 70);
    EXPECT_GT (red.getRed(), red.getGreen());
}

TEST (SpaceLook, PressingMovesTheFaceDown)
{
    LookAndFeel look;
    Key key (look);
    key.button.setButtonText ({});
    key.button.setToggleState (true, juce::dontSendNotification);
    const auto up = render (key.button);
    key.button.setState (juce::Button::buttonDown);
    const auto down = render (key.button);
    // The lit face starts exactly one pixel lower in the middle column while the key is held down.
    EXPECT_EQ (firstLitRow (down, 75), firstLitRow (up, 75) + 1);
    key.button.setState (juce::Button::buttonNormal);
}

TEST (SpaceLook, DisabledKeysFade)
{
    LookAndFeel look;
    juce::Component parent;
    Key key (look);
    key.button.setButtonText ({});
    key.button.setToggleState (true, juce::dontSendNotification);
    // The parent does not take ownership. The key stays a local object and is removed from the
    // parent at the end, while both are alive.
    parent.addAndMakeVisible (key.button);
    const auto enabled = render (key.button).getPixelAt (75, 30);
    parent.setEnabled (false); // a disabled parent disables its keys
    const auto disabled = render (key.button).getPixelAt (75, 30);
    EXPECT_LT (disabled.getBrightness(), enabled.getBrightness());
    parent.removeChildComponent (&key.button);
}

TEST (SpaceLook, ToggleLampAndNarrowSwitch)
{
    LookAndFeel look;
    for (const auto w : { 200, 30 })
    {
        juce::ToggleButton toggle ("METRONOME");
        toggle.setLookAndFeel (&look);
        toggle.setBounds (0, 0, w, 44);
        toggle.setToggleState (true, juce::dontSendNotification);
        // The switch sits in a square as wide as the toggle when that is under 40 px.
        const auto s = juce::jmin (w, 40);
        const auto image = render (toggle);
        EXPECT_EQ (image.getPixelAt (s / 2 - 5, 22), juce::Colour (0xFF2A2E37)) << w;
        // The lamp needs 12 px beside the switch: 40 + 12 fits in 200, but 30 + 12 does not fit in
        // 30, so the narrow toggle is not checked for one. At 200 the sample is at x = 47.
        if (s + 12 <= w)
        {
            EXPECT_EQ (image.getPixelAt (s + 2 + 5, 22), juce::Colour (0xFF8FE07A)) << w;
        }
        toggle.setLookAndFeel (nullptr);
    }
}

TEST (SpaceLook, SliderThumbSitsOnThePosition)
{
    LookAndFeel look;
    juce::Image image (juce::Image::ARGB, 300, 40, true, juce::SoftwareImageType());
    juce::Graphics g (image);
    juce::Slider slider;
    // The track starts at 20 and is 260 wide, so these are its two ends and its middle.
    for (const auto p : { 20.0f, 150.0f, 280.0f })
    {
        // The image is reused, and without clearing it the thumb drawn for the previous position
        // would still be there.
        image.clear (image.getBounds());
        look.drawLinearSlider (g, 20, 0, 260, 40, p, 0, 0, juce::Slider::LinearHorizontal, slider);
        // The orange centre mark, two pixels wide, stands on p.
        EXPECT_EQ (image.getPixelAt ((int) p, 20), juce::Colour (0xFFFF8C1A)) << p;
        // The mark spans p - 1 to p + 1: for p = 150 those are pixels 149 and 150.
        EXPECT_EQ (image.getPixelAt ((int) p - 1, 20), juce::Colour (0xFFFF8C1A)) << p;
    }
}

TEST (SpaceLook, OneButtonGlyphStandsAwayFromTheTip)
{
    // With true the tip points left and the text box lies to the right of a; with false the two
    // are mirrored.
    const auto earlier = detail::oneGlyph (64, 40, true);
    EXPECT_LT (earlier.tip.x, earlier.a.x);
    EXPECT_GE (earlier.textBox.getX(), earlier.a.x);
    const auto later = detail::oneGlyph (64, 40, false);
    EXPECT_GT (later.tip.x, later.a.x);
    EXPECT_LE (later.textBox.getRight(), later.a.x);

    // Narrower than 16 px: no room for the "1".
    for (const auto side : { true, false })
        EXPECT_EQ (detail::oneGlyph (14, 40, side).textBox.getWidth(), 0.0f);

    EXPECT_EQ (detail::glyphColour (false), juce::Colour (0xFFFFB347));
    EXPECT_EQ (detail::glyphColour (true), juce::Colour (0xFFFFC676));

    // Both custom buttons paint on any size without trouble, down to nothing.
    LookAndFeel look;
    for (const auto size : { 0, 3, 44 })
    {
        OneButton one ("THE 1 EARLIER", true);
        GearButton gear ("SETTINGS");
        // The casts give both list elements one type, so a single loop can treat the two buttons
        // through their common base.
        for (juce::Button* b : { (juce::Button*) &one, (juce::Button*) &gear })
        {
            b->setLookAndFeel (&look);
            b->setBounds (0, 0, size, size);
            // A picture needs at least one pixel, so at size 0 the test stops at laying the button
            // out.
            if (size > 0)
                render (*b);
            b->setLookAndFeel (nullptr);
        }
    }
}

TEST (SpaceLook, CjkNamesShowInEveryLanguage)
{
    LookAndFeel look;
    // JUCE asks the default look for the typeface of a font used outside a component, as in the
    // glyph layout below. It is reset at the end of the test, before the local look is destroyed.
    juce::LookAndFeel::setDefaultLookAndFeel (&look);
    for (int language = 0; language < 4; ++language)
    {
        tc::setCurrentLanguage (language);
        for (const auto* name : { "中文", "日本語", "Español" })
        {
            const auto text = juce::String::fromUTF8 (name);
            juce::GlyphArrangement glyphs;
            glyphs.addLineOfText (font (20.0f), text, 0, 0);
            // One glyph for each character. A shorter arrangement would mean a character was
            // dropped, and the loop below would not notice.
            ASSERT_EQ (glyphs.getNumGlyphs(), text.length());
            for (int i = 0; i < glyphs.getNumGlyphs(); ++i)
            {
                juce::Path outline;
                glyphs.getGlyph (i).createPath (outline);
                // A glyph without an outline draws nothing. The names hold no spaces, so an empty
                // outline here means the character would be invisible.
                EXPECT_FALSE (outline.isEmpty()) << name << " glyph " << i << " in language " << language;
            }
        }
    }
    tc::setCurrentLanguage (0);
    juce::LookAndFeel::setDefaultLookAndFeel (nullptr);
}

} // namespace

namespace
{
/** The bounds of the pixels where two pictures of the same size differ. */
juce::Rectangle<int> differences (const juce::Image& a, const juce::Image& b)
{
    // An empty box means no difference so far, and the first differing pixel replaces it.
    // Differences at (3, 5) and (7, 2) give x 3, y 2, width 5, height 4. Both pictures must have
    // the same size, as the loops follow the first one.
    juce::Rectangle<int> box;
    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
            if (a.getPixelAt (x, y) != b.getPixelAt (x, y))
                box = box.isEmpty() ? juce::Rectangle<int> (x, y, 1, 1) : box.getUnion ({ x, y, 1, 1 });
    return box;
}

/** What an alert's own painting draws (its buttons left out), at its size. */
juce::Image painted (juce::AlertWindow& alert)
{
    // The children stay hidden afterwards, so an alert passed in here is good for further painting
    // but not for showing.
    for (auto* child : alert.getChildren())
        child->setVisible (false);
    juce::Image image (juce::Image::ARGB, alert.getWidth(), alert.getHeight(), true, juce::SoftwareImageType());
    juce::Graphics g (image);
    alert.paintEntireComponent (g, true);
    return image;
}

void hideText (juce::AlertWindow& alert)
{
    alert.setColour (juce::AlertWindow::textColourId, juce::Colours::transparentBlack);
    // Tells the alert to refresh whatever it prepared with the earlier text colour, so that the
    // next painting uses the transparent one.
    alert.sendLookAndFeelChange();
}

// Every plain dialog's icon sits inside the box in the column beside the text, in all four
// languages: JUCE's own look drew it larger than that column, over the corner and the title.
TEST (SpaceLook, AlertIconsCoverNoText)
{
    for (int language = 0; language < 4; ++language)
    {
        tc::setCurrentLanguage (language);
        LookAndFeel look;
        const auto make = [&] (juce::MessageBoxIconType type) {
            // The look hands back a raw pointer, and the unique_ptr takes ownership of it at once.
            std::unique_ptr<juce::AlertWindow> w (look.createAlertWindow (
                tc::tr ("Quit Tactora?"),
                tc::tr ("The %1 tracks in the BATCH window are forgotten (the files themselves stay where they are).", "3"),
                tc::tr ("QUIT TACTORA"), tc::tr ("KEEP THE BATCH"), {}, type, 2, nullptr));
            // Set explicitly so that the alert is painted by the look under test and not by the
            // default one.
            w->setLookAndFeel (&look);
            return w;
        };
        for (const auto icon : { juce::MessageBoxIconType::QuestionIcon, juce::MessageBoxIconType::InfoIcon,
                                 juce::MessageBoxIconType::WarningIcon })
        {
            auto alert = make (icon);
            const auto shown = painted (*alert);
            hideText (*alert);
            const auto textless = painted (*alert);
            // The two pictures differ in the text colour alone, so the box around the differences
            // is the area the text covers.
            const auto text = differences (shown, textless);

            // The same box without an icon and without text: all that differs is the icon.
            auto plain = make (juce::MessageBoxIconType::NoIcon);
            hideText (*plain);
            // A box without an icon may come out at another size, which would count as a
            // difference. Giving it the first alert's size leaves the icon as what changes.
            plain->setSize (alert->getWidth(), alert->getHeight());
            const auto iconArea = differences (textless, painted (*plain));

            // An empty rectangle intersects nothing, so without these two checks a missing text or
            // icon would pass the overlap test.
            ASSERT_FALSE (text.isEmpty());
            ASSERT_FALSE (iconArea.isEmpty()) << "no icon drawn";
            EXPECT_FALSE (iconArea.intersects (text))
                << "language " << language << ": icon " << iconArea.toString() << ", text " << text.toString();
            // The icon also has to stay at least 4 px away from the edge of the box.
            EXPECT_TRUE (alert->getLocalBounds().reduced (4).contains (iconArea)) << iconArea.toString();
        }
    }
    tc::setCurrentLanguage (0);
}
} // namespace
