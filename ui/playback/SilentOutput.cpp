/*
 * Pulls blocks from the player on a timed thread whenever no device is there to do it. The device
 * callbacks only record whether a device runs; run() reads that under the manager's callback lock,
 * turns elapsed time into samples and pulls them in blocks of at most 512.
 */
#include "ui/playback/SilentOutput.h"

#include "ui/playback/Player.h"

#include <algorithm>
#include <cmath>

namespace tc
{
namespace
{
// How often the thread pulls while the transport plays (and once more after it stopped,
// which a stop waits for), and how often it looks while nothing plays.
constexpr int playingWaitMs = 10, idleWaitMs = 40;
constexpr double mostCatchUpSeconds = 0.25;
} // namespace

int silentSamplesDue (double elapsedMs, double rate)
{
    if (! (elapsedMs > 0.0) || ! (rate > 0.0))
        return 0;
    // At 44100 Hz, 10 ms gives 441 samples, and a full second is capped at 11025.
    return (int) std::llround (std::min (elapsedMs / 1000.0, mostCatchUpSeconds) * rate);
}

SilentOutput::SilentOutput (juce::AudioDeviceManager& m, Player& p) : juce::Thread ("Tactora silent output"), manager (m), player (p)
{
    // Registered before the thread starts: with a device already open this calls
    // audioDeviceAboutToStart(), so the first round of run() already knows about it.
    manager.addAudioCallback (this);
    startThread (juce::Thread::Priority::high);
}

SilentOutput::~SilentOutput()
{
    // The thread goes first, since run() uses the manager and the player.
    stopThread (2000);
    manager.removeAudioCallback (this);
}

// Made to be asked repeatedly: a call while a device runs re-arms the notice.
bool SilentOutput::noticeDue()
{
    if (! isSilent())
    {
        noticeGiven = false;
        return false;
    }
    if (noticeGiven)
        return false;
    noticeGiven = true;
    return true;
}

void SilentOutput::listen (std::function<void (const juce::AudioBuffer<float>&)> listener)
{
    const juce::ScopedLock lock (manager.getAudioCallbackLock());
    onBlock = std::move (listener);
}

void SilentOutput::run()
{
    double last = juce::Time::getMillisecondCounterHiRes();
    bool pulledPlaying = false;
    while (! threadShouldExit())
    {
        wait (pulledPlaying ? playingWaitMs : idleWaitMs);
        const double now = juce::Time::getMillisecondCounterHiRes();
        int due = silentSamplesDue (now - last, rate);
        // Moved on in idle rounds too, so playback that starts after a long pause owes only the
        // last wait, not the whole pause.
        last = now;

        const juce::ScopedLock lock (manager.getAudioCallbackLock());
        const bool playing = player.transport.isPlaying();
        if (deviceRunning.load() || (! playing && ! pulledPlaying))
        {
            pulledPlaying = false;
            continue;
        }
        // A device starting or stopping clears this, so the player is set up for this thread's
        // rate and block size again before its next pull.
        if (! prepared)
        {
            player.prepareToPlay (blockSize, rate);
            prepared = true;
        }
        // A stop waits for one more block to see the transport stopped.
        due = std::max (due, 1);
        while (due > 0)
        {
            // Never more than `scratch` holds: 11025 samples become 21 blocks of 512 and one of
            // 273.
            const int n = std::min (due, blockSize);
            scratch.clear();
            player.getNextAudioBlock (juce::AudioSourceChannelInfo (&scratch, 0, n));
            if (onBlock)
                onBlock (juce::AudioBuffer<float> (scratch.getArrayOfWritePointers(), scratch.getNumChannels(), n));
            due -= n;
        }
        pulledPlaying = playing;
    }
}

void SilentOutput::audioDeviceIOCallbackWithContext (const float* const*, int, float* const* outputs, int numOutputs,
                                                     int numSamples, const juce::AudioIODeviceCallbackContext&)
{
    // Another callback's output is added to the device's: this one adds nothing.
    for (int c = 0; c < numOutputs; ++c)
        if (outputs[c] != nullptr)
            std::fill (outputs[c], outputs[c] + numSamples, 0.0f);
}

void SilentOutput::audioDeviceAboutToStart (juce::AudioIODevice*)
{
    deviceRunning = true;
    prepared = false;
}

void SilentOutput::audioDeviceStopped()
{
    deviceRunning = false;
    prepared = false;
}

} // namespace tc
