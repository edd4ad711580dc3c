#pragma once

#include <juce_core/juce_core.h>

#include <optional>

/* Which file a launch asks to open: the first launch's own arguments, or those a later
   launch hands over. Pure apart from looking at the file system. */
namespace tc
{

/** The file an argument list names: exactly one argument, an absolute path or one
    beginning with '~' (the home folder), of an existing regular file. The argument is
    taken as it stands; only when that names no file is it read as a command-line text
    (fileFromText), so a path that arrives wrapped in quotes opens too. Several arguments,
    folders, FIFOs, devices, relative and missing paths give nothing. */
std::optional<juce::File> fileToOpen (const juce::StringArray& arguments);

/** The file a command line given as one text names: one pair of enclosing double or single
    quotes removed, white space trimmed, then as above. */
std::optional<juce::File> fileFromText (const juce::String& text);

} // namespace tc
