// The test and benchmark harness: one program whose subcommands call the product's code.
#include "Command.h"
#include "platform/Signals.h"

#include <juce_events/juce_events.h>

#include <cstdio>

namespace tc::harness
{
std::map<std::string, Command>& commands()
{
    static std::map<std::string, Command> all;
    return all;
}

Register::Register (const std::string& name, const std::string& usage, Run run)
{
    commands()[name] = { usage, std::move (run) };
}
} // namespace tc::harness

int main (int argc, char** argv)
{
    // The send command writes to a socket: a closed peer must be an error, not the end.
    tc::platform::ignoreBrokenPipes();
    juce::ScopedJuceInitialiser_GUI juce;

    const auto& all = tc::harness::commands();
    const auto it = argc >= 2 ? all.find (argv[1]) : all.end();
    if (it == all.end())
    {
        std::fprintf (stderr, "usage: tactora-harness COMMAND ...\n");
        for (const auto& [name, c] : all)
            std::fprintf (stderr, "  %s %s\n", name.c_str(), c.usage.c_str());
        return 2;
    }
    return it->second.run (std::vector<std::string> (argv + 2, argv + argc));
}
