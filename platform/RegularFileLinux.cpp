/*
 * Asks the standard library for the file type through an error code, so a failed lookup gives
 * false.
 */
#include "platform/RegularFile.h"

#include <filesystem>

namespace tc::platform
{

bool isRegularFile (const juce::File& file)
{
    const auto path = file.getFullPathName();
    if (path.isEmpty())
        return false;
    std::error_code error;
    return std::filesystem::is_regular_file (std::filesystem::path (path.toStdString()), error);
}

} // namespace tc::platform
