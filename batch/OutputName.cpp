/*
 * Names a batch's output by the minute and makes its folder.
 */
#include "batch/OutputName.h"

namespace tc::batch
{

juce::String outputName (juce::Time when)
{
    // Hyphen between hours and minutes, because Windows forbids colons in file names.
    return "Tactora Batch " + when.formatted ("%Y-%m-%d %H-%M");
}

juce::File createBatchFolder (const juce::File& exportFolder, const juce::String& name)
{
    const auto folder = exportFolder.getChildFile (name).getNonexistentSibling();
    return folder.createDirectory().wasOk() && folder.isDirectory() ? folder : juce::File();
}

} // namespace tc::batch
