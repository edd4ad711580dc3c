#pragma once

#include "livelink/AnswerMessage.h"
#include "livelink/Request.h"

#include <juce_core/juce_core.h>

#include <functional>
#include <optional>

namespace tc
{
struct Grid;
}

// The decisions of SEND TO ABLETON that need no window: what the probe's answer leads
// to, the texts of its boxes and of the meter question, and how the result is shown.
// The main window shows them and runs the send job; all texts come translated.
namespace tc::livelink
{

/** The three-button meter question: button1 answers 1 (also Return), button2 answers 2,
    button3 answers 0 (also Escape). */
struct MeterAsk
{
    juce::String title;
    juce::String message;
    juce::String button1;
    juce::String button2;
    juce::String button3;
};

/** A message box: an information or warning box has one button, the install question
    two (answers 1 and 0). */
struct Box
{
    enum class Icon
    {
        information,
        question,
        warning
    };

    Icon icon = Icon::information;
    juce::String title;
    juce::String message;
    juce::StringArray buttons;
};

/** What comes after the probe. */
struct AfterHello
{
    enum class Step
    {
        status,       // the script said no: show `status` in red, stop
        notListening, // nothing answers but the script is installed: notListeningBox()
        askInstall,   // nothing answers and no script: installQuestion()
        reinstall,    // Live runs another version: install, then reinstalledBox()
        askMeter,     // ask `ask`; setMeterFor() turns the answer into the send
        send          // send with setMeter 0
    };

    Step step = Step::send;
    juce::String status;
    juce::String running; // reinstall: the version Live runs (cleaned)
    juce::String carried; // reinstall: the version Tactora carries
    int songMeter = 0;    // askMeter and send: 0 for speech (sent unwarped), else 3 or 4
    MeterAsk ask;
};

/** The next step for the probe's reply, given whether the script counts as installed,
    the carried script's version (empty: no version check) and the track's grid. */
AfterHello afterHello (const Reply& hello, bool installed, const juce::String& carried, const Grid& grid);

/** 0 for speech, 3 for a grid in 3, else 4. */
int songMeterOf (const Grid& grid);

/** The question when Live's meter (normalised, e.g. "6/8") differs from the song's. */
MeterAsk meterAsk (int songMeter, const juce::String& liveMeter);

/** The set meter to send for an answer to the meter question: KEEP (1) gives 0, SWITCH
    (2) gives the song's meter; anything else sends nothing. */
std::optional<int> setMeterFor (int answer, int songMeter);

Box notListeningBox();
Box installQuestion();
/** After the install question's Install: success or the install's error. */
Box installedBox (const juce::Result& installed);
/** After reinstalling because Live runs `running` and Tactora carries `carried`. */
Box reinstalledBox (const juce::Result& installed, const juce::String& running, const juce::String& carried);

/** The Live lamp after a probe: 1 when the script answered without an error, else -1. */
int liveStateAfter (const Reply& hello);

/** The status colour (ARGB) of an AnswerMessage level: green, amber, red. */
juce::uint32 statusColour (int level);

/** The text to show: the full text when there are no shorter forms or it fits, else the
    first shorter form that fits, else the last. */
juce::String fittingText (const AnswerMessage& message, const std::function<bool (const juce::String&)>& fits);

} // namespace tc::livelink
