/*
 * Declares an audio source that plays through a JUCE transport, with the beat grid, click buffers
 * and atomic levels kept beside it.
 */
#pragma once

// Stand-in until the player lands from its own branch.

#include "analysis/tracking/Grid.h"

#include <juce_audio_devices/juce_audio_devices.h>
#include <juce_audio_formats/juce_audio_formats.h>

#include <atomic>
#include <memory>
#include <vector>

namespace tc
{

class Player : public juce::AudioSource
{
public:
    struct Click
    {
        // Not owned: the buffer must outlive the click that points to it.
        const juce::AudioBuffer<float>* sound = nullptr;
        int cursor = 0;
    };

    Player();
    ~Player() override;

    void prepareToPlay (int samplesPerBlockExpected, double sampleRate) override;
    void releaseResources() override;
    void getNextAudioBlock (const juce::AudioSourceChannelInfo& info) override;
    void play();

    double playhead = 0.0;
    std::atomic<bool> resync { true };
    juce::AudioBuffer<float> accentClick, beatClick;
    std::vector<Click> clicks;
    double lastBeat = -1e9;
    juce::TimeSliceThread readAhead { "Tactora read-ahead" };
    // Declared after readAhead, so it is destroyed first, while the thread object still exists.
    juce::AudioTransportSource transport;
    std::unique_ptr<juce::AudioFormatReaderSource> readerSource;
    Grid grid;
    juce::SpinLock gridLock;
    double deviceRate = 44100.0;
    std::atomic<bool> metronomeOn { true };
    std::atomic<float> metronomeLevel { 0.7f };
    // A linear factor, not decibels: 1.4125375 is 10^(3/20), or +3 dB.
    std::atomic<float> clickGain { 1.4125375f };
    std::atomic<float> duck { 0.0f };
    std::atomic<float> musicLevel { 1.0f };
};

} // namespace tc
