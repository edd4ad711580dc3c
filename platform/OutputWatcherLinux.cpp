#include "platform/OutputWatcher.h"

#include <fstream>
#include <sstream>

namespace tc::platform
{
namespace
{
// The kernel's lists change when a sound card comes or goes; reading them is cheap and
// touches no audio library from this thread.
juce::String soundCardProbe()
{
    std::string all;
    for (auto path : { "/proc/asound/cards", "/proc/asound/pcm" })
    {
        std::ifstream in (path);
        std::stringstream s;
        s << in.rdbuf();
        all += s.str();
    }
    return juce::String (all);
}

std::unique_ptr<juce::AudioIODeviceType> systemType (const juce::String& typeName)
{
    // JUCE's ALSA type scans only once per instance; a fresh one sees the cards of now.
    if (typeName == "ALSA")
        return std::unique_ptr<juce::AudioIODeviceType> (juce::AudioIODeviceType::createAudioIODeviceType_ALSA());
    return nullptr;
}

struct Snapshot
{
    juce::StringArray names;
    juce::String defaultName;

    bool operator== (const Snapshot& o) const { return names == o.names && defaultName == o.defaultName; }
};

Snapshot snapshotOf (juce::AudioIODeviceType& type)
{
    type.scanForDevices();
    Snapshot s;
    s.names = type.getDeviceNames (false);
    const auto index = type.getDefaultDeviceIndex (false);
    s.defaultName = juce::isPositiveAndBelow (index, s.names.size()) ? s.names[index] : juce::String();
    return s;
}

class LinuxOutputWatcher final : public OutputWatcher, private juce::Thread
{
public:
    LinuxOutputWatcher (juce::AudioDeviceManager& m, Callbacks c, Options o)
        : juce::Thread ("Tactora output watcher"), manager (m), callbacks (std::move (c)), options (std::move (o))
    {
        if (! options.probe)
            options.probe = soundCardProbe;
        if (! options.makeType)
            options.makeType = systemType;
        if (auto* type = manager.getCurrentDeviceTypeObject())
            last = snapshotOf (*type);
        // The first look happens here, so a change made right after creation is not missed.
        seen = options.probe();
        self = this;
        startThread();
    }

    ~LinuxOutputWatcher() override
    {
        // The thread only waits and probes, so it sees the request well within the time-out.
        stopThread (10000);
    }

private:
    void run() override
    {
        while (! threadShouldExit())
        {
            wait (options.intervalMs);
            if (threadShouldExit())
                break;
            auto now = options.probe();
            if (now == seen)
                continue;
            seen = std::move (now);
            juce::MessageManager::callAsync ([target = self] {
                if (auto* w = target.get())
                    w->refresh();
            });
        }
    }

    // Message thread.
    void refresh()
    {
        auto* current = manager.getCurrentDeviceTypeObject();
        if (current == nullptr)
            return;

        auto fresh = options.makeType (current->getTypeName());
        Snapshot now;
        if (fresh != nullptr)
        {
            now = snapshotOf (*fresh);
            if (! (snapshotOf (*current) == now))
            {
                // The manager's type still holds its first scan: put the fresh one in its place
                // so the manager can open what is there now.
                manager.removeAudioDeviceType (current);
                manager.addAudioDeviceType (std::move (fresh));
            }
        }
        else
        {
            now = snapshotOf (*current);
        }

        const bool listDiffers = now.names != last.names;
        const bool defaultDiffers = now.defaultName != last.defaultName;
        last = now;
        if (listDiffers && callbacks.listChanged)
            callbacks.listChanged();
        if (defaultDiffers && callbacks.defaultChanged)
            callbacks.defaultChanged();
    }

    juce::AudioDeviceManager& manager;
    const Callbacks callbacks;
    Options options;
    juce::String seen;                              // the watcher's thread, after construction
    Snapshot last;                                  // message thread
    juce::WeakReference<LinuxOutputWatcher> self;   // made before the thread starts; copied there

    JUCE_DECLARE_WEAK_REFERENCEABLE (LinuxOutputWatcher)
    JUCE_DECLARE_NON_COPYABLE (LinuxOutputWatcher)
};
} // namespace

std::unique_ptr<OutputWatcher> OutputWatcher::create (juce::AudioDeviceManager& manager, Callbacks callbacks, Options options)
{
    return std::make_unique<LinuxOutputWatcher> (manager, std::move (callbacks), std::move (options));
}

} // namespace tc::platform
