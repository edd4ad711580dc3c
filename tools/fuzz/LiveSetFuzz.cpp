// The Live Set writer fed with random analyses, as the harness and the application hand
// them over (only grids that pass tc::gridProblem reach tc::mainClip), and with random
// clip descriptions, which the writer checks itself. Whatever it writes holds no number
// Live can't read.
#include "writers/GridCheck.h"
#include "writers/LiveSetWriterDetail.h"
#include "writers/MainClip.h"

#include <BinaryData.h>

#include <fuzzer/FuzzedDataProvider.h>

#include <cmath>
#include <limits>

namespace
{
// Mostly what an analyser gives, now and then anything a double can hold.
double anyNumber (FuzzedDataProvider& p, double low, double high)
{
    // Six of the ten outcomes stay between low and high. The others give any finite double, a NaN,
    // an infinity, or a number so near zero that it passes a test against 0.
    switch (p.ConsumeIntegralInRange<int> (0, 9))
    {
        case 0: return p.ConsumeFloatingPoint<double>();
        case 1: return std::numeric_limits<double>::quiet_NaN();
        case 2: return p.ConsumeBool() ? HUGE_VAL : -HUGE_VAL;
        case 3: return p.ConsumeBool() ? 1e-300 : -1e-300;
        default: return p.ConsumeFloatingPointInRange<double> (low, high);
    }
}

// A file for the analyses and clips to point at; its content is plain text, not sound. The output
// path is taken from its folder too.
juce::File audioFile()
{
    // A static's initialiser runs once, so every input of this process shares one file, and the
    // random folder name keeps processes running side by side apart.
    static const juce::File file = [] {
        auto f = juce::File::getSpecialLocation (juce::File::tempDirectory)
                     .getChildFile ("tactora-fuzz-" + juce::String (juce::Random::getSystemRandom().nextInt64()))
                     .getChildFile ("Track.wav");
        f.getParentDirectory().createDirectory();
        f.replaceWithText ("audio");
        return f;
    }();
    return file;
}

// Half the inputs give a steady run, the others up to 600 unrelated numbers in no order. A start
// of 0.5 and a step of 0.5 give 0.5, 1.0, 1.5 and so on, each either exact or up to 0.01 off.
std::vector<double> beatsFrom (FuzzedDataProvider& p)
{
    std::vector<double> beats;
    const auto n = p.ConsumeIntegralInRange<int> (0, 600);
    if (p.ConsumeBool())
    {
        const double start = anyNumber (p, -12.0, 5.0), step = anyNumber (p, 1e-6, 3.0);
        for (int i = 0; i < n; ++i)
            beats.push_back (start + step * i + (p.ConsumeBool() ? 0.0 : p.ConsumeFloatingPointInRange<double> (-0.01, 0.01)));
    }
    else
    {
        for (int i = 0; i < n; ++i)
            beats.push_back (anyNumber (p, -20.0, 700.0));
    }
    return beats;
}

// Fills the fields independently, so they can contradict each other; the caller has to put the
// grid through tc::gridProblem before using it.
tc::Analysis analysisFrom (FuzzedDataProvider& p)
{
    tc::Analysis a;
    a.file = audioFile();
    a.sampleRate = p.ConsumeBool() ? 44100.0 : anyNumber (p, 8000.0, 192000.0);
    // From just below zero, so that negative and empty lengths occur, up to ten minutes at 44100
    // Hz.
    a.lengthInSamples = p.ConsumeIntegralInRange<juce::int64> (-10, 44100LL * 600);
    auto& g = a.grid;
    g.kind = p.ConsumeIntegralInRange<int> (-1, 3);
    g.beats = beatsFrom (p);
    // The upper end is the number of beats, which is one past the last index; the other branch
    // gives any int, negative ones included.
    g.one = p.ConsumeBool() ? p.ConsumeIntegralInRange<int> (0, (int) g.beats.size()) : p.ConsumeIntegral<int>();
    g.beatsPerBar = p.ConsumeIntegralInRange<int> (-2, 9);
    g.tempo = anyNumber (p, 20.0, 300.0);
    g.firstWord = anyNumber (p, -5.0, 60.0);
    g.machineTimed = p.ConsumeBool();
    // The count is drawn once, in the initialiser, and then runs down. Indices may repeat, come
    // unsorted or lie past the last beat.
    for (int i = p.ConsumeIntegralInRange<int> (0, 6); i > 0; --i)
        g.setOnes.push_back (p.ConsumeBool() ? p.ConsumeIntegralInRange<int> (0, (int) g.beats.size() + 2) : p.ConsumeIntegral<int>());
    // When present, the analysed beats are as many as the beats, each left alone or moved;
    // otherwise the list stays empty.
    if (p.ConsumeBool())
    {
        g.analysedBeats = g.beats;
        for (auto& b : g.analysedBeats)
            b += p.ConsumeBool() ? 0.0 : anyNumber (p, -0.1, 0.1);
    }
    return a;
}

// A clip that skips tc::mainClip and the grid check. Its marker times and marker beats are drawn
// separately, so the two lists can differ in length and order.
tc::ClipSpec clipFrom (FuzzedDataProvider& p)
{
    tc::ClipSpec c;
    c.file = p.ConsumeBool() ? audioFile() : juce::File();
    // Names come from file names, which are UTF-8 by the time they are a juce::String.
    const auto name = p.ConsumeRandomLengthString (40);
    c.name = juce::CharPointer_UTF8::isValidString (name.data(), (int) name.size())
                 ? juce::String::fromUTF8 (name.data(), (int) name.size())
                 : juce::String ("Track");
    c.markerTimes = beatsFrom (p);
    c.markerBeats = beatsFrom (p);
    c.lengthInSamples = p.ConsumeIntegral<juce::int64>();
    c.sampleRate = anyNumber (p, 8000.0, 192000.0);
    c.zovoMode = p.ConsumeIntegral<int>();
    c.colour = p.ConsumeIntegral<int>();
    c.muted = p.ConsumeBool();
    c.warped = p.ConsumeBool();
    c.loopLength = p.ConsumeBool() ? 0.0 : anyNumber (p, 0.0, 64.0);
    c.volume = p.ConsumeBool() ? 1.0 : anyNumber (p, 0.0, 2.0);
    c.beatsPerBar = p.ConsumeIntegralInRange<int> (-2, 9);
    for (int i = p.ConsumeIntegralInRange<int> (0, 4); i > 0; --i)
        c.oddBars.emplace_back (anyNumber (p, -8.0, 200.0), p.ConsumeIntegralInRange<int> (-2, 70));
    c.startOnTheOne = p.ConsumeBool();
    return c;
}
} // namespace

// Each input makes up to three clips, writes one Live Set into memory and unpacks it again. It
// traps on a failure without a message and on a number written as inf or nan.
extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    FuzzedDataProvider p (data, size);
    std::vector<tc::ClipSpec> clips;
    double tempo = 0.0;
    // Once the input is used up the provider returns the low end of an integer range, so counts
    // like this one become 0 and the loops end.
    for (int i = p.ConsumeIntegralInRange<int> (0, 3); i > 0; --i)
    {
        const auto a = analysisFrom (p);
        // A NaN rate fails the comparison as well, so it gives a duration of 0 just as a zero or
        // negative one does.
        const double duration = a.sampleRate > 0.0 ? (double) a.lengthInSamples / a.sampleRate : 0.0;
        if (a.grid.beats.size() >= 2 && tc::gridProblem (a.grid, duration).isEmpty())
        {
            clips.push_back (tc::mainClip (a, a.file, 4, (tc::MarkerSpacing) p.ConsumeIntegralInRange<int> (0, 3), 124.0));
            // The first accepted grid that isn't speech sets the tempo of the set; 0.0 stands for
            // none so far.
            if (tempo == 0.0 && a.grid.kind != tc::Grid::speech)
                tempo = a.grid.tempo;
        }
        else if (p.ConsumeBool())
        {
            clips.push_back (clipFrom (p));
        }
    }
    if (tempo == 0.0 || p.ConsumeBool())
        tempo = anyNumber (p, 20.0, 999.0);

    const auto out = audioFile().getSiblingFile ("Set.als");
    juce::MemoryBlock written;
    // The last argument supplies the output stream, so the set lands in `written` instead of on
    // disk; false makes the stream replace the block's content rather than append to it.
    const auto result = tc::writers::detail::writeLiveSet (
        out, clips, tempo, p.ConsumeIntegralInRange<int> (-3, 40), p.ConsumeIntegralInRange<int> (-1, 5),
        BinaryData::Live12Template_als, (size_t) BinaryData::Live12Template_alsSize,
        [&written] (const juce::File&) { return std::make_unique<juce::MemoryOutputStream> (written, false); });

    if (result.failed() && result.getErrorMessage().isEmpty())
        __builtin_trap();
    if (written.isEmpty())
        return 0;

    // A Live Set is gzipped XML. The quotes belong to the search, so a value has to be the bad
    // word as a whole, and a longer text that merely contains it doesn't count.
    juce::GZIPDecompressorInputStream unzip (new juce::MemoryInputStream (written, false), true,
                                             juce::GZIPDecompressorInputStream::gzipFormat);
    const auto text = unzip.readEntireStreamAsString();
    for (const char* bad : { "\"inf\"", "\"-inf\"", "\"nan\"", "\"-nan\"" })
        if (text.contains (bad))
            __builtin_trap();
    return 0;
}
