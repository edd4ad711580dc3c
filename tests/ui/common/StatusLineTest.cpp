#include "ui/common/StatusLine.h"

#include "text/Translations.h"

#include <gtest/gtest.h>

namespace
{

// The status box of the smallest window: 290 x 34, room for two lines of 13 px text.
TEST (StatusLine, FitsOnlyWhenShownWhole)
{
    tc::setCurrentLanguage (0);
    const juce::Rectangle<int> box (644, 578, 290, 34);
    struct Case
    {
        const char* text;
        bool fits;
    };
    const Case cases[] = {
        { "Warped: 120.00 BPM, the 1 at 0.52 s.", true },
        { "Sent to Live: a new audio track with the clip on it, warped at 120.00 BPM.", true }, // two lines
        { "Sent to Live: a new audio track with the clip on it, warped at 120.00 BPM with its markers on every "
          "beat, and the set's tempo follows the song from its first bar to its last.",
          false }, // a third line
        { "Can't write /home/someone/Music/Tactora/AVeryLongFolderNameWithoutAnySpacesInItThatCannotWrapAnywhere"
          "/AndGoesOnAndOnPastTheEndOfTheSecondLineOfTheStatusBox/AndFurtherStill.wav",
          false }, // one word longer than both lines, even squeezed
        { "", true },
    };
    for (const auto& c : cases)
        EXPECT_EQ (tc::statusFits (c.text, box), c.fits) << c.text;

    EXPECT_FALSE (tc::statusFits ("Warped: 120.00 BPM.", box.withWidth (20)));
}

} // namespace
