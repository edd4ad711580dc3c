#include "writers/AudioExport.h"

#include "analysis/audio/AudioFormats.h"
#include "app/text/Translations.h"
#include "writers/AudioFileWriting.h"
#include "writers/GridCheck.h"
#include "writers/Relocks.h"
#include "writers/Stretcher.h"

#include <charconv>
#include <cmath>

namespace tc::audioexport
{
namespace
{
constexpr int outBlock = 1024;
constexpr int copyBlock = 65536;
constexpr int maxChannels = 8;
constexpr float loudestInput = 64.0f;

// Source frames [start, start + n) into buffer; what lies outside the source stays silent,
// and garbage (NaN, infinities, absurd levels) reaches the stretcher as silence.
bool readInput (juce::AudioFormatReader& reader, juce::AudioBuffer<float>& buffer, int64_t start, int n)
{
    buffer.setSize (buffer.getNumChannels(), std::max (n, 1), false, false, true);
    buffer.clear();
    const auto from = std::max<int64_t> (start, 0);
    const auto to = std::min<int64_t> (start + n, reader.lengthInSamples);
    bool ok = true;
    if (to > from)
        ok = reader.read (&buffer, (int) (from - start), (int) (to - from), from, true, true);

    for (int c = 0; c < buffer.getNumChannels(); ++c)
    {
        auto* d = buffer.getWritePointer (c);
        for (int i = 0; i < n; ++i)
            if (! std::isfinite (d[i]) || std::abs (d[i]) > loudestInput)
                d[i] = 0.0f;
    }
    return ok;
}

juce::String fixed (double v, int decimals)
{
    char buf[64];
    const auto r = std::to_chars (buf, buf + sizeof buf, v, std::chars_format::fixed, decimals);
    return r.ec == std::errc() ? juce::String (buf, (size_t) (r.ptr - buf)) : juce::String();
}

int outputBits (Format format, const juce::AudioFormatReader& source, bool needsWav)
{
    if (format == Format::wav)
    {
        if (source.usesFloatingPointData && ! needsWav)
            return 32;
        return (source.bitsPerSample <= 16 && ! needsWav) ? 16 : 24;
    }
    return (source.usesFloatingPointData || needsWav || source.bitsPerSample > 16) ? 24 : 16;
}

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
        const double T = grid.tempo;
        if (analysis.error.isNotEmpty() || grid.beats.size() < 2 || grid.kind == Grid::speech || ! (T > 0.0))
            return juce::Result::fail (tr ("A speech has no beat grid, so it can't be exported at a tempo."));
        if (! (bpm >= 0.5 * T - 1e-6 && bpm <= 2.0 * T + 1e-6))
            return juce::Result::fail (tr ("Choose a tempo between %1 and %2 BPM.", tempoText (0.5 * T), tempoText (2.0 * T)));
        if (! tc::writers::detail::replaceable (out))
            return cantWrite();

        std::unique_ptr<juce::AudioFormatReader> source (formats().createReaderFor (analysis.file));
        if (source == nullptr || source->lengthInSamples <= 0 || ! (source->sampleRate > 0.0))
            return juce::Result::fail (tr ("Can't read %1", analysis.file.getFileName()));

        const int bits = outputBits (format, *source, analysis.needsWav);
        sr = source->sampleRate;
        channels = juce::jlimit (1, maxChannels, (int) source->numChannels);
        k = bpm / 60.0 / sr;
        const int m = (meter == 3 || meter == 4) ? meter : grid.meter();
        startBeat = includeIntro ? -(double) introBars (analysis, m) * m : 0.0;

        const double duration = (double) source->lengthInSamples / sr;
        if (gridProblem (grid, duration).isNotEmpty())
            return damagedGrid();
        const double endBeat = grid.beatAtTime (duration);
        const double frames = std::ceil ((endBeat - startBeat) / k);
        if (! (frames > 0.0))
            return juce::Result::fail (tr ("Nothing to export."));
        // A grid that fits its file puts about duration * T / bpm seconds out; twice that
        // and two bars more is beyond any analyser's grid, and it would be the grid of
        // another file.
        if (frames > sr * (2.0 * duration * T / bpm + 8.0 * 60.0 / bpm))
            return damagedGrid();
        totalOut = (int64_t) frames;

        tc::writers::detail::TempBeside pass1 (out, ".wav"), pass2 (out);

        std::vector<detail::Over> overs;
        if (auto r = stretch (*source, pass1.getFile(), overs); r.failed())
            return r;
        source.reset();

        if (auto r = finish (pass1.getFile(), pass2.getFile(), overs, bits, m); r.failed())
            return r;

        return pass2.replaceTarget() ? juce::Result::ok() : cantWrite();
    }

    double sourceTime (double outPos) const { return analysis.grid.timeAtBeat (startBeat + outPos * k); }

    std::unique_ptr<Stretcher> makeStretcher() const { return std::make_unique<Stretcher> (channels, sr); }

    void prime (Stretcher& s, juce::AudioFormatReader& source, juce::AudioBuffer<float>& buffer, int64_t outPos,
                int64_t readPos) const
    {
        const int count = s.blockLength() + s.interval();
        readInput (source, buffer, readPos - count, count);
        s.seek (buffer.getArrayOfReadPointers(), count, rateAt (outPos));
    }

    // Source frames per output frame over the output block that starts at outPos.
    double rateAt (int64_t outPos) const
    {
        return (sourceTime ((double) outPos + outBlock) - sourceTime ((double) outPos)) * sr / outBlock;
    }

    juce::Result stretch (juce::AudioFormatReader& source, const juce::File& temp, std::vector<detail::Over>& overs)
    {
        auto current = makeStretcher();
        if (current->error().isNotEmpty())
            return juce::Result::fail (tr ("The time stretcher could not be started."));
        std::unique_ptr<Stretcher> next;

        const int B = current->blockLength(), I = current->interval();
        const int Lin = current->inputLatency(), Lout = current->outputLatency();
        const int64_t P = -(int64_t) (B + 2 * I + Lout);

        juce::AudioBuffer<float> input (channels, outBlock * 2), primer (channels, B + I);
        juce::AudioBuffer<float> blockA (channels, outBlock), blockB (channels, outBlock);

        int64_t outPos = P;
        int64_t readPos = std::llround (sourceTime ((double) P) * sr) + Lin;
        prime (*current, source, primer, outPos, readPos);

        const auto plan = detail::relocks (analysis.grid, bpm, sr, startBeat, totalOut, P, B + 3 * I + outBlock);
        size_t nextRelock = 0;
        double sumAB = 0, sumAA = 0, sumBB = 0;

        juce::WavAudioFormat wav;
        auto writer = tc::writers::detail::openWriter (wav, temp, sr, channels, 32);
        if (writer == nullptr)
            return cantWrite();

        int64_t framesWritten = 0;
        while (framesWritten < totalOut)
        {
            if (next == nullptr && nextRelock < plan.size()
                && outPos >= plan[nextRelock].fadeStart - (B + 2 * I) - outBlock)
            {
                next = makeStretcher();
                prime (*next, source, primer, outPos, readPos);
                sumAB = sumAA = sumBB = 0;
            }

            const auto n = (int) std::max<int64_t> (0, std::llround (sourceTime ((double) (outPos + outBlock)) * sr) + Lin - readPos);
            readInput (source, input, readPos, n);
            const double rate = rateAt (outPos + current->rateLead());
            current->process (input.getArrayOfReadPointers(), n, blockA.getArrayOfWritePointers(), outBlock, rate);
            if (next != nullptr)
                next->process (input.getArrayOfReadPointers(), n, blockB.getArrayOfWritePointers(), outBlock, rate);
            readPos += n;

            if (next != nullptr)
                crossfade (blockA, blockB, plan[nextRelock], outPos - Lout, sumAB, sumAA, sumBB);
            if (next != nullptr && outPos - Lout + outBlock >= plan[nextRelock].fadeEnd)
            {
                current = std::move (next);
                ++nextRelock;
            }

            const int64_t q0 = outPos - Lout;
            const auto s = (int) std::max<int64_t> (0, -q0);
            const auto e = (int) std::min<int64_t> (outBlock, totalOut - q0);
            if (e > s)
            {
                noteOvers (blockA, s, e, framesWritten, overs);
                if (! writer->writeFromAudioSampleBuffer (blockA, s, e - s))
                    return cantWrite();
                framesWritten += e - s;
            }
            outPos += outBlock;

            if (progress && ! progress (0.95 * (double) framesWritten / (double) totalOut))
                return cancelled();
        }
        return tc::writers::detail::closeAndVerify (writer, temp, totalOut, channels, 32) ? juce::Result::ok() : cantWrite();
    }

    void crossfade (juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b, const detail::Relock& relock,
                    int64_t q0, double& sumAB, double& sumAA, double& sumBB) const
    {
        const auto fs = relock.fadeStart, fe = relock.fadeEnd;
        for (int c = 0; c < channels; ++c)
        {
            const auto* pa = a.getReadPointer (c);
            const auto* pb = b.getReadPointer (c);
            for (int i = 0; i < outBlock; ++i)
            {
                const auto p = q0 + i;
                if (p >= fs - 2 * (fe - fs) && p < fs)
                {
                    sumAB += (double) pa[i] * pb[i];
                    sumAA += (double) pa[i] * pa[i];
                    sumBB += (double) pb[i] * pb[i];
                }
            }
        }
        double corr = (sumAA > 0 && sumBB > 0) ? sumAB / std::sqrt (sumAA * sumBB) : 1.0;
        corr = std::isfinite (corr) ? std::clamp (corr, 0.0, 1.0) : 1.0;

        for (int c = 0; c < channels; ++c)
        {
            auto* pa = a.getWritePointer (c);
            const auto* pb = b.getReadPointer (c);
            for (int i = 0; i < outBlock; ++i)
            {
                const auto p = q0 + i;
                if (p < fs)
                    continue;
                if (p >= fe)
                {
                    pa[i] = pb[i];
                    continue;
                }
                double r = ((double) (p - fs) + 0.5) / (double) (fe - fs);
                r = std::isfinite (r) ? std::clamp (r, 0.0, 1.0) : 0.0;
                // Equal-power for unrelated signals, equal-gain for identical ones.
                const double D = std::sqrt ((1 - r) * (1 - r) + r * r + 2 * corr * r * (1 - r));
                pa[i] = pa[i] * (float) ((1 - r) / D) + pb[i] * (float) (r / D);
            }
        }
    }

    void noteOvers (juce::AudioBuffer<float>& a, int s, int e, int64_t framesWritten, std::vector<detail::Over>& overs) const
    {
        for (int c = 0; c < channels; ++c)
        {
            auto* d = a.getWritePointer (c);
            for (int i = s; i < e; ++i)
                if (! std::isfinite (d[i]))
                    d[i] = 0.0f;
        }
        for (int j = s; j < e; ++j)
        {
            float peak = 0.0f;
            for (int c = 0; c < channels; ++c)
                peak = std::max (peak, std::abs (a.getSample (c, j)));
            if (peak > detail::overThreshold)
                overs.push_back ({ framesWritten + (j - s), detail::overThreshold / peak });
        }
    }

    juce::Result finish (const juce::File& pass1, const juce::File& target, const std::vector<detail::Over>& overs,
                         int bits, int m)
    {
        std::unique_ptr<juce::AudioFormatReader> reader (formats().createReaderFor (pass1));
        if (reader == nullptr)
            return cantWrite();

        juce::WavAudioFormat wav;
        juce::AiffAudioFormat aiff;
        juce::StringPairArray metadata;
        if (format == Format::wav)
        {
            metadata.set (juce::WavAudioFormat::acidTempo, fixed (bpm, 4));
            metadata.set (juce::WavAudioFormat::acidBeats, juce::String (std::llround ((double) totalOut * k)));
            metadata.set (juce::WavAudioFormat::acidNumerator, juce::String (m));
            metadata.set (juce::WavAudioFormat::acidDenominator, "4");
            metadata.set (juce::WavAudioFormat::acidStretch, "1");
            metadata.set (juce::WavAudioFormat::acidDiskBased, "1");
        }
        auto writer = tc::writers::detail::openWriter (format == Format::wav ? (juce::AudioFormat&) wav : (juce::AudioFormat&) aiff,
                                          target, sr, channels, bits, metadata);
        if (writer == nullptr)
            return cantWrite();

        juce::AudioBuffer<float> block (channels, copyBlock);
        size_t cursor = 0;
        const auto L = reader->lengthInSamples;
        for (int64_t q = 0; q < L; q += copyBlock)
        {
            const auto n = (int) std::min<int64_t> (copyBlock, L - q);
            if (! reader->read (&block, 0, n, q, true, true))
                return cantWrite();
            detail::catchPeaks (block, n, q, overs, cursor, sr);
            if (! writer->writeFromAudioSampleBuffer (block, 0, n))
                return cantWrite();
            if (progress && ! progress (0.95 + 0.05 * (double) (q + n) / (double) L))
                return cancelled();
        }
        return tc::writers::detail::closeAndVerify (writer, target, L, channels, bits) ? juce::Result::ok() : cantWrite();
    }

    double sr = 0, k = 0, startBeat = 0;
    int channels = 1;
    int64_t totalOut = 0;
};
} // namespace

juce::Result render (const Analysis& analysis, const juce::File& out, Format format, double bpm,
                     const std::function<bool (double)>& progress, bool includeIntro, int meter)
{
    Render r { analysis, out, format, bpm, progress, includeIntro, meter };
    return r.run();
}

} // namespace tc::audioexport
