// send ANALYSIS.json [--port N] [--spacing beat|bar|8bars] [--reply]: the send of SEND
// TO ABLETON once its checks have passed, for tests, benchmarks and trying the link by
// hand against a stand-in or Live: the WAV copy where Live needs one (in the Music
// folder's Tactora/Audio), the "zovo" request with the Live placement of the settings and
// no meter switch, and Live's answer on stdout as the status line words it; with --reply
// the answer itself follows on a second line, as JSON. Exit 0 on success, 1 when nothing
// was sent or Live reports a failure.
#include "AnalysisJson.h"
#include "Command.h"
#include "Spacing.h"

#include "services/Settings.h"
#include "livelink/AnswerMessage.h"
#include "livelink/SendDecisions.h"
#include "livelink/SendJob.h"

#include <charconv>
#include <cstdio>
#include <iostream>

namespace
{
constexpr const char* usage = "ANALYSIS.json [--port N] [--spacing beat|bar|8bars] [--reply]";

int fail (const std::string& message)
{
    std::fprintf (stderr, "%s\n", message.c_str());
    return 1;
}

bool parsePort (const std::string& text, int& port)
{
    const auto r = std::from_chars (text.data(), text.data() + text.size(), port);
    return r.ec == std::errc() && r.ptr == text.data() + text.size() && port > 0 && port < 65536;
}


const tc::harness::Register reg ("send", usage, [] (const std::vector<std::string>& args) {
    tc::livelink::SendOptions options;
    options.spacing = tc::everyBeat;
    std::string input;
    bool printReply = false;
    for (size_t i = 0; i < args.size(); ++i)
    {
        const auto& a = args[i];
        if (a == "--reply")
        {
            printReply = true;
            continue;
        }
        if ((a == "--port" || a == "--spacing") && i + 1 >= args.size())
            return fail ("missing value after " + a);
        if (a == "--port")
        {
            if (! parsePort (args[++i], options.port))
                return fail ("--port wants a port number from 1 to 65535");
        }
        else if (a == "--spacing")
        {
            if (! tc::harness::parseSpacing (args[++i], options.spacing))
                return fail ("--spacing wants beat, bar or 8bars");
        }
        else if (input.empty())
            input = a;
        else
            return fail (std::string ("usage: send ") + usage);
    }
    if (input.empty())
        return fail (std::string ("usage: send ") + usage);

    std::vector<tc::Analysis> analyses;
    std::string error;
    if (! tc::harness::analysesFromFile (juce::File (juce::String::fromUTF8 (input.c_str())), analyses, error))
        return fail (input + ": " + error);
    if (analyses.size() != 1)
        return fail (input + ": send takes one analysis");
    const auto& analysis = analyses.front();
    if (analysis.error.isNotEmpty() || analysis.grid.beats.size() < 2)
        return fail (input + ": not a usable analysis");

    auto& settings = tc::appSettings();
    options.placement = tc::livelink::placementFromCodes (settings.getValue ("clipStart", "intro"),
                                                         settings.getValue ("sendTo", "new"));
    const int songMeter = tc::livelink::songMeterOf (analysis.grid);
    const auto reply = tc::livelink::sendTrack (analysis, options);
    const auto o = tc::livelink::answerMessage (reply, songMeter, &analysis.grid);
    std::cout << o.text.toStdString() << "\n";
    if (printReply)
        std::cout << juce::JSON::toString (reply.data, true).toStdString() << "\n";

    const bool refused = reply.data["refused"].isString() && reply.data["refused"].toString().isNotEmpty();
    return reply.error.isEmpty() && ! refused && o.level < 2 ? 0 : 1;
});
} // namespace
