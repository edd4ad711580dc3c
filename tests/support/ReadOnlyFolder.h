#pragma once

#include <juce_core/juce_core.h>

namespace tc::test
{

/** Makes an existing folder one that no file can be created in while it lives, for root
    too: mode 0555 and, when the process can still write there (root ignores the mode),
    the file system's immutable flag. Puts both back when it goes. */
class ReadOnlyFolder
{
public:
    explicit ReadOnlyFolder (const juce::File& folder);
    ~ReadOnlyFolder();
    ReadOnlyFolder (const ReadOnlyFolder&) = delete;
    ReadOnlyFolder& operator= (const ReadOnlyFolder&) = delete;

    /** False where neither works here (root on a file system without the flag): tests
        then skip what needs it. */
    bool holds() const;

private:
    juce::File folder;
    bool immutable = false;
};

} // namespace tc::test
