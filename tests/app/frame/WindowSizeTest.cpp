/*
 * Checks the main window's bounds for displays of several sizes, and which key press quits.
 */
#include "app/frame/QuitKey.h"
#include "app/frame/WindowSize.h"

#include <gtest/gtest.h>

namespace
{

TEST (WindowSize, FromTheDisplaysUserArea)
{
    struct Case
    {
        double w, h;
        int width, height;
    };
    // Width is the area less 40, held between 980 and 1180: 1280 gives 1240, cut to 1180, and 1000
    // gives 960, raised to 980. Truncating 1219.6 would show as 1179.
    const Case cases[] = {
        { 1440, 875, 1180, 780 },
        { 1280, 760, 1180, 690 },
        { 1000, 700, 980, 640 },
        { 800, 500, 980, 640 },     // never below the window's minimum
        { 3840, 2100, 1180, 780 },
        { 1219.6, 709.6, 1180, 640 }, // rounded first: 1220 - 40, 710 - 40 = 670
    };
    for (const auto& c : cases)
    {
        const auto b = tc::mainWindowBounds ({ 0.0, 0.0, c.w, c.h });
        EXPECT_EQ (b.getWidth(), c.width) << c.w << " x " << c.h;
        EXPECT_EQ (b.getHeight(), c.height) << c.w << " x " << c.h;
    }
    // Centred in an area that doesn't start at 0: x = 100 + (1440 - 1180) / 2 = 230, y = 30 + (875
    // - 780) / 2 = 77.5, rounded to 78.
    EXPECT_EQ (tc::mainWindowBounds ({ 100.0, 30.0, 1440.0, 875.0 }), juce::Rectangle<int> (230, 78, 1180, 780));
}

TEST (QuitKey, CtrlQAlone)
{
    using juce::ModifierKeys;
    EXPECT_TRUE (tc::isQuitKey (juce::KeyPress ('q', ModifierKeys::ctrlModifier, 0)));
    EXPECT_TRUE (tc::isQuitKey (juce::KeyPress ('Q', ModifierKeys::ctrlModifier, 0)));
    EXPECT_FALSE (tc::isQuitKey (juce::KeyPress ('q', ModifierKeys::noModifiers, 0)));
    EXPECT_FALSE (tc::isQuitKey (juce::KeyPress ('q', ModifierKeys::ctrlModifier | ModifierKeys::shiftModifier, 0)));
    EXPECT_FALSE (tc::isQuitKey (juce::KeyPress ('w', ModifierKeys::ctrlModifier, 0)));
}

} // namespace
