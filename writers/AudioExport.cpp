/*
 * Renders a track at one constant tempo in two passes. After run has checked the request and the
 * grid, stretch feeds the source through a time stretcher in fixed output blocks, at a rate read
 * from the beat grid, and writes a 32-bit temporary WAV while noting the frames that are too loud.
 * Then finish reads that file back, passes the noted peaks to catchPeaks and writes the chosen
 * format to a second temporary file, which replaces the target as the last step. Positions in both
 * passes are output frames counted from startBeat, and sourceTime turns them into source seconds.
 * A failure or a cancel returns before the target is replaced.
 */
#include "writers/AudioExport.h"

#include "analysis/audio/AudioFormats.h"
#include "text/LocaleFreeNumbers.h"
#include "text/Translations.h"
#include "writers/AudioFileWriting.h"
#include "writers/GridCheck.h"
#include "writers/Relocks.h"
#include "writers/Stretcher.h"

#include <cmath>

namespace tc::audioexport
{
namespace
{
// The output step of the stretch loop and also the span over which rateAt averages, so a block's
// rate fits the input it is given.
constexpr int outBlock = 1024;
constexpr int copyBlock = 65536;
// A source with more channels is rendered with this many.
constexpr int maxChannels = 8;
constexpr float loudestInput = 64.0f;

// Source frames [start, start + n) into buffer; what lies outside the source stays silent,
// and garbage (NaN, infinities, absurd levels) reaches the stretcher as silence.
bool readInput (juce::AudioFormatReader& reader, juce::AudioBuffer<float>& buffer, int64_t start, int count)
{
    // Holds at least one frame even for a count of 0, and keeps memory it already has, so repeated
    // calls rarely allocate.
    buffer.setSize (buffer.getNumChannels(), std::max (count, 1), false, false, true);
    buffer.clear();
    // A start before the file is normal, since the lead-in and the intro can reach there. With
    // start -100 and a count of 1024, source frames 0 to 923 go in at offset 100, and the first
    // 100 stay silent.
    const auto from = std::max<int64_t> (start, 0);
    const auto to = std::min<int64_t> (start + count, reader.lengthInSamples);
    bool ok = true;
    if (to > from)
        ok = reader.read (&buffer, (int) (from - start), (int) (to - from), from, true, true);

    for (int channel = 0; channel < buffer.getNumChannels(); ++channel)
    {
        auto* samples = buffer.getWritePointer (channel);
        for (int index = 0; index < count; ++index)
            if (! std::isfinite (samples[index]) || std::abs (samples[index]) > loudestInput)
                samples[index] = 0.0f;
    }
    return ok;
}

int outputBits (Format format, const juce::AudioFormatReader& source, bool needsWav)
{
    if (format == Format::wav)
    {
        // WAV keeps floating point at 32 bits; the other format gets 24 for such a source.
        if (source.usesFloatingPointData && ! needsWav)
            return 32;
        // needsWav gives 24 bits whatever the source holds; otherwise a source of up to 16 bits
        // stays at 16 and a deeper one gets 24.
        return (source.bitsPerSample <= 16 && ! needsWav) ? 16 : 24;
    }
    return (source.usesFloatingPointData || needsWav || source.bitsPerSample > 16) ? 24 : 16;
}

// Holds references to the caller's analysis, target and progress function, so it must not outlive
// the call that made it.
struct Render
{
    const Analysis& analysis;
    const juce::File& out;
    Format format;
    double bpm;
    const std::function<bool (double)>& progress;
    bool includeIntro;
    int meter;

    juce::Result cantWrite() const { return juce::Result::fail (tr ("Can't write %1", out.getFullPathName())); }
    static juce::Result damagedGrid() { return juce::Result::fail (tr ("The beat grid of this track is damaged: analyse it again.")); }
    static juce::Result cancelled() { return juce::Result::fail (tr ("Cancelled")); }

    juce::Result run()
    {
        const auto& grid = analysis.grid;
        const double gridTempo = grid.tempo;
        // Testing for not greater than 0 refuses a NaN tempo along with zero and negative ones.
        if (analysis.error.isNotEmpty() || grid.beats.size() < 2 || grid.kind == Grid::speech || ! (gridTempo > 0.0))
            return juce::Result::fail (tr ("A speech has no beat grid, so it can't be exported at a tempo."));
        // The small tolerance lets exactly half and exactly double the grid's tempo through
        // despite rounding: at 120 BPM the range is 60 to 240. A NaN tempo fails here too.
        if (! (bpm >= 0.5 * gridTempo - 1e-6 && bpm <= 2.0 * gridTempo + 1e-6))
            return juce::Result::fail (tr ("Choose a tempo between %1 and %2 BPM.", tempoText (0.5 * gridTempo), tempoText (2.0 * gridTempo)));
        // Asked before the long work starts, so a target that can't be replaced fails at once.
        if (! tc::writers::detail::replaceable (out))
            return cantWrite();

        std::unique_ptr<juce::AudioFormatReader> source (formats().createReaderFor (analysis.file));
        if (source == nullptr || source->lengthInSamples <= 0 || ! (source->sampleRate > 0.0))
            return juce::Result::fail (tr ("Can't read %1", analysis.file.getFileName()));

        const int bits = outputBits (format, *source, analysis.needsWav);
        sampleRate = source->sampleRate;
        channels = juce::jlimit (1, maxChannels, (int) source->numChannels);
        // At 120 BPM and 48000 Hz this is 2 / 48000, or one beat in 24000 frames.
        beatsPerFrame = bpm / 60.0 / sampleRate;
        const int beatsPerBar = (meter == 3 || meter == 4) ? meter : grid.meter();
        // The intro is a whole number of bars, so the 1 still falls on a bar line of the output:
        // two bars of 4 start at beat -8, which puts the 1 at frame 192000 in the example above.
        startBeat = includeIntro ? -(double) introBars (analysis, beatsPerBar) * beatsPerBar : 0.0;

        const double duration = (double) source->lengthInSamples / sampleRate;
        if (gridProblem (grid, duration).isNotEmpty())
            return damagedGrid();
        const double endBeat = grid.beatAtTime (duration);
        // From beat -8 to beat 400 at 24000 frames a beat makes 9792000 frames. A part frame at
        // the end is rounded up, so the tail isn't cut.
        const double frames = std::ceil ((endBeat - startBeat) / beatsPerFrame);
        if (! (frames > 0.0))
            return juce::Result::fail (tr ("Nothing to export."));
        // A grid that fits its file puts about duration * T / bpm seconds out; twice that
        // and two bars more is beyond any analyser's grid, and it would be the grid of
        // another file.
        if (frames > sampleRate * (2.0 * duration * gridTempo / bpm + 8.0 * 60.0 / bpm))
            return damagedGrid();
        // The cast is defined because a NaN failed the first test on frames and an infinite value
        // failed the second.
        totalOut = (int64_t) frames;

        tc::writers::detail::TempBeside pass1 (out, ".wav"), pass2 (out);

        std::vector<detail::Over> overs;
        if (auto result = stretch (*source, pass1.getFile(), overs); result.failed())
            return result;
        // Releases the source file once the first pass is done, so this reader holds no handle on
        // it when the target is replaced.
        source.reset();

        if (auto result = finish (pass1.getFile(), pass2.getFile(), overs, bits, beatsPerBar); result.failed())
            return result;

        return pass2.replaceTarget() ? juce::Result::ok() : cantWrite();
    }

    // Takes fractional positions, and negative ones for the lead-in. The output runs at an even
    // number of beats per frame, so the grid's own timing alone decides where the source is read.
    double sourceTime (double outPos) const { return analysis.grid.timeAtBeat (startBeat + outPos * beatsPerFrame); }

    std::unique_ptr<Stretcher> makeStretcher() const { return std::make_unique<Stretcher> (channels, sampleRate); }

    void prime (Stretcher& stretcher, juce::AudioFormatReader& source, juce::AudioBuffer<float>& buffer, int64_t outPos,
                int64_t readPos) const
    {
        const int count = stretcher.blockLength() + stretcher.interval();
        // These are the frames just before readPos, so the next process call, which starts at
        // readPos, carries on without a gap or a repeat.
        readInput (source, buffer, readPos - count, count);
        stretcher.seek (buffer.getArrayOfReadPointers(), count, rateAt (outPos));
    }

    // Source frames per output frame over the output block that starts at outPos.
    double rateAt (int64_t outPos) const
    {
        // A grid at a steady 100 BPM rendered at 120 gives 1.2 source frames per output frame;
        // where the beats drift, the rate follows from block to block.
        return (sourceTime ((double) outPos + outBlock) - sourceTime ((double) outPos)) * sampleRate / outBlock;
    }

    juce::Result stretch (juce::AudioFormatReader& source, const juce::File& temp, std::vector<detail::Over>& overs)
    {
        auto current = makeStretcher();
        if (current->error().isNotEmpty())
            return juce::Result::fail (tr ("The time stretcher could not be started."));
        std::unique_ptr<Stretcher> next;

        const int blockLength = current->blockLength(), interval = current->interval();
        const int inputLatency = current->inputLatency(), outputLatency = current->outputLatency();
        // Starting this far before frame 0 gives the stretcher time to settle; what it puts out
        // before frame 0 is dropped in the loop.
        const int64_t firstOutPos = -(int64_t) (blockLength + 2 * interval + outputLatency);

        // Two source frames per output frame is the highest overall rate the tempo check allows,
        // and readInput enlarges the buffer if a local rate needs more.
        juce::AudioBuffer<float> input (channels, outBlock * 2), primer (channels, blockLength + interval);
        juce::AudioBuffer<float> blockA (channels, outBlock), blockB (channels, outBlock);

        int64_t outPos = firstOutPos;
        // Input runs inputLatency ahead of the output position, and the output arrives
        // outputLatency late, which the loop takes off again in writeStart.
        int64_t readPos = std::llround (sourceTime ((double) firstOutPos) * sampleRate) + inputLatency;
        prime (*current, source, primer, outPos, readPos);

        const auto plan = detail::relocks (analysis.grid, bpm, sampleRate, startBeat, totalOut, firstOutPos,
                                           blockLength + 3 * interval + outBlock);
        size_t nextRelock = 0;
        double sumAB = 0, sumAA = 0, sumBB = 0;

        juce::WavAudioFormat wav;
        auto writer = tc::writers::detail::openWriter (wav, temp, sampleRate, channels, 32);
        if (writer == nullptr)
            return cantWrite();

        int64_t framesWritten = 0;
        while (framesWritten < totalOut)
        {
            // A second stretcher starts well ahead of the fade so that it has settled by then.
            // With a block of 4800 and an interval of 1200, that is up to 8224 frames before
            // fadeStart.
            if (next == nullptr && nextRelock < plan.size()
                && outPos >= plan[nextRelock].fadeStart - (blockLength + 2 * interval) - outBlock)
            {
                next = makeStretcher();
                prime (*next, source, primer, outPos, readPos);
                // The sums build up over several blocks, so they must start afresh with each
                // incoming stretcher.
                sumAB = sumAA = sumBB = 0;
            }

            // Taken from the absolute position where the block ends, so rounding can't build up:
            // at a rate of 1.2 the counts vary between 1228 and 1229 and average 1228.8. A target
            // behind readPos gives 0, as the input can't go back.
            const auto inputCount = (int) std::max<int64_t> (
                0, std::llround (sourceTime ((double) (outPos + outBlock)) * sampleRate) + inputLatency - readPos);
            readInput (source, input, readPos, inputCount);
            const double rate = rateAt (outPos + current->rateLead());
            // Both stretchers get the same input and rate, so their outputs stay aligned and can
            // be blended.
            current->process (input.getArrayOfReadPointers(), inputCount, blockA.getArrayOfWritePointers(), outBlock, rate);
            if (next != nullptr)
                next->process (input.getArrayOfReadPointers(), inputCount, blockB.getArrayOfWritePointers(), outBlock, rate);
            readPos += inputCount;

            if (next != nullptr)
                crossfade (blockA, blockB, plan[nextRelock], outPos - outputLatency, sumAB, sumAA, sumBB);
            // Past fadeEnd blockA already holds the incoming signal, so the switch takes effect in
            // the next block without a jump.
            if (next != nullptr && outPos - outputLatency + outBlock >= plan[nextRelock].fadeEnd)
            {
                current = std::move (next);
                ++nextRelock;
            }

            const int64_t writeStart = outPos - outputLatency;
            // Cuts the block to the frames that belong in the file. A writeStart of -300 skips 300
            // frames and writes 724; one of -3000 puts writeFrom beyond writeTo, and nothing is
            // written.
            const auto writeFrom = (int) std::max<int64_t> (0, -writeStart);
            const auto writeTo = (int) std::min<int64_t> (outBlock, totalOut - writeStart);
            if (writeTo > writeFrom)
            {
                // Must come before the write, because it also replaces non-finite samples in the
                // block with silence.
                noteOvers (blockA, writeFrom, writeTo, framesWritten, overs);
                if (! writer->writeFromAudioSampleBuffer (blockA, writeFrom, writeTo - writeFrom))
                    return cantWrite();
                framesWritten += writeTo - writeFrom;
            }
            outPos += outBlock;

            // This pass reports the first 95 percent of the progress and finish the rest.
            if (progress && ! progress (0.95 * (double) framesWritten / (double) totalOut))
                return cancelled();
        }
        return tc::writers::detail::closeAndVerify (writer, temp, totalOut, channels, 32) ? juce::Result::ok() : cantWrite();
    }

    void crossfade (juce::AudioBuffer<float>& current, const juce::AudioBuffer<float>& incoming,
                    const detail::Relock& relock, int64_t writeStart, double& sumAB, double& sumAA, double& sumBB) const
    {
        const auto fadeStart = relock.fadeStart, fadeEnd = relock.fadeEnd;
        for (int channel = 0; channel < channels; ++channel)
        {
            const auto* samplesA = current.getReadPointer (channel);
            const auto* samplesB = incoming.getReadPointer (channel);
            for (int index = 0; index < outBlock; ++index)
            {
                const auto frame = writeStart + index;
                // Likeness is measured over twice the fade's length just before it: a fade from
                // 10000 to 10500 compares frames 9000 to 9999. The channels share one set of sums
                // and so get the same gains.
                if (frame >= fadeStart - 2 * (fadeEnd - fadeStart) && frame < fadeStart)
                {
                    sumAB += (double) samplesA[index] * samplesB[index];
                    sumAA += (double) samplesA[index] * samplesA[index];
                    sumBB += (double) samplesB[index] * samplesB[index];
                }
            }
        }
        // This block's frames are summed before any are mixed, so the value is settled when the
        // fade begins and stays the same if it spans blocks. Silence on either side counts as
        // identical.
        double corr = (sumAA > 0 && sumBB > 0) ? sumAB / std::sqrt (sumAA * sumBB) : 1.0;
        // A negative value is raised to 0, since opposite signals would bring norm to 0 at
        // mid-fade, and the division below with it.
        corr = std::isfinite (corr) ? std::clamp (corr, 0.0, 1.0) : 1.0;

        for (int channel = 0; channel < channels; ++channel)
        {
            auto* samplesA = current.getWritePointer (channel);
            const auto* samplesB = incoming.getReadPointer (channel);
            for (int index = 0; index < outBlock; ++index)
            {
                const auto frame = writeStart + index;
                if (frame < fadeStart)
                    continue;
                if (frame >= fadeEnd)
                {
                    samplesA[index] = samplesB[index];
                    continue;
                }
                // The half frame centres the shares: a fade of 4 frames uses 0.125, 0.375, 0.625
                // and 0.875, the same seen from either end.
                double share = ((double) (frame - fadeStart) + 0.5) / (double) (fadeEnd - fadeStart);
                share = std::isfinite (share) ? std::clamp (share, 0.0, 1.0) : 0.0;
                // Equal-power for unrelated signals, equal-gain for identical ones.
                const double norm = std::sqrt ((1 - share) * (1 - share) + share * share + 2 * corr * share * (1 - share));
                // Halfway through, identical signals give a norm of 1 and gains of 0.5 each, while
                // unrelated ones give 0.707 for both, which holds the power steady.
                samplesA[index] = samplesA[index] * (float) ((1 - share) / norm) + samplesB[index] * (float) (share / norm);
            }
        }
    }

    void noteOvers (juce::AudioBuffer<float>& block, int from, int to, int64_t framesWritten, std::vector<detail::Over>& overs) const
    {
        for (int channel = 0; channel < channels; ++channel)
        {
            auto* samples = block.getWritePointer (channel);
            for (int index = from; index < to; ++index)
                if (! std::isfinite (samples[index]))
                    samples[index] = 0.0f;
        }
        for (int frame = from; frame < to; ++frame)
        {
            float peak = 0.0f;
            for (int channel = 0; channel < channels; ++channel)
                peak = std::max (peak, std::abs (block.getSample (channel, frame)));
            // The peak is taken across the channels, and the stored gain would bring it down to
            // the threshold: twice the threshold gives 0.5. Adding framesWritten makes the
            // position one in the temporary file, so the list comes out in ascending order.
            if (peak > detail::overThreshold)
                overs.push_back ({ framesWritten + (frame - from), detail::overThreshold / peak });
        }
    }

    juce::Result finish (const juce::File& pass1, const juce::File& target, const std::vector<detail::Over>& overs,
                         int bits, int beatsPerBar)
    {
        std::unique_ptr<juce::AudioFormatReader> reader (formats().createReaderFor (pass1));
        if (reader == nullptr)
            return cantWrite();

        juce::WavAudioFormat wav;
        juce::AiffAudioFormat aiff;
        juce::StringPairArray metadata;
        if (format == Format::wav)
        {
            metadata.set (juce::WavAudioFormat::acidTempo, fixedText (bpm, 4));
            // The length in whole beats, intro included: 9792000 frames at 24000 a beat give 408.
            metadata.set (juce::WavAudioFormat::acidBeats, juce::String (std::llround ((double) totalOut * beatsPerFrame)));
            metadata.set (juce::WavAudioFormat::acidNumerator, juce::String (beatsPerBar));
            metadata.set (juce::WavAudioFormat::acidDenominator, "4");
            metadata.set (juce::WavAudioFormat::acidStretch, "1");
            metadata.set (juce::WavAudioFormat::acidDiskBased, "1");
        }
        auto writer = tc::writers::detail::openWriter (format == Format::wav ? (juce::AudioFormat&) wav : (juce::AudioFormat&) aiff,
                                          target, sampleRate, channels, bits, metadata);
        if (writer == nullptr)
            return cantWrite();

        juce::AudioBuffer<float> block (channels, copyBlock);
        // Kept outside the loop, so that catchPeaks gets the same cursor for successive blocks,
        // which run in ascending order like overs.
        size_t cursor = 0;
        const auto length = reader->lengthInSamples;
        for (int64_t position = 0; position < length; position += copyBlock)
        {
            const auto count = (int) std::min<int64_t> (copyBlock, length - position);
            if (! reader->read (&block, 0, count, position, true, true))
                return cantWrite();
            // Comes between the read and the write so that the changed samples reach the file;
            // position counts from the same frame 0 as the entries in overs.
            detail::catchPeaks (block, count, position, overs, cursor, sampleRate);
            if (! writer->writeFromAudioSampleBuffer (block, 0, count))
                return cantWrite();
            if (progress && ! progress (0.95 + 0.05 * (double) (position + count) / (double) length))
                return cancelled();
        }
        return tc::writers::detail::closeAndVerify (writer, target, length, channels, bits) ? juce::Result::ok() : cantWrite();
    }

    // Filled in by run before it calls stretch. The one sampleRate serves source and output alike,
    // as the export doesn't resample.
    double sampleRate = 0, beatsPerFrame = 0, startBeat = 0;
    int channels = 1;
    int64_t totalOut = 0;
};
} // namespace

juce::Result render (const Analysis& analysis, const juce::File& out, const AudioOptions& options,
                     const std::function<bool (double)>& progress)
{
    // The values follow the order in which Render declares its members, so a member moved or added
    // there has to be matched here.
    Render job { analysis, out, options.format, options.tempo, progress, options.includeIntro, options.meter };
    return job.run();
}

} // namespace tc::audioexport
