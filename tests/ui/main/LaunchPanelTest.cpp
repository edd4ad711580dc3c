/*
 * Checks where the lamp row lands in the launch panel and which words it shows, by calling the
 * layout and text functions directly, so no window is opened. Both tests switch the shared current
 * language and set it back to 0 at their end, because the widths and captions other tests see
 * depend on it.
 */
#include "ui/main/LaunchPanel.h"

#include "space/Drawing.h"
#include "space/Fonts.h"
#include "text/Translations.h"
#include "ui/main/WindowLayout.h"

#include <gtest/gtest.h>

namespace
{

// The lamp's caption starts right of the lamp and stops 6 px short of the panel's title
// plate, in every language and window size; a panel too small for it gets empty areas.
TEST (LaunchPanel, TheLampRowKeepsClearOfTheTitle)
{
    for (int language = 0; language < 4; ++language)
        for (const auto size : { juce::Point<float> (980, 640), { 1180, 780 }, { 2600, 1600 } })
        {
            SCOPED_TRACE (juce::String (language) + " " + size.toString());
            tc::setCurrentLanguage (language);
            const auto launch = tc::windowLayout (size.x, size.y, false).launch;
            const float tw = tc::space::textWidth (tc::space::font (10.5f), tc::tr ("LAUNCH"));
            const auto l = tc::launchLamp (launch, tw);
            const auto plate = tc::space::detail::bayTitlePlate (launch, tw);

            EXPECT_EQ (l.lamp.getCentre(), l.halo.getCentre());
            EXPECT_FLOAT_EQ (l.lamp.getX(), launch.getX() + 24.0f);
            EXPECT_FLOAT_EQ (l.lamp.getCentreY(), launch.getY() + 28.0f);
            EXPECT_GE ((float) l.caption.getX(), l.lamp.getRight());
            // The caption's edges are whole pixels while the plate's can be fractions, so the 6 px
            // gap holds only to within half a pixel.
            EXPECT_NEAR ((float) l.caption.getRight(), plate.getX() - 6.0f, 0.5f);
            EXPECT_EQ (l.caption.getHeight(), 20);
        }
    tc::setCurrentLanguage (0);

    // The panel spans x 10 to 70 and a lamp 24 px in leaves 36 px to its right, less than the 40
    // px title alone.
    const auto tiny = tc::launchLamp ({ 10.0f, 10.0f, 60.0f, 30.0f }, 40.0f);
    EXPECT_EQ (tiny.caption.getWidth(), 0);
    EXPECT_EQ (tiny.caption.getHeight(), 0);
}

TEST (LaunchPanel, Texts)
{
    struct Case
    {
        int language;
        // 1 gives the online caption; 0 and -1 both give the offline one.
        int liveState;
        bool toSelected;
        const char* lamp;
        const char* line;
    };
    const Case cases[] = {
        { 0, 1, false, "LIVE ONLINE", "A new audio track in your open Live Set" },
        { 0, 0, true, "LIVE OFFLINE", "Onto the track selected in Live" },
        { 0, -1, false, "LIVE OFFLINE", "A new audio track in your open Live Set" },
        { 1, 1, true, "LIVE ONLINE", "Onto the track selected in Live" },
    };
    for (const auto& c : cases)
    {
        tc::setCurrentLanguage (c.language);
        EXPECT_EQ (tc::lampCaption (c.liveState), tc::tr (c.lamp));
        EXPECT_EQ (tc::placementLine ({ false, c.toSelected }), tc::tr (c.line));
        EXPECT_EQ (tc::placementLine ({ true, c.toSelected }), tc::tr (c.line)); // the clip start isn't said here
    }
    // The table compares tr() with tr(), so it would also pass if nothing were translated; this
    // check rules that out.
    tc::setCurrentLanguage (1);
    EXPECT_NE (tc::lampCaption (1), "LIVE ONLINE"); // Spanish has its own words
    tc::setCurrentLanguage (0);
}

} // namespace
