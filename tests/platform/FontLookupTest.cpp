/*
 * Looks up installed fonts by family and style, and needs the Noto Sans CJK fonts on the machine;
 * an unknown or empty family must give no result.
 */
#include "platform/FontLookup.h"

#include <gtest/gtest.h>

namespace
{
TEST (FontLookup, FindsInstalledFacesInsideCollections)
{
    // Debian keeps Noto Sans CJK in font collections: the face index matters.
    for (auto family : { "Noto Sans CJK JP", "Noto Sans CJK SC" })
    {
        const auto found = tc::platform::findInstalledFont (family, "Bold");
        ASSERT_TRUE (found.has_value()) << family;
        EXPECT_TRUE (found->file.existsAsFile()) << found->file.getFullPathName();
        EXPECT_GE (found->faceIndex, 0);
    }
}

TEST (FontLookup, AnotherStyleWhenTheStyleIsMissingAndNothingForAnUnknownFamily)
{
    // The family is found even though the style name matches no face, so the style is a preference
    // and the family a requirement.
    const auto anyStyle = tc::platform::findInstalledFont ("Noto Sans CJK JP", "No Such Style");
    ASSERT_TRUE (anyStyle.has_value());
    EXPECT_TRUE (anyStyle->file.existsAsFile());

    EXPECT_FALSE (tc::platform::findInstalledFont ("Tactora No Such Family", "Bold").has_value());
    EXPECT_FALSE (tc::platform::findInstalledFont ("", "Bold").has_value());
}
} // namespace
