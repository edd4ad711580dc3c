/*
 * Keeps asking the Live script whether it answers, and takes the open track to Live on request.
 * The probe is a loop: an answer lands in state and arms the timer, and the timer starts the next
 * probe. sendToAbleton says a hello of its own, lets afterHello pick the step, and ends in a
 * status, a box or startSend. startSend puts a job into sends; sendFinished shows its answer and
 * takes the job out again.
 */
#include "ui/main/LiveSender.h"

#include "analysis/Analysis.h"
#include "livelink/AnswerMessage.h"
#include "livelink/ScriptInstall.h"
#include "livelink/SendJob.h"
#include "services/Settings.h"
#include "space/Colours.h"
#include "text/Translations.h"
#include "ui/main/WindowAccess.h"
#include "ui/main/WindowBoxes.h"

#include <algorithm>

namespace tc
{
namespace
{
// Counted from a probe's answer, not from its start: a probe that takes 800 ms puts the starts
// about 3.8 s apart.
constexpr int probeGapMs = 3000;
}

LiveSender::LiveSender (WindowAccess& w, WindowBoxes& b) : window (w), boxes (b)
{
    startProbe();
}

LiveSender::~LiveSender()
{
    stopTimer();
    // The probe's request and every send's wait end on the stop request, well within 3 s.
    if (probe != nullptr)
        probe->askToStop();
    // Everyone is asked before anyone is waited for, so several sends wind down side by side
    // instead of one after another.
    for (auto& send : sends)
        send->askToStop();
    if (probe != nullptr)
        probe->stop (3000);
    for (auto& send : sends)
        send->stop (3000);
}

livelink::Placement LiveSender::placement()
{
    auto& store = appSettings();
    // "intro" and "new" count while nothing is stored. createBatchWindow reads the same keys with
    // the same fallbacks; change them together, or the batch window and a send disagree.
    return livelink::placementFromCodes (store.getValue ("clipStart", "intro"), store.getValue ("sendTo", "new"));
}

void LiveSender::startProbe()
{
    // The job gets its own copy of the port, so a port set meanwhile counts from the next probe
    // on.
    probe = std::make_unique<Job<int>> (
        [p = port] (Job<int>::Control& c) {
            return livelink::liveStateAfter (livelink::hello (p, [&c] { return ! c.keepGoing(); }));
        },
        [this] (int answered) {
            probe.reset();
            // Compared before state is overwritten: answers 1, 1, -1 after the start call
            // onLiveStateChanged twice.
            const bool changed = state != answered;
            state = answered;
            if (changed && onLiveStateChanged)
                onLiveStateChanged();
            startTimer (probeGapMs);
        });
    probe->start();
}

void LiveSender::timerCallback()
{
    // JUCE timers repeat. Without this stop, a probe slower than the gap would be replaced while
    // still running.
    stopTimer();
    startProbe();
}

void LiveSender::sendToAbleton()
{
    const auto* track = window.track();
    if (track == nullptr)
        return;

    // The window waits for this one probe: at most the connection's 800 ms and hello's 4 s.
    const auto hello = livelink::hello (port);
    const auto next = livelink::afterHello (hello, livelink::scriptInstalled(), livelink::carriedVersion(), track->grid);

    using Step = livelink::AfterHello::Step;
    switch (next.step)
    {
        case Step::status:
            window.setStatus (next.status, space::colours::alert);
            return;
        case Step::notListening:
            boxes.show (livelink::notListeningBox(), nullptr);
            return;
        case Step::askInstall:
            // The install runs whatever becomes of the window meanwhile.
            boxes.show (livelink::installQuestion(), [self = juce::WeakReference<LiveSender> (this)] (int answer) {
                if (answer != 1)
                    return;
                const auto box = livelink::installedBox (livelink::installScript());
                if (auto* sender = self.get())
                    sender->boxes.show (box, nullptr);
                else
                    WindowBoxes::showOnScreen (box, nullptr);
            });
            return;
        case Step::reinstall:
            boxes.show (livelink::reinstalledBox (livelink::installScript(), next.running, next.carried), nullptr);
            return;
        case Step::askMeter:
        case Step::send:
            break;
    }

    // The send holds its own copy: a track opened or edited meanwhile changes nothing of it.
    std::shared_ptr<const Analysis> copy = std::make_shared<const Analysis> (*track);
    // Spacing and placement are read before the meter question, so a setting changed while it
    // stands open doesn't touch this send.
    const auto spacing = window.markerSpacing();
    const auto where = placement();
    if (next.step == Step::send)
    {
        startSend (std::move (copy), spacing, next.songMeter, 0, where);
        return;
    }
    // No value from setMeterFor means no send, and neither does an answer that comes after the
    // sender has gone.
    boxes.askMeter (next.ask, [self = juce::WeakReference<LiveSender> (this), copy, spacing, songMeter = next.songMeter,
                               where] (int answer) {
        if (auto* sender = self.get())
            if (const auto setMeter = livelink::setMeterFor (answer, songMeter))
                sender->startSend (copy, spacing, songMeter, *setMeter, where);
    });
}

void LiveSender::startSend (std::shared_ptr<const Analysis> sent, MarkerSpacing spacing, int songMeter, int setMeter,
                            livelink::Placement where)
{
    if (sent == nullptr)
        return;
    window.setStatus (tr ("Sending to Live..."), space::amber);

    livelink::SendOptions options;
    options.spacing = spacing;
    options.setMeter = setMeter;
    options.placement = where;
    options.port = port;

    // A job of its own, so a window that closes stops waiting for Live instead of leaving a
    // thread behind it; what Live already got, it still does.
    // The answer names its job, known only once the job is made.
    auto self = std::make_shared<SendJob*> (nullptr);
    auto job = std::make_unique<SendJob> (
        [sent, options] (SendJob::Control& c) {
            return livelink::sendTrack (*sent, options, [&c] { return ! c.keepGoing(); });
        },
        [this, self, sent, songMeter] (livelink::Reply reply) { sendFinished (*self, reply, songMeter, *sent); });
    *self = job.get();
    // The slot behind self is filled before the start, because the answer reads it to say which
    // job ended.
    job->start();
    sends.push_back (std::move (job));
}

void LiveSender::sendFinished (SendJob* job, const livelink::Reply& reply, int songMeter, const Analysis& sent)
{
    const auto o = livelink::answerMessage (reply, songMeter, &sent.grid);
    window.setStatus (livelink::fittingText (o, window.statusFits), juce::Colour (livelink::statusColour (o.level)));

    // Found by address, since several sends may be under way and can end in another order than
    // they began.
    const auto done = std::find_if (sends.begin(), sends.end(), [job] (const auto& s) { return s.get() == job; });
    if (done != sends.end())
        sends.erase (done);
}

} // namespace tc
