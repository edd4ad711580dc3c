#include "support/FakeOpener.h"

#include "platform/Opener.h"

#include <optional>
#include <string>
#include <utility>

namespace tc::test
{
namespace
{
// One file a call, written aside and then renamed, so a half-written call is never read:
// the argument count, then each argument, every field ending with a NUL (which no
// argument can hold).
const char* const recorder = "#!/bin/sh\n"
                             "out=$(mktemp \"$0.calls/XXXXXXXX\") || exit 1\n"
                             "{ printf '%s\\0' \"$#\"; for a in \"$@\"; do printf '%s\\0' \"$a\"; done; } > \"$out\" && mv \"$out\" \"$out.call\"\n";

std::optional<juce::StringArray> parse (const juce::MemoryBlock& data)
{
    std::vector<std::string> fields;
    std::string field;
    for (size_t i = 0; i < data.getSize(); ++i)
    {
        const auto c = static_cast<const char*> (data.getData())[i];
        if (c == 0)
            fields.push_back (std::exchange (field, {}));
        else
            field += c;
    }
    if (fields.empty() || ! field.empty() || std::stoul (fields[0]) != fields.size() - 1)
        return std::nullopt;
    juce::StringArray arguments;
    for (size_t k = 1; k < fields.size(); ++k)
        arguments.add (juce::String::fromUTF8 (fields[k].data(), (int) fields[k].size()));
    return arguments;
}
} // namespace

FakeOpener::FakeOpener()
    : script (home.folder.getChildFile ("fake-xdg-open")), calls (home.folder.getChildFile ("fake-xdg-open.calls"))
{
    scratch().createDirectory();
    calls.createDirectory();
    // JUCE would end lines with CR LF, and "/bin/sh\r" is no interpreter.
    script.replaceWithText (recorder, false, false, "\n");
    script.setExecutePermission (true);
    platform::detail::setOpenerForTesting (script.getFullPathName());
}

FakeOpener::~FakeOpener()
{
    platform::detail::setOpenerForTesting ({});
}

std::vector<juce::StringArray> FakeOpener::waitForCalls (size_t count, int timeoutMs) const
{
    const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs;
    for (;;)
    {
        std::vector<juce::StringArray> found;
        for (const auto& file : calls.findChildFiles (juce::File::findFiles, false, "*.call"))
        {
            juce::MemoryBlock data;
            file.loadFileAsData (data);
            if (auto arguments = parse (data))
                found.push_back (*arguments);
            else
                found.push_back ({ "(unreadable record)" });
        }
        if (found.size() >= count || juce::Time::getMillisecondCounter() >= end)
            return found;
        juce::Thread::sleep (10);
    }
}

} // namespace tc::test
