/*
 * Turns command-line text into JUCE files and compares files on disk; isUtf8 has to pass before
 * fileArgument converts the same text.
 */
#include "Arguments.h"

#include <filesystem>

namespace tc::harness
{

bool isUtf8 (const std::string& argument)
{
    return juce::CharPointer_UTF8::isValidString (argument.c_str(), (int) argument.size());
}

juce::File fileArgument (const std::string& argument)
{
    return juce::File::getCurrentWorkingDirectory().getChildFile (juce::String::fromUTF8 (argument.c_str()));
}

bool sameFile (const juce::File& a, const juce::File& b)
{
    // With an error_code, these filesystem calls report failure as false instead of throwing.
    std::error_code ec;
    const std::filesystem::path pa (a.getFullPathName().toStdString()), pb (b.getFullPathName().toStdString());
    if (std::filesystem::exists (pa, ec) && std::filesystem::exists (pb, ec))
        return std::filesystem::equivalent (pa, pb, ec);
    return a == b;
}

} // namespace tc::harness
