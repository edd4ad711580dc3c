#pragma once

#include <cstdint>
#include <vector>

/* Synthetic voices for the vocal tests: sung or spoken syllables as harmonic tones with a
   quick rise and a slow fall, breaths as noise bursts. Deterministic (fixed seeds). */
namespace tc::synthetic
{

struct Syllable
{
    double start = 0.0;   // seconds
    double length = 0.2;  // seconds
    double gain = 0.5;    // peak amplitude
    double pitch = 180.0; // Hz, with two overtones
    double rise = 0.005;  // seconds from silence to the peak
};

/** A mono voice of the given length: the syllables over white noise of floorRms. */
std::vector<float> voice (const std::vector<Syllable>& syllables, double sampleRate, double seconds,
                          double floorRms = 0.0, uint64_t seed = 3);

/** Adds white noise of the given RMS from start for length seconds (a breath). */
void addBreath (std::vector<float>& signal, double sampleRate, double start, double length, double rms,
                uint64_t seed = 11);

/** One syllable of the given length on each time. */
std::vector<Syllable> syllablesAt (const std::vector<double>& times, double length = 0.2, double gain = 0.5);

/** Syllable times of free speech: gaps of 0.12 to 0.45 s, with a pause of 0.4 to 0.9 s
    after every 4 to 9 syllables, from start until seconds. */
std::vector<double> speechTimes (double start, double seconds, uint64_t seed);

} // namespace tc::synthetic
