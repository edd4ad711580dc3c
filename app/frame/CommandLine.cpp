#include "app/frame/CommandLine.h"

#include "platform/RegularFile.h"

namespace tc
{
namespace
{
std::optional<juce::File> existingFile (const juce::String& path)
{
    if (! path.startsWithChar ('/') && ! path.startsWithChar ('~'))
        return std::nullopt;
    const juce::File file (path);
    if (file.getFullPathName().isEmpty() || ! platform::isRegularFile (file))
        return std::nullopt;
    return file;
}
} // namespace

std::optional<juce::File> fileFromText (const juce::String& text)
{
    return existingFile (text.unquoted().trim());
}

std::optional<juce::File> fileToOpen (const juce::StringArray& arguments)
{
    if (arguments.size() != 1)
        return std::nullopt;
    if (auto file = existingFile (arguments[0]))
        return file;
    return fileFromText (arguments[0]);
}

} // namespace tc
