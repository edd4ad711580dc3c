/*
 * Turns the probe's reply into the next step of a send and supplies the texts and answer values
 * that go with it. afterHello tests for an error, then silence, then a version difference, then a
 * meter difference, and the first that applies decides; a plain send is what remains. The caller
 * shows the boxes and carries out the step, then brings answers and install results back to the
 * other functions here.
 */
#include "livelink/SendDecisions.h"

#include "analysis/tracking/Grid.h"
#include "text/Translations.h"
#include "livelink/PeerText.h"

namespace tc::livelink
{
namespace
{
constexpr int maxVersionChars = 40;

Box box (Box::Icon icon, const juce::String& title, const juce::String& message)
{
    return { icon, title, message, { tr ("OK") } };
}
} // namespace

// Speech is tested first, so its beatsPerBar doesn't matter. A grid with 6 beats per bar gives 4,
// as does any value but 3.
int songMeterOf (const Grid& grid)
{
    if (grid.kind == Grid::speech)
        return 0;
    return grid.beatsPerBar == 3 ? 3 : 4;
}

AfterHello afterHello (const Reply& hello, bool installed, const juce::String& carried, const Grid& grid)
{
    AfterHello next;
    if (hello.reached && hello.error.isNotEmpty())
    {
        next.step = AfterHello::Step::status;
        next.status = tr ("Live: %1", hello.error);
        return next;
    }
    // The error of a reply that never reached Live isn't shown; only the installed flag chooses
    // the step here.
    if (! hello.reached)
    {
        next.step = installed ? AfterHello::Step::notListening : AfterHello::Step::askInstall;
        return next;
    }

    const auto running = peerText (hello.data["version"], maxVersionChars);
    // Any difference counts, older or newer: 1.4 against 1.5 leads to a reinstall both ways. This
    // comes before the meter, so no question is asked of a script about to be replaced.
    if (carried.isNotEmpty() && carried != running)
    {
        next.step = AfterHello::Step::reinstall;
        next.running = running;
        next.carried = carried;
        return next;
    }

    next.songMeter = songMeterOf (grid);
    const auto signature = hello.data["signature"];
    const auto liveMeter = signature.isString() ? meterText (signature.toString()) : juce::String();
    // The meters are compared as text: a song in 3 and "3/4" go straight to the send, while a song
    // in 4 and "6/8" ask. Speech, or a signature that yields no text, skips the question.
    if (next.songMeter != 0 && liveMeter.isNotEmpty() && liveMeter != juce::String (next.songMeter) + "/4")
    {
        next.step = AfterHello::Step::askMeter;
        next.ask = meterAsk (next.songMeter, liveMeter);
        return next;
    }
    next.step = AfterHello::Step::send;
    return next;
}

MeterAsk meterAsk (int songMeter, const juce::String& liveMeter)
{
    const auto songText = juce::String (songMeter) + "/4";
    // Only 3 picks the waltz wording. afterHello has already filtered out 0, so speech doesn't get
    // here from it.
    const auto counts = songMeter == 3 ? tr ("This song counts in 3 (a waltz). Your Live Set is in %1.", liveMeter)
                                       : tr ("This song counts in 4 (4/4). Your Live Set is in %1.", liveMeter);
    return { tr ("SEND TO ABLETON"),
             counts + "\n\n"
                 + tr ("KEEP: the song plays in time in your set, its first 1 on a bar line. SWITCH: the whole Live Set goes to %1.",
                       songText),
             tr ("KEEP %1", liveMeter), tr ("SWITCH TO %1", songText), tr ("CANCEL") };
}

// The optional keeps two outcomes apart: a value of 0 still sends and leaves the set's meter
// alone, while nullopt, which CANCEL's answer 0 gives, means no send.
std::optional<int> setMeterFor (int answer, int songMeter)
{
    if (answer == 1)
        return 0;
    if (answer == 2)
        return songMeter;
    return std::nullopt;
}

Box notListeningBox()
{
    return box (Box::Icon::information, tr ("Live isn't listening"),
                tr ("Open Ableton Live with a set, and check that Tactora is chosen:\n\nSettings > Link, Tempo & MIDI > "
                    "Control Surface: Tactora.\n\n(Just installed? Restart Live first.)"));
}

Box installQuestion()
{
    return { Box::Icon::question, tr ("Connect Tactora to Ableton Live"),
             tr ("Tactora puts tracks into Live through a small Live script (once).\n\nInstall it now into your Ableton "
                 "User Library?"),
             { tr ("Install"), tr ("Cancel") } };
}

Box installedBox (const juce::Result& installed)
{
    if (installed.failed())
        return box (Box::Icon::warning, tr ("Couldn't install"), installed.getErrorMessage());
    return box (Box::Icon::information, tr ("Installed: one step in Live"),
                tr ("Restart Live (or open it), then:\n\nSettings > Link, Tempo & MIDI > Control Surface: choose "
                    "Tactora.\n\nThen press SEND TO ABLETON again."));
}

Box reinstalledBox (const juce::Result& installed, const juce::String& running, const juce::String& carried)
{
    if (installed.failed())
        return box (Box::Icon::warning, tr ("Couldn't update the Live script"), installed.getErrorMessage());
    return box (Box::Icon::information, tr ("Tactora updated its Live script"),
                tr ("Live is still running the old one (%1, new: %2).\n\nRestart Live, then press SEND TO ABLETON again.",
                    running, carried));
}

int liveStateAfter (const Reply& hello)
{
    // A script that answers with an error counts the same as one that doesn't answer.
    return hello.reached && hello.error.isEmpty() ? 1 : -1;
}

juce::uint32 statusColour (int level)
{
    if (level == 0)
        return 0xFF8FE07A;
    if (level == 1)
        return 0xFFFFB347;
    // Every level other than 0 and 1 ends up red, negative ones included.
    return 0xFFFF3B30;
}

juce::String fittingText (const AnswerMessage& message, const std::function<bool (const juce::String&)>& fits)
{
    if (message.shorter.isEmpty() || fits (message.text))
        return message.text;
    // The first fit wins, so the forms should run from longest to shortest.
    for (const auto& s : message.shorter)
        if (fits (s))
            return s;
    // Nothing fitted, so the last form is returned even though it is too wide. The first test
    // rules out an empty list, which keeps this index valid.
    return message.shorter[message.shorter.size() - 1];
}

} // namespace tc::livelink
