#pragma once

#include <juce_audio_devices/juce_audio_devices.h>

#include <atomic>
#include <functional>

namespace tc
{

class Player;

/** The player's stand-in output while no audio device runs (no sound card, or none open
    yet): a thread of its own pulls the player at the system clock's pace and drops what it
    gives, so the transport, the metronome's schedule and the playhead move as if it played,
    and a stop is noticed at once. While a device runs it pulls nothing; both pull under the
    device manager's callback lock, so never at the same time.

    Message thread for construction and isSilent; it must die before the player and the
    device manager. */
class SilentOutput : private juce::Thread, private juce::AudioIODeviceCallback
{
public:
    static constexpr double rate = 44100.0;
    static constexpr int blockSize = 512;

    SilentOutput (juce::AudioDeviceManager& manager, Player& player);
    ~SilentOutput() override;

    /** No device runs: nothing can be heard. */
    bool isSilent() const noexcept { return ! deviceRunning.load(); }

    /** True once per stretch without a device, the first time it is asked: the moment to
        tell the user that nothing can be heard. */
    bool noticeDue();

    /** Hands every block pulled here to `listener`, on this object's thread, from the next
        block on (null: to nobody); tests listen through it. Safe from any thread. */
    void listen (std::function<void (const juce::AudioBuffer<float>&)> listener);

private:
    void run() override;
    void audioDeviceIOCallbackWithContext (const float* const*, int, float* const* outputs, int numOutputs, int numSamples,
                                           const juce::AudioIODeviceCallbackContext&) override;
    void audioDeviceAboutToStart (juce::AudioIODevice*) override;
    void audioDeviceStopped() override;

    juce::AudioDeviceManager& manager;
    Player& player;
    std::atomic<bool> deviceRunning { false };
    bool prepared = false;     // under the callback lock
    bool noticeGiven = false;  // message thread
    juce::AudioBuffer<float> scratch { 2, blockSize };
    std::function<void (const juce::AudioBuffer<float>&)> onBlock; // under the callback lock

    JUCE_DECLARE_NON_COPYABLE (SilentOutput)
};

/** Samples at `rate` a silent pull owes for `elapsedMs` of the system clock: none for no
    time or a clock that went back, at most a quarter of a second (a thread held up for
    longer catches up that far only). Pure. */
int silentSamplesDue (double elapsedMs, double rate);

} // namespace tc
