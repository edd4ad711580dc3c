#pragma once

#include <juce_audio_devices/juce_audio_devices.h>

#include <functional>
#include <memory>

namespace tc::platform
{

struct OutputWatcherCallbacks
{
    std::function<void()> defaultChanged;
    std::function<void()> listChanged;
};

struct OutputWatcherOptions
{
    /** How often the probe looks. */
    int intervalMs = 1500;
    /** Text that changes whenever the devices may have changed; runs once when the watcher
        is made, then on the watcher's thread. Empty: the system's own (the sound cards the kernel lists). */
    std::function<juce::String()> probe;
    /** A fresh instance of the named device type, or nullptr when it cannot be made.
        Empty: the system's own (ALSA). */
    std::function<std::unique_ptr<juce::AudioIODeviceType> (const juce::String& typeName)> makeType;
};

/** Watches the system's output devices for a device manager: tells, on the message thread,
    when the default output or the list of outputs of the manager's current device type has
    changed. Device types that do not rescan by themselves are replaced in the manager by a
    fresh, scanned instance before the callbacks run, so the manager's lists are current.

    A cheap probe runs on a thread of its own; the device type is only touched on the
    message thread, and only after the probe saw something change. Create and destroy on
    the message thread; nothing is called after destruction. */
class OutputWatcher
{
public:
    using Callbacks = OutputWatcherCallbacks;
    using Options = OutputWatcherOptions;

    virtual ~OutputWatcher() = default;

    /** Starts watching; `manager` must outlive the watcher. */
    static std::unique_ptr<OutputWatcher> create (juce::AudioDeviceManager& manager, Callbacks callbacks,
                                                  Options options = {});
};

} // namespace tc::platform
