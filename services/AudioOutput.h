#pragma once

#include <juce_audio_devices/juce_audio_devices.h>

#include "platform/OutputWatcher.h"

#include <memory>

namespace tc
{

/** Which output device the main window's device manager plays through: the device the
    user chose by name (setting "audioOutput"), or, when that is empty or not connected, the
    system's default output, followed as it changes. A chosen device that comes back is
    taken again. Sends a change message after every choice and device change.
    Message thread only; must die before the device manager. */
class AudioOutput : public juce::ChangeBroadcaster, private juce::ChangeListener
{
public:
    /** Reads the choice from the settings and applies it; `watcherOptions` lets tests stand
        in for the system's devices. */
    explicit AudioOutput (juce::AudioDeviceManager& manager, platform::OutputWatcher::Options watcherOptions = {});
    ~AudioOutput() override;

    /** Makes the device manager play through the target device; does nothing when that is
        already open or there is no device to play through. */
    void apply();

    /** The user's choice (empty: follow the system): stored at once, then applied. */
    void choose (const juce::String& name);

    juce::AudioDeviceManager& deviceManager;
    juce::String chosen;

private:
    void changeListenerCallback (juce::ChangeBroadcaster*) override;
    void systemDefaultChanged();

    bool applying = false;
    std::unique_ptr<platform::OutputWatcher> watcher;

    JUCE_DECLARE_WEAK_REFERENCEABLE (AudioOutput)
    JUCE_DECLARE_NON_COPYABLE (AudioOutput)
};

namespace app::detail
{
/** The device `apply` aims for: `chosen` when it is in `names` (exactly), else the name at
    the default index, else empty. */
juce::String outputTarget (const juce::String& chosen, const juce::StringArray& names, int defaultIndex);
} // namespace app::detail

} // namespace tc
