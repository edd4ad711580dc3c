#pragma once

#include <juce_core/juce_core.h>

#include <vector>

/* Songs rendered at test time the way the beat model's material is: an MMA groove through
   FluidSynth and its General MIDI soundfont (Debian's mma, fluidsynth and
   fluid-soundfont-gm), with the onsets of its kick measured on the kick rendered alone. */
namespace tc::test
{

struct RenderedSong
{
    /** The whole mix at 44.1 kHz, stereo; does not exist when mma or fluidsynth failed. */
    juce::File file;
    /** Onsets of the kick drum in seconds: where the kick alone first reaches a tenth of
        its peak after each note. */
    std::vector<double> kicks;
    /** Where the last bars hold only sustained strings: [from, to) in seconds. */
    double smoothFrom = 0.0, smoothTo = 0.0;
};

/** A 4/4 groove of `bars` bars at `bpm` with nothing played loose: kick on 1 and 3, snare
    on 2 and 4, closed hats in eighths, a bass line and sustained strings, then two bars of
    the strings alone. Written into `folder` as NAME.wav (and NAME-kick.wav). */
RenderedSong renderGroove (const juce::File& folder, const juce::String& name, int bars = 8, double bpm = 120.0);

/** renderGroove's song with its defaults, rendered once per test program into a folder
    that goes at exit. */
const RenderedSong& groove();

} // namespace tc::test
