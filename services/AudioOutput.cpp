#include "services/AudioOutput.h"

#include "services/Settings.h"

namespace tc
{

namespace app::detail
{
juce::String outputTarget (const juce::String& chosen, const juce::StringArray& names, int defaultIndex)
{
    if (chosen.isNotEmpty() && names.contains (chosen))
        return chosen;
    return juce::isPositiveAndBelow (defaultIndex, names.size()) ? names[defaultIndex] : juce::String();
}
} // namespace app::detail

AudioOutput::AudioOutput (juce::AudioDeviceManager& manager, platform::OutputWatcher::Options watcherOptions)
    : deviceManager (manager), chosen (settings::audioOutput())
{
    deviceManager.addChangeListener (this);

    // The callbacks run on the message thread and only while the watcher lives, which is
    // never longer than this object.
    platform::OutputWatcher::Callbacks callbacks;
    callbacks.defaultChanged = [this] { systemDefaultChanged(); };
    callbacks.listChanged = [this] { changeListenerCallback (&deviceManager); };
    watcher = platform::OutputWatcher::create (deviceManager, std::move (callbacks), std::move (watcherOptions));

    apply();
}

AudioOutput::~AudioOutput()
{
    watcher.reset();
    deviceManager.removeChangeListener (this);
    masterReference.clear();
}

void AudioOutput::apply()
{
    auto& types = deviceManager.getAvailableDeviceTypes();
    if (types.isEmpty())
        return;

    auto* type = types.getFirst();
    for (auto* t : types)
        if (t->getTypeName() == deviceManager.getCurrentAudioDeviceType())
            type = t;

    type->scanForDevices();
    const auto target = app::detail::outputTarget (chosen, type->getDeviceNames (false), type->getDefaultDeviceIndex (false));
    if (target.isEmpty() || applying)
        return;

    const auto* open = deviceManager.getCurrentAudioDevice();
    if ((open != nullptr ? open->getName() : juce::String()) == target)
        return;

    const auto wasApplying = applying;
    applying = true;

    auto setup = deviceManager.getAudioDeviceSetup();
    setup.outputDeviceName = target;
    setup.inputDeviceName = {};
    setup.inputChannels.clear();
    setup.useDefaultInputChannels = false;
    setup.useDefaultOutputChannels = true;
    setup.sampleRate = 0;
    setup.bufferSize = 0;
    // A failure leaves the manager as it was; the settings dialog shows what is really open.
    deviceManager.setAudioDeviceSetup (setup, true);

    sendChangeMessage();
    applying = wasApplying;
}

void AudioOutput::choose (const juce::String& name)
{
    chosen = name;
    writeSetting ("audioOutput", name);
    apply();
    sendChangeMessage();
}

void AudioOutput::changeListenerCallback (juce::ChangeBroadcaster*)
{
    if (! applying)
        apply();
    sendChangeMessage();
}

void AudioOutput::systemDefaultChanged()
{
    // A chosen device is never given up because the system's default moved.
    if (chosen.isEmpty())
        apply();
}

} // namespace tc
