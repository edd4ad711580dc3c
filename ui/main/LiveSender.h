#pragma once

#include "livelink/Request.h"
#include "livelink/SendDecisions.h"
#include "services/Job.h"
#include "services/LivelinkPlacement.h"
#include "writers/ClipSpec.h"

#include <juce_events/juce_events.h>

#include <memory>
#include <vector>

namespace tc
{

struct Analysis;
struct WindowAccess;
class WindowBoxes;

/** SEND TO ABLETON in the main window, and the probe behind the LAUNCH lamp: every 3 s a
    probe asks the script "hello" on a job of its own and the lamp shows the answer.

    Message thread; the probe and the sends run on their jobs and come home as results.
    Destroying it stops the probe and every send (each sees the request within its wait,
    none is killed); a stopped send's answer is dropped, what Live got it still does. */
class LiveSender : private juce::Timer
{
public:
    LiveSender (WindowAccess& window, WindowBoxes& boxes);
    ~LiveSender() override;

    /** The port of the Live script on 127.0.0.1; tests point it at a stand-in. */
    int port = livelink::scriptPort;

    /** 0 not probed yet, 1 the Live script answers, -1 it doesn't. */
    int liveState() const noexcept { return state; }
    /** The probe's answer changed: the lamp shows it. */
    std::function<void()> onLiveStateChanged;

    /** SEND TO ABLETON: asks the script "hello" (the window waits, at most about 5 s),
        then shows Live's refusal, the not-listening box or the install question,
        reinstalls a script of another version, asks about the meter, or sends. Nothing
        without a track. */
    void sendToAbleton();

    /** Shows "Sending to Live..." and sends `analysis` on a job of its own; Live's answer
        comes back to the status line. songMeter 0 sends unwarped (speech), else the song's
        3 or 4; setMeter 3 or 4 switches the Live Set, 0 leaves it. */
    void startSend (std::shared_ptr<const Analysis> analysis, MarkerSpacing spacing, int songMeter, int setMeter,
                    livelink::Placement placement);

    /** Where a send puts the clip: the settings "clipStart" and "sendTo", read each time. */
    static livelink::Placement placement();

    JUCE_DECLARE_NON_COPYABLE (LiveSender)
    JUCE_DECLARE_WEAK_REFERENCEABLE (LiveSender)

private:
    using SendJob = Job<livelink::Reply>;

    void timerCallback() override;
    void startProbe();
    void sendFinished (SendJob* job, const livelink::Reply& reply, int songMeter, const Analysis& sent);

    WindowAccess& window;
    WindowBoxes& boxes;
    int state = 0;
    std::unique_ptr<Job<int>> probe;
    // Sends under way; a send's answer removes its job.
    std::vector<std::unique_ptr<SendJob>> sends;
};

} // namespace tc
