#pragma once

#include "analysis/tracking/Grid.h"

#include <juce_audio_devices/juce_audio_devices.h>
#include <juce_audio_formats/juce_audio_formats.h>

#include <atomic>
#include <memory>
#include <vector>

namespace tc
{

/** The open track, unstretched, with metronome clicks on its own copy of the beat grid: a
    higher click on the first beat of each bar. Under the clicks the music is lowered by
    `duck` for loud tracks; the music level moves through a 50 ms ramp; a soft clipper keeps
    the sum within full scale.

    Threads: getNextAudioBlock runs on the audio device thread and never allocates or waits:
    it only try-enters `gridLock`, and a block that finds it busy gets no clicks.
    prepareToPlay and releaseResources come from the device side. Everything else, and
    every write to `grid`, `clicks` or `lastBeat` (under `gridLock`), is the message
    thread's; the message thread reads `grid` without the lock, being its only writer. The
    main window works on the members directly or through the helpers below. */
class Player : public juce::AudioSource
{
public:
    /** One scheduled click. cursor is the index into the sound at the next block's start;
        negative when the click starts inside that block, at sample -cursor. */
    struct Click
    {
        const juce::AudioBuffer<float>* sound = nullptr;
        int cursor = 0;
    };

    /** What a track's loudness makes of the clicks: click gain (linear, +3 to +6 dB) and how
        far the music is lowered under the metronome (dB, 0 to 3). */
    struct TrackLevels
    {
        float clickGain = 1.4125375f;
        float duck = 0.0f;
    };

    Player();
    ~Player() override;

    void prepareToPlay (int samplesPerBlockExpected, double sampleRate) override;
    void releaseResources() override;
    void getNextAudioBlock (const juce::AudioSourceChannelInfo& info) override;

    /** Raises resync and starts the transport; nothing without a source or while playing. */
    void play();

    // What the main window does with the player, message thread only.

    /** Stops playback (waits up to 1 s for the audio thread to go quiet), detaches and deletes
        the old reader, and plays `reader` from now on, read ahead by 65536 samples and
        resampled to the device rate. A null reader leaves the player without a track. */
    void load (std::unique_ptr<juce::AudioFormatReader> reader);

    /** The grid the metronome follows from the next block on, with the click schedule reset:
        a sounding click is cut. */
    void setGrid (Grid newGrid);

    /** One beat of the grid moved to `seconds` (a marker drag), with the click schedule
        reset: the next click sounds where the beat is now. Nothing for an index outside
        the beats or on a speech grid, whose clicks are the player's own. */
    void moveBeat (int index, double seconds);

    /** Moves the play position to t seconds, kept within the track, and resets the clicks. */
    void seek (double seconds);

    /** Stops playback, waiting up to 1 s for the audio thread to notice. */
    void stop();

    /** No track: no source, no reader, a grid without beats. */
    void close();

    /** The transport's position in seconds (0 without a rate). */
    double position() const;

    /** Sets clickGain and duck from a track's loudness. */
    void setLoudness (float loudnessDb);

    /** The click gain and duck of a track at that loudness (dB). */
    static TrackLevels levelsFor (float loudnessDb);

    /** The grid the player clicks for an analysed grid: the grid itself, except that a
        speech gets a steady 124 BPM grid over the track's duration (seconds) with the 1 of
        a bar on its first word. */
    static Grid clickGrid (const Grid& analysed, double duration);

    // Members in this order; see the class comment for which thread touches which.

    double playhead = 0.0;                          // audio thread: track time of the next block
    std::atomic<bool> resync { true };              // re-read the position, jump the gain ramp
    juce::AudioBuffer<float> accentClick;           // first beat of a bar
    juce::AudioBuffer<float> beatClick;             // other beats
    std::vector<Click> clicks;                      // under gridLock; never above 16
    double lastBeat = -1e9;                         // under gridLock: beats scheduled up to here
    juce::TimeSliceThread readAhead { "Tactora read-ahead" };
    juce::AudioTransportSource transport;
    std::unique_ptr<juce::AudioFormatReaderSource> readerSource;
    Grid grid;                                      // written under gridLock
    juce::SpinLock gridLock;
    double deviceRate = 44100.0;
    std::atomic<bool> metronomeOn { true };
    std::atomic<float> metronomeLevel { 0.7f };
    std::atomic<float> clickGain { 1.4125375f };
    std::atomic<float> duck { 0.0f };               // dB
    std::atomic<float> musicLevel { 1.0f };
    juce::SmoothedValue<float> gain { 1.0f };       // audio thread, linear

private:
    void scheduleClicks (double t0, double t1, int numSamples);
    void mixClicks (const juce::AudioSourceChannelInfo& info);
    void applyMusicGain (const juce::AudioSourceChannelInfo& info);

    // The audio thread's clock, counted in samples from the last resync so that block after
    // block adds no rounding: playhead = resyncTime + samplesSinceResync / deviceRate.
    double resyncTime = 0.0;
    juce::int64 samplesSinceResync = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Player)
};

} // namespace tc
