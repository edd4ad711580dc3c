#pragma once

#include <juce_core/juce_core.h>

namespace tc::test
{

/** A fresh folder under the system temp folder with a unique name, removed with everything
    in it. The one folder fixture of the tests. */
struct TempFolder
{
    TempFolder();
    ~TempFolder();
    TempFolder (const TempFolder&) = delete;
    TempFolder& operator= (const TempFolder&) = delete;

    /** The child of that name (not created). */
    juce::File file (const juce::String& name) const { return folder.getChildFile (name); }

    /** Every file inside, hidden ones too. */
    juce::Array<juce::File> files() const;

    juce::File folder;
};

} // namespace tc::test
