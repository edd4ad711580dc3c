/*
 * Renders a test song by writing MMA text, turning it into MIDI with mma and into a WAV with
 * fluidsynth. Each song is rendered twice, as the full mix and as the kick alone, from text
 * sharing the same tempo, bars and kick pattern, so onsets measured on the clean kick also hold
 * for the mix. The external programs may be missing; a failure shows as a song whose file does not
 * exist.
 */
#include "support/RenderedSongs.h"

#include "support/AudioFixtures.h"
#include "support/TempFolder.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <algorithm>
#include <cmath>

namespace tc::test
{
namespace
{
constexpr auto soundfont = "/usr/share/sounds/sf2/FluidR3_GM.sf2";

// Kept apart from the other tracks so that both renders use the identical kick.
const char* kickTrack = "Begin Drum-Kick\n Tone KickDrum1\n Sequence {1 0 110; 3 0 110}\n Volume f\nEnd\n";
const char* otherTracks = "Begin Drum-Snare\n Tone SnareDrum1\n Sequence {2 0 100; 4 0 100}\n Volume mf\nEnd\n"
                          "Begin Drum-CHH\n Tone ClosedHiHat\n"
                          " Sequence {1 0 80; 1.5 0 60; 2 0 80; 2.5 0 60; 3 0 80; 3.5 0 60; 4 0 80; 4.5 0 60}\n"
                          " Volume mp\nEnd\n"
                          "Begin Bass\n Voice FingeredBass\n Sequence {1 4 1 100; 2.5 8 5 80; 3 4 1 90; 4.5 8 5 80}\n"
                          " Octave 3\n Volume mf\nEnd\n";
const char* strings = "Begin Chord-Pad\n Voice SlowStrings\n Sequence {1 1 80 0 80 0 * 4}\n Unify On\n Octave 5\n"
                      " Volume mp\nEnd\n";

bool run (const juce::StringArray& command)
{
    juce::ChildProcess p;
    if (! p.start (command, juce::ChildProcess::wantStdOut | juce::ChildProcess::wantStdErr))
        return false;
    // Drained before waiting, because a child that fills its output pipe would block and never
    // exit.
    p.readAllProcessOutput();
    return p.waitForProcessToFinish (60000) && p.getExitCode() == 0;
}

/** The song's text: the groove, then two bars of strings alone (none with `kickOnly`). */
juce::String songText (int bars, double bpm, bool kickOnly)
{
    juce::String text;
    text << "Tempo " << juce::String (bpm) << "\nTime 4\n" << kickTrack;
    if (! kickOnly)
        text << otherTracks << strings;
    // Full keeps the tracks set so far; SeqClear then empties their sequences, so Smooth holds
    // just the strings, or nothing in the kick-only text, whose last two bars are silent.
    text << "DefGroove Full\nSeqClear\n";
    if (! kickOnly)
        text << strings;
    text << "DefGroove Smooth\nGroove Full\n";
    const char* chords[] = { "C", "Am", "F", "G" };
    // The four chords repeat, so bar 5 is C again; with 8 bars the strings-only ending is bars 9
    // and 10.
    for (int bar = 1; bar <= bars; ++bar)
        text << bar << " " << chords[(bar - 1) % 4] << "\n";
    text << "Groove Smooth\n" << bars + 1 << " C\n" << bars + 2 << " C\n";
    return text;
}

// Each step needs the file the one before it wrote, and the chain stops at the first failure. The
// final check catches a run that reports success but leaves no WAV. The .mma and .mid files stay
// beside it.
bool render (const juce::String& text, const juce::File& wav)
{
    const auto mma = wav.withFileExtension ("mma"), mid = wav.withFileExtension ("mid");
    return mma.replaceWithText (text) && run ({ "mma", mma.getFullPathName(), "-f", mid.getFullPathName() })
        && run ({ "fluidsynth", "-ni", "-q", "-r", "44100", "-F", wav.getFullPathName(), soundfont, mid.getFullPathName() })
        && wav.existsAsFile();
}

/** Where the first channel first reaches a tenth of its peak within 60 ms of each time. */
std::vector<double> onsetsAfter (const juce::AudioBuffer<float>& audio, double rate, const std::vector<double>& times)
{
    std::vector<double> onsets;
    const int n = audio.getNumSamples();
    for (const double t : times)
    {
        // At 44100 Hz a note at 1.0 s is searched from sample 44100 to about 46746. Clamping
        // leaves an empty range for a note past the end.
        const int from = std::clamp ((int) std::floor (t * rate), 0, n), to = std::clamp ((int) std::ceil ((t + 0.06) * rate), 0, n);
        float peak = 0.0f;
        for (int i = from; i < to; ++i)
            peak = std::max (peak, std::abs (audio.getSample (0, i)));
        // Without the peak test, pure silence would pass 0 >= 0 and count as an onset. A silent
        // note adds nothing, so the result can be shorter than times.
        for (int i = from; i < to && peak > 0.0f; ++i)
            if (std::abs (audio.getSample (0, i)) >= 0.1f * peak)
            {
                onsets.push_back (i / rate);
                break;
            }
    }
    return onsets;
}
} // namespace

RenderedSong renderGroove (const juce::File& folder, const juce::String& name, int bars, double bpm)
{
    RenderedSong song;
    song.file = folder.getChildFile (name + ".wav");
    const double beat = 60.0 / bpm;
    // At 120 bpm a beat is 0.5 s, so 8 bars end at 16 s and the strings run on to 20 s.
    song.smoothFrom = bars * 4 * beat;
    song.smoothTo = (bars + 2) * 4 * beat;
    const auto kick = folder.getChildFile (name + "-kick.wav");
    if (! render (songText (bars, bpm, false), song.file) || ! render (songText (bars, bpm, true), kick))
    {
        // The mix may exist although the kick render failed; deleting it makes the absent file the
        // one sign of either failure.
        song.file.deleteFile();
        return song;
    }

    std::vector<double> notes;
    // Every second beat is a kick, on 1 and 3: 0, 1, 2 s and so on at 120 bpm, 16 notes in 8 bars.
    for (int b = 0; b < bars * 4; b += 2)
        notes.push_back (b * beat);
    double rate = 0.0;
    const auto kickAlone = readAudio (kick, &rate);
    song.kicks = onsetsAfter (kickAlone, rate, notes);
    return song;
}

const RenderedSong& groove()
{
    // Declared before the song so that it is already there for the render; both last until exit. A
    // failed render is kept too and not tried again.
    static const TempFolder folder;
    static const RenderedSong song = renderGroove (folder.folder, "groove");
    return song;
}

} // namespace tc::test
