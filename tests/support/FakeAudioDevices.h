/*
 * Stands in for the system's audio devices, so that tests can change the device list and watch
 * what gets opened. A test edits one FakeSystem; a FakeType copies its list when scanned and
 * creates FakeDevice objects from that copy, and each device reports its opens back to the same
 * FakeSystem. Types and devices hold it by reference, so it must outlive them.
 */
#pragma once

#include <juce_audio_devices/juce_audio_devices.h>

#include <atomic>
#include <memory>
#include <mutex>

namespace tc::test
{

/** What the system offers: a test changes it, the stand-in device types read it. */
struct FakeSystem
{
    // Guards names and defaultIndex, which belong together; version is atomic and can be read
    // without it.
    std::mutex lock;
    juce::StringArray names;
    int defaultIndex = 0;
    std::atomic<int> version { 0 };
    int opens = 0; // message thread

    void set (juce::StringArray n, int d)
    {
        const std::lock_guard<std::mutex> g (lock);
        names = std::move (n);
        defaultIndex = d;
        // Raised while the lock is still held, so whoever sees the new number and then takes the
        // lock finds the new names.
        ++version;
    }
};

class FakeDevice : public juce::AudioIODevice
{
public:
    FakeDevice (const juce::String& deviceName, FakeSystem& s) : juce::AudioIODevice (deviceName, "Fake"), system (s) {}

    juce::StringArray getOutputChannelNames() override { return { "L", "R" }; }
    juce::StringArray getInputChannelNames() override { return {}; }
    juce::Array<double> getAvailableSampleRates() override { return { 48000.0 }; }
    juce::Array<int> getAvailableBufferSizes() override { return { 512 }; }
    int getDefaultBufferSize() override { return 512; }
    // Always succeeds, an empty string meaning no error in JUCE. The requested rate and buffer
    // size are ignored: the device stays at 48000 Hz and 512 samples. Every call counts, a
    // repeated open included.
    juce::String open (const juce::BigInteger&, const juce::BigInteger& outputs, double, int) override
    {
        ++system.opens;
        active = outputs;
        isOpenNow = true;
        return {};
    }
    void close() override
    {
        // Stopping first lets the callback hear of the stop while isOpen() is still true.
        stop();
        isOpenNow = false;
    }
    bool isOpen() override { return isOpenNow; }
    // As the system's devices do, the callback hears of the start and the stop (it is never
    // asked for audio).
    void start (juce::AudioIODeviceCallback* c) override
    {
        callback = c;
        if (callback != nullptr)
            callback->audioDeviceAboutToStart (this);
        playing = true;
    }
    void stop() override
    {
        // Only a playing device reports a stop, so stop() followed by close() notifies the
        // callback once.
        if (playing && callback != nullptr)
            callback->audioDeviceStopped();
        playing = false;
        callback = nullptr;
    }
    bool isPlaying() override { return playing; }
    juce::String getLastError() override { return {}; }
    int getCurrentBufferSizeSamples() override { return 512; }
    double getCurrentSampleRate() override { return 48000.0; }
    int getCurrentBitDepth() override { return 24; }
    juce::BigInteger getActiveOutputChannels() const override { return active; }
    juce::BigInteger getActiveInputChannels() const override { return {}; }
    int getOutputLatencyInSamples() override { return 0; }
    int getInputLatencyInSamples() override { return 0; }

private:
    FakeSystem& system;
    juce::BigInteger active;
    juce::AudioIODeviceCallback* callback = nullptr;
    bool isOpenNow = false, playing = false;
};

/** Scans once per instance, like the system's own type, so a watcher must bring fresh ones. */
class FakeType : public juce::AudioIODeviceType
{
public:
    explicit FakeType (FakeSystem& s) : juce::AudioIODeviceType ("Fake"), system (s) {}

    void scanForDevices() override
    {
        // A second scan changes nothing: after a scan that found one device, a set() with two
        // still leaves this instance listing one.
        if (scanned)
            return;
        scanned = true;
        const std::lock_guard<std::mutex> g (system.lock);
        // Copied under the lock, so the queries below read this instance's own list without
        // locking.
        names = system.names;
        defaultIndex = system.defaultIndex;
    }
    juce::StringArray getDeviceNames (bool input) const override { return input ? juce::StringArray() : names; }
    int getDefaultDeviceIndex (bool input) const override { return input ? -1 : defaultIndex; }
    int getIndexOfDevice (juce::AudioIODevice* d, bool input) const override
    {
        return input || d == nullptr ? -1 : names.indexOf (d->getName());
    }
    bool hasSeparateInputsAndOutputs() const override { return true; }
    juce::AudioIODevice* createDevice (const juce::String& output, const juce::String&) override
    {
        // Checked against the scanned copy, not the current system: before a scan nothing can be
        // created, and a name removed since the scan still can. The caller owns the device.
        return names.contains (output) ? new FakeDevice (output, system) : nullptr;
    }

private:
    FakeSystem& system;
    bool scanned = false;
    juce::StringArray names;
    int defaultIndex = 0;
};

} // namespace tc::test
