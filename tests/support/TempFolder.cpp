#include "support/TempFolder.h"

namespace tc::test
{

TempFolder::TempFolder()
    // A unique name: ctest runs test processes side by side, and a name that is merely free
    // now could be taken by another process before this one creates it.
    : folder (juce::File::getSpecialLocation (juce::File::tempDirectory)
                  .getChildFile ("tactora-test-" + juce::Uuid().toString()))
{
    folder.createDirectory();
}

TempFolder::~TempFolder() { folder.deleteRecursively(); }

juce::Array<juce::File> TempFolder::files() const
{
    return folder.findChildFiles (juce::File::findFiles, true, "*");
}

} // namespace tc::test
