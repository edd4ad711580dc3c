/*
 * Plays a track through a JUCE transport and mixes metronome clicks into the same block. For each
 * block getNextAudioBlock() takes up a pending resync, pulls the music, applies the ducked music
 * gain, schedules and mixes the clicks that fall inside the block, and soft-clips the sum. The
 * message thread steers it through atomics and through the grid and click list guarded by
 * gridLock; any jump in position has to raise resync so that the sample-counted clock starts again
 * from the transport.
 */
#include "ui/playback/Player.h"

#include <algorithm>
#include <cmath>

namespace tc
{
namespace
{
constexpr int readAheadSamples = 65536;
constexpr size_t maxClicks = 16;
constexpr double rampSeconds = 0.05;
constexpr double clickSeconds = 0.05;
constexpr double speechPeriod = 60.0 / 124.0;

// Up to 0.9 the signal passes unchanged; above that tanh bends it towards 1, joining with the same
// slope so there is no kink. An input of 1.0 gives about 0.976. NaN and infinity become silence.
float softClip (float x)
{
    if (! std::isfinite (x))
        return 0.0f;
    const float a = std::abs (x);
    if (a <= 0.9f)
        return x;
    return std::copysign (0.9f + 0.1f * std::tanh ((a - 0.9f) / 0.1f), x);
}

// A sine that starts at zero and decays exponentially: after 50 ms the envelope is down to about 1
// % of the peak, so the end of the buffer makes no audible step.
juce::AudioBuffer<float> clickSound (double rate, int length, double peak, double hz)
{
    juce::AudioBuffer<float> sound (1, length);
    auto* out = sound.getWritePointer (0);
    for (int i = 0; i < length; ++i)
    {
        const double s = (double) i / rate;
        out[i] = (float) (peak * std::exp (-90.0 * s) * std::sin (2.0 * juce::MathConstants<double>::pi * hz * s));
    }
    return sound;
}
} // namespace

Player::Player()
{
    clicks.reserve (maxClicks);
    readAhead.startThread (juce::Thread::Priority::normal);
}

Player::~Player()
{
    // readerSource is declared after transport and is therefore destroyed before it. Detaching
    // here keeps the transport from holding a deleted source, and takes its buffering off the
    // read-ahead thread before that thread stops.
    transport.setSource (nullptr);
    readAhead.stopThread (2000);
}

void Player::prepareToPlay (int samplesPerBlockExpected, double sampleRate)
{
    deviceRate = sampleRate;
    transport.prepareToPlay (samplesPerBlockExpected, sampleRate);

    // The ramp length is counted in samples, so it is set again for each device rate: 2400 steps
    // at 48 kHz. The resync raised below makes the first block jump to its real target instead of
    // ramping from 1.
    gain.reset ((int) std::floor (rampSeconds * sampleRate));
    gain.setCurrentAndTargetValue (1.0f);

    // Made before the lock is taken, so the audio thread finds it busy only for the swap.
    const int length = std::max ((int) (clickSeconds * sampleRate), 1);
    auto accent = clickSound (sampleRate, length, 0.5, 1600.0);
    auto beat = clickSound (sampleRate, length, 0.33, 1000.0);

    const juce::SpinLock::ScopedLockType lock (gridLock);
    accentClick = std::move (accent);
    beatClick = std::move (beat);
    // Scheduled clicks point at the two buffers just replaced, and their cursors count samples of
    // the earlier sounds, so they go in the same locked section.
    clicks.clear();
    clicks.reserve (maxClicks);
    resync = true;
}

void Player::releaseResources()
{
    transport.releaseResources();
}

void Player::getNextAudioBlock (const juce::AudioSourceChannelInfo& info)
{
    // Reads and lowers the flag in one step, so a request raised while this block runs survives
    // for the next one.
    const bool jumped = resync.exchange (false);
    if (jumped)
    {
        resyncTime = transport.getCurrentPosition();
        samplesSinceResync = 0;
        playhead = resyncTime;
    }

    // Read before the transport runs, because the transport can stop itself at the end of the
    // track within this call; that last block still gets its clicks.
    const bool wasPlaying = transport.isPlaying();
    transport.getNextAudioBlock (info);

    float duckFactor = 1.0f;
    const float level = metronomeLevel.load();
    const float duckDb = duck.load();
    if (metronomeOn.load() && std::isfinite (level) && duckDb > 0.0f)
    {
        // The lowering follows the metronome level and reaches duckDb at 0.7, with a cap of 3 dB.
        // With a duck of 3, level 0.7 lowers the music by 3 dB (factor 0.708) and level 0.35 by
        // 1.5 dB (0.841).
        const float c = std::min (3.0f, std::clamp (level, 0.0f, 1.0f) * duckDb / 0.7f);
        if (c > 0.0f)
            duckFactor = std::pow (10.0f, -c / 20.0f);
    }
    const float music = musicLevel.load();
    // Squaring gives the control a finer low end: 0.5 becomes a factor of 0.25, about -12 dB. NaN
    // counts as full level, since clamp would pass it on.
    const float musicFactor = std::isnan (music) ? 1.0f : juce::square (std::clamp (music, 0.0f, 1.0f));
    const float target = duckFactor * musicFactor;

    if (jumped)
        gain.setCurrentAndTargetValue (target);
    else
        gain.setTargetValue (target);
    // Applied before the clicks are mixed in, so neither the music level nor the ducking touches
    // them.
    applyMusicGain (info);

    if (! wasPlaying)
    {
        if (gridLock.tryEnter())
        {
            clicks.clear();
            gridLock.exit();
        }
    }
    else
    {
        const double t0 = playhead;
        // The clock moves on before the lock is tried. A block that misses the lock loses its
        // clicks, but the next one still starts at the right track time.
        samplesSinceResync += info.numSamples;
        playhead = resyncTime + (double) samplesSinceResync / deviceRate;

        if (gridLock.tryEnter())
        {
            scheduleClicks (t0, playhead, info.numSamples);
            mixClicks (info);
            gridLock.exit();
        }
    }

    auto& buffer = *info.buffer;
    // Asking for a write pointer would drop the clear flag, so a silent block leaves here. Mixing
    // clicks has already dropped it, so a block with clicks goes on to the clipper.
    if (buffer.hasBeenCleared())
        return;
    for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
    {
        auto* samples = buffer.getWritePointer (ch, info.startSample);
        for (int i = 0; i < info.numSamples; ++i)
            samples[i] = softClip (samples[i]);
    }
}

void Player::applyMusicGain (const juce::AudioSourceChannelInfo& info)
{
    auto& buffer = *info.buffer;
    const int channels = buffer.getNumChannels();

    if (! gain.isSmoothing())
    {
        // applyGain leaves a gain of exactly 1 and a block flagged as clear alone.
        for (int ch = 0; ch < channels; ++ch)
            buffer.applyGain (ch, info.startSample, info.numSamples, gain.getCurrentValue());
        return;
    }
    if (channels == 0)
    {
        // Nothing to multiply, but the ramp still has to advance by the block's length to end on
        // time.
        gain.skip (info.numSamples);
        return;
    }
    auto* const* out = buffer.getArrayOfWritePointers();
    for (int i = 0; i < info.numSamples; ++i)
    {
        const float v = gain.getNextValue();
        for (int ch = 0; ch < channels; ++ch)
            out[ch][info.startSample + i] *= v;
    }
}

void Player::scheduleClicks (double t0, double t1, int numSamples)
{
    if (grid.beats.size() < 2 || accentClick.getNumSamples() < 2)
        return;

    // The block covers the whole beats from b0 inclusive to b1 exclusive, so a beat on a block
    // border sounds once. From 3.98 to 4.01 only beat 4 is scheduled.
    const double b0 = grid.beatAtTime (t0), b1 = grid.beatAtTime (t1);
    // A jump of 8 beats or more is a seek the audio thread has not seen yet: nothing sounds.
    if (metronomeOn.load() && b1 > b0 && b1 - b0 < 8.0 && b1 > std::ceil (b0))
    {
        for (double k = std::ceil (b0); k < b1; k += 1.0)
        {
            if (lastBeat > k || clicks.size() >= maxClicks)
                continue;
            const double tk = grid.timeAtBeat (k);
            const bool barStart = grid.barAndBeat ((long long) k).second == 0;
            // Rounding may land on the first sample of the next block, hence the clamp. A beat 10
            // ms into the block at 48 kHz gets offset 480 and cursor -480.
            const auto offset = std::clamp (std::lround ((tk - t0) * deviceRate), 0L, (long) numSamples - 1);
            clicks.push_back ({ barStart ? &accentClick : &beatClick, -(int) offset });
        }
    }
    // Also moved on while the metronome is off. Seeking, a new grid and a dragged beat reset it to
    // -1e9, which lets earlier beats click again.
    lastBeat = b1;
}

void Player::mixClicks (const juce::AudioSourceChannelInfo& info)
{
    const float level = metronomeLevel.load();
    float g = std::isfinite (level) ? std::clamp (level * clickGain.load(), 0.0f, 1.8f) : 0.0f;
    // clamp passes NaN through, which a clickGain that is not finite can produce, so the product
    // is checked again.
    if (! std::isfinite (g))
        g = 0.0f;

    auto& buffer = *info.buffer;
    const int channels = buffer.getNumChannels();
    auto* const* out = channels > 0 ? buffer.getArrayOfWritePointers() : nullptr;

    for (auto& click : clicks)
    {
        const int length = click.sound->getNumSamples();
        const float* sound = click.sound->getReadPointer (0);
        // A cursor of -100 starts the sound at sample 100 of this block; after a block of 512 the
        // cursor is 412, where the next block goes on.
        for (int i = std::max (0, -click.cursor); i < info.numSamples; ++i)
        {
            const int j = click.cursor + i;
            if (j >= length)
                break;
            for (int ch = 0; ch < channels; ++ch)
                out[ch][info.startSample + i] += sound[j] * g;
        }
        click.cursor += info.numSamples;
    }
    clicks.erase (std::remove_if (clicks.begin(), clicks.end(),
                                  [] (const Click& c) { return c.cursor >= c.sound->getNumSamples(); }),
                  clicks.end());
}

void Player::play()
{
    // Raised before the start, so the first block that plays already takes its time from the
    // transport.
    resync = true;
    transport.start();
}

void Player::load (std::unique_ptr<juce::AudioFormatReader> reader)
{
    transport.stop();
    // The transport has to let go of the old source before the next line deletes it.
    transport.setSource (nullptr);
    readerSource.reset();
    if (reader == nullptr)
        return;

    // Read now, because the reader is handed over on the next line; the true there makes the
    // reader source its owner.
    const double rate = reader->sampleRate;
    readerSource = std::make_unique<juce::AudioFormatReaderSource> (reader.release(), true);
    readerSource->setLooping (false);
    transport.setSource (readerSource.get(), readAheadSamples, &readAhead, rate);
}

void Player::setGrid (Grid newGrid)
{
    {
        const juce::SpinLock::ScopedLockType lock (gridLock);
        std::swap (grid, newGrid);
        lastBeat = -1e9;
        clicks.clear();
    }
    // newGrid now holds the old grid, freed here outside the lock.
}

void Player::moveBeat (int index, double seconds)
{
    if (index < 0 || index >= (int) grid.beats.size() || grid.kind == Grid::speech)
        return;
    const juce::SpinLock::ScopedLockType lock (gridLock);
    grid.beats[(size_t) index] = seconds;
    lastBeat = -1e9;
    clicks.clear();
}

void Player::seek (double seconds)
{
    const double end = std::max (0.0, transport.getLengthInSeconds() - 0.01);
    // The target stays 10 ms short of the end: on a 180 s track, 200 becomes 179.99. Negative and
    // NaN times go to 0, and so does any time without a track.
    const double p = (seconds < 0.0 || std::isnan (seconds)) ? 0.0 : std::min (seconds, end);
    transport.setPosition (p);
    // Raised after the new position is set; the other way round, the audio thread could use up the
    // flag and read the old position.
    resync = true;

    const juce::SpinLock::ScopedLockType lock (gridLock);
    lastBeat = -1e9;
    clicks.clear();
}

void Player::stop()
{
    transport.stop();
}

void Player::close()
{
    transport.setSource (nullptr);
    readerSource.reset();
    setGrid (Grid {});
}

double Player::position() const
{
    return transport.getCurrentPosition();
}

void Player::setLoudness (float loudnessDb)
{
    const auto levels = levelsFor (loudnessDb);
    clickGain = levels.clickGain;
    duck = levels.duck;
}

Player::TrackLevels Player::levelsFor (float loudnessDb)
{
    // Maps -16 to -10 dB onto 0 to 1. A track at -13 dB gives v = 0.5, so clicks at +4.5 dB
    // (1.679) and a duck of 1.5 dB; a loudness that is not finite counts as quiet.
    const float v = std::isfinite (loudnessDb) ? std::clamp ((loudnessDb + 16.0f) / 6.0f, 0.0f, 1.0f) : 0.0f;
    return { std::pow (10.0f, (3.0f + 3.0f * v) / 20.0f), 3.0f * v };
}

Grid Player::clickGrid (const Grid& analysed, double duration)
{
    Grid out = analysed;
    if (out.kind != Grid::speech)
        return out;

    // A steady 124 BPM grid whose 1 falls on the first word, the analysed grid untouched.
    const double word = std::isfinite (out.firstWord) ? out.firstWord : 0.0;
    // The first beat is the word's time moved back by whole periods. A word at 3.0 s lies 6
    // periods after a first beat at about 0.097 s.
    const double first = std::fmod (word, speechPeriod);
    out.beats.clear();
    // The check on duration keeps an infinite one from looping without end; the grid then has no
    // beats. Times are multiplied out rather than summed, so rounding does not build up.
    for (long long k = 0; std::isfinite (duration); ++k)
    {
        const double t = first + (double) k * speechPeriod;
        if (! (t < duration))
            break;
        out.beats.push_back (t);
    }
    // lround recovers the whole number of periods despite fmod's rounding. In the example 6 % 4
    // makes beat 2 the 1, one bar before the word's beat 6.
    out.one = (int) (std::lround ((word - first) / speechPeriod) % 4);
    out.tempo = 124.0;
    return out;
}

} // namespace tc
