// The test and benchmark harness: one program whose subcommands call the product's code.
#include "Arguments.h"
#include "Command.h"
#include "platform/Signals.h"

#include <juce_events/juce_events.h>

#include <cstdio>
#include <cstring>

namespace tc::harness
{
std::map<std::string, Command>& commands()
{
    // Built on first use, because the Register statics in other files may run in any order before
    // main and need a live map. A file-level map might not exist yet.
    static std::map<std::string, Command> all;
    return all;
}

Register::Register (const std::string& name, const std::string& usage, Run run)
{
    // Assignment means a second registration under the same name replaces the first.
    commands()[name] = { usage, std::move (run) };
}
} // namespace tc::harness

int main (int argc, char** argv)
{
    // The send command writes to a socket: a closed peer must be an error, not the end.
    tc::platform::ignoreBrokenPipes();
    // Lives until main returns, so JUCE stays initialised for the whole run of the subcommand.
    juce::ScopedJuceInitialiser_GUI juce;

    const auto& all = tc::harness::commands();
    const auto isHelp = [] (const char* a) { return std::strcmp (a, "--help") == 0 || std::strcmp (a, "-h") == 0; };
    const auto it = argc >= 2 ? all.find (argv[1]) : all.end();
    if (it == all.end())
    {
        // Requested help goes to stdout with exit code 0; a missing or unknown command prints the
        // same list to stderr and exits with 2.
        const bool help = argc == 2 && isHelp (argv[1]);
        auto* out = help ? stdout : stderr;
        std::fprintf (out, "usage: tactora-harness COMMAND ...\n");
        for (const auto& [name, c] : all)
            std::fprintf (out, "  %s %s\n", name.c_str(), c.usage.c_str());
        return help ? 0 : 2;
    }
    if (argc >= 3 && isHelp (argv[2]))
    {
        std::printf ("usage: tactora-harness %s %s\n", it->first.c_str(), it->second.usage.c_str());
        return 0;
    }
    // Checked here for every subcommand, before its run can turn an argument into a JUCE string.
    // The message counts from the command name, so argv[2] is argument 1.
    for (int i = 2; i < argc; ++i)
        if (! tc::harness::isUtf8 (argv[i]))
        {
            std::fprintf (stderr, "argument %d is not UTF-8 text; Tactora can't carry such a file name: rename the file\n",
                          i - 1);
            return 2;
        }
    return it->second.run (std::vector<std::string> (argv + 2, argv + argc));
}
