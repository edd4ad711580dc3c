// The waveform as the warp view and the overview draw it: synthetic tracks of different
// make-up, zoomed in and out, with and without glow, shaded, at several heights, and for
// the "rgb" style at the display scales a screen may have.
#include "WavePictures.h"

#include "space/Colours.h"
#include "space/Drawing.h"
#include "space/Fonts.h"
#include "ui/wave/WaveBands.h"
#include "ui/wave/WaveDrawing.h"

#include <juce_graphics/juce_graphics.h>

#include <cmath>
#include <vector>

namespace tc::gallery
{
namespace
{
constexpr double rate = 44100.0;

// The name is not copied, so it must outlive the track; the callers pass literals.
struct Track
{
    const char* name;
    WaveBands bands;
    double seconds;
};

// A linear congruential generator whose state belongs to the caller and wraps at 32 bits. Each
// sound starts from a fixed seed, so every run draws the same pictures.
double noise (uint32_t& state)
{
    state = state * 1664525u + 1013904223u;
    // Drops the low 8 bits, the least random ones of such a generator. The 24 left give -1 up to
    // just under 1: a shifted value of 8388608 becomes 0.
    return (double) (state >> 8) / 8388608.0 - 1.0;
}

// A drum-and-bass groove at 124 BPM: kick on every beat, snare on 2 and 4, hats on the
// eighths, a bass line; a quiet intro bar of hats only.
std::vector<float> groove (double seconds)
{
    std::vector<float> s ((size_t) (seconds * rate));
    const double beat = 60.0 / 124.0;
    uint32_t state = 7;
    for (size_t i = 0; i < s.size(); ++i)
    {
        const double t = (double) i / rate;
        const double inBeat = std::fmod (t, beat), inEighth = std::fmod (t, beat / 2);
        const int beatNo = (int) (t / beat);
        // Four beats at 124 BPM last 1.94 s, so the zoomed panel, which starts at 2 s, shows the
        // first kick dying away.
        const bool intro = beatNo < 4;
        // Drawn once per sample, also in the intro, and shared by hat and snare.
        const double n = noise (state);
        double x = 0.25 * std::exp (-inEighth / 0.015) * n;                                      // hats
        if (! intro)
        {
            // The kick's pitch starts at 130 Hz and settles at 50 Hz. Time counts from the beat,
            // so each hit begins at zero and without a step.
            x += 0.9 * std::exp (-inBeat / 0.08) * std::sin (2 * M_PI * (50 + 80 * std::exp (-inBeat / 0.01)) * inBeat);
            if (beatNo % 2 == 1)
                x += 0.5 * std::exp (-inBeat / 0.06) * (0.6 * n + 0.4 * std::sin (2 * M_PI * 190 * inBeat));
            // Uses the running time, not the time in the beat, so the note sounds on across beats
            // and changes only every fourth one.
            x += 0.3 * std::sin (2 * M_PI * (beatNo % 8 < 4 ? 55.0 : 41.2) * t);
        }
        s[i] = (float) x;
    }
    return s;
}

// A voice: a gliding harmonic tone in phrases, with breath between them.
std::vector<float> voice (double seconds)
{
    std::vector<float> s ((size_t) (seconds * rate));
    uint32_t state = 3;
    double phase = 0.0;
    for (size_t i = 0; i < s.size(); ++i)
    {
        const double t = (double) i / rate;
        const double inPhrase = std::fmod (t, 2.2);
        // Half a sine over the first 1.6 s of each 2.2 s phrase, so the voice swells from zero and
        // returns to it; the other 0.6 s are the pause.
        const double env = inPhrase < 1.6 ? std::sin (M_PI * inPhrase / 1.6) : 0.0;
        const double f0 = 220.0 * (1.0 + 0.25 * std::sin (2 * M_PI * 0.3 * t)) * (1.0 + 0.01 * std::sin (2 * M_PI * 5.5 * t));
        // The phase is summed up sample by sample because the pitch glides; 2 pi f0 t with a
        // changing f0 would bend the pitch more and more as t grows.
        phase += 2 * M_PI * f0 / rate;
        double x = 0.0;
        // Harmonics weaken with their number and with their distance from 900 Hz, 400 Hz away
        // halving them. At f0 = 220 Hz the first weighs 1 / 2.7 = 0.37 and the fourth, at 880 Hz,
        // 1 / (4 * 1.05) = 0.24.
        for (int h = 1; h <= 12; ++h)
            x += std::sin (h * phase) / (h * (1.0 + std::abs (h * f0 - 900.0) / 400.0));
        // The breath noise grows as the voice fades and is all that remains in a pause.
        s[i] = (float) (0.5 * env * x + 0.02 * (1.0 - env) * noise (state));
    }
    return s;
}

// A loud, clipped master: the groove pushed into the ceiling.
std::vector<float> loud (double seconds)
{
    auto s = groove (seconds);
    // tanh flattens the peaks and keeps every sample within -1 and 1: 0.5 becomes 0.91 and 1.0
    // becomes 0.995.
    for (auto& x : s)
        x = (float) std::tanh (3.0 * x);
    return s;
}

// Hats and cymbals only.
std::vector<float> hats (double seconds)
{
    std::vector<float> s ((size_t) (seconds * rate));
    const double step = 60.0 / 124.0 / 4.0;
    uint32_t state = 11;
    for (size_t i = 0; i < s.size(); ++i)
    {
        const double t = (double) i / rate;
        s[i] = (float) (0.6 * std::exp (-std::fmod (t, step) / 0.02) * noise (state));
    }
    return s;
}

Track make (const char* name, const std::vector<float>& samples)
{
    Track track { name, {}, (double) samples.size() / rate };
    track.bands.build (samples, rate);
    return track;
}

// Splits the span into `width` equal slices, each starting where the last one ends, so no sound
// falls between two columns. 8 s over 600 columns make 13.3 ms each. The span may reach beyond the
// track, as the overview panels do by 1 s at either end.
std::vector<WaveBands::Column> columnsOf (const WaveBands& bands, double from, double to, int width)
{
    std::vector<WaveBands::Column> out ((size_t) width);
    const double step = (to - from) / width;
    for (int i = 0; i < width; ++i)
        out[(size_t) i] = bands.between (from + i * step, from + (i + 1) * step);
    return out;
}

void label (juce::Graphics& g, const juce::String& text, float x, float y)
{
    g.setColour (space::colours::dim);
    g.setFont (space::font (11.0f));
    g.drawText (text, juce::Rectangle<float> (x, y, 1300.0f, 14.0f), juce::Justification::centredLeft, false);
}

// A screen like the warp view's with its centre line, and the waveform over it.
void panel (juce::Graphics& g, juce::Rectangle<float> area, const std::vector<WaveBands::Column>& columns,
            float halfHeightShare, bool glow, float shadeTo)
{
    space::drawScreen (g, area);
    const float centreY = area.getCentreY();
    g.setColour (juce::Colour (0x14ECE6DA));
    // Drawn before the waveform, which covers it where there is sound. The floor keeps the 1 px
    // line on one row of pixels instead of blurring it over two.
    g.fillRect (area.getX() + 22.0f, std::floor (centreY), (float) columns.size(), 1.0f);
    wave::draw (g, columns, area.getX() + 22.0f, centreY, halfHeightShare * area.getHeight() / 2.0f, glow, shadeTo);
}

juce::Image sheet (const std::vector<Track>& tracks, int style)
{
    // Shared by everything that draws waveforms, so it is set before the first panel and put back
    // to 0 at the end; no other waveform should be drawn in between.
    wave::chosenStyle = style;
    // Sized for exactly four tracks: 10 + 4 * 176 + 176 = 890. The scale row of style 1 starts
    // there and its tallest picture ends at 890 + 16 + 360 = 1266. Another track needs more
    // height.
    const int w = 1400, h = style == 1 ? 1270 : 890;
    juce::Image image (juce::Image::ARGB, w, h, true, juce::SoftwareImageType());
    juce::Graphics g (image);
    g.fillAll (juce::Colour (0xFF111316));

    const int plot = 600;
    float y = 10.0f;
    for (const auto& track : tracks)
    {
        label (g, juce::String (track.name) + ": 8 s, glow on (warp view) | the whole track, glow off, shaded left of the "
                      "playhead (overview)", 20, y);
        // A shade limit of -1e9 lies left of everything, so nothing is shaded.
        panel (g, { 20, y + 16, (float) plot + 44, 150 }, columnsOf (track.bands, 0.0, 8.0, plot), 0.47f, true, -1e9f);
        // The limit is an x in the whole image, not in the panel: 700 + 22 + 240 = 962, 40% of the
        // way through the columns.
        panel (g, { 700, y + 16, (float) plot + 44, 150 }, columnsOf (track.bands, -1.0, track.seconds + 1.0, plot),
               0.47f, false, 700 + 22 + plot * 0.4f);
        y += 176.0f;
    }

    label (g, "the groove zoomed in to 0.25 s (one column per 0.4 ms), a 40 px strip, a 12 px strip, halfHeight 0", 20, y);
    panel (g, { 20, y + 16, (float) plot + 44, 150 }, columnsOf (tracks[0].bands, 2.0, 2.25, plot), 0.47f, true, -1e9f);
    panel (g, { 700, y + 16, 300, 40 }, columnsOf (tracks[0].bands, 0.0, 30.0, 256), 0.47f, true, -1e9f);
    panel (g, { 700, y + 66, 300, 12 }, columnsOf (tracks[0].bands, 0.0, 30.0, 256), 0.47f, false, -1e9f);
    panel (g, { 1020, y + 16, 300, 40 }, columnsOf (tracks[0].bands, 0.0, 30.0, 256), 0.0f, true, -1e9f);
    y += 176.0f;

    if (style == 1)
    {
        label (g, "display scale 1, 1.5 (bars 1.5 px wide but the last, so no seams) and 2: 40 columns, every physical "
                  "pixel shown 5 px wide", 20, y);
        const auto columns = columnsOf (tracks[0].bands, 2.0, 2.1, 40);
        float x = 20.0f;
        for (const float scale : { 1.0f, 1.5f, 2.0f })
        {
            // Drawn at the scale into an image of its own, then enlarged pixel for pixel.
            const int iw = (int) std::ceil (48 * scale), ih = (int) std::ceil (36 * scale);
            // The drawing is 48 by 36 units at every scale: 40 columns with 4 on each side, and 16
            // above and below the centre at 18. At 1.5 that makes 72 by 54 pixels, shown as 360 by
            // 270.
            juce::Image small (juce::Image::ARGB, iw, ih, true, juce::SoftwareImageType());
            {
                juce::Graphics sg (small);
                sg.fillAll (juce::Colour (0xFF0B0D10));
                sg.addTransform (juce::AffineTransform::scale (scale));
                wave::draw (sg, columns, 4.0f, 18.0f, 16.0f, false, -1e9f);
            }
            // Low quality takes the nearest pixel, so each one stays a sharp square; smoothing
            // would hide the very seams this row is there to show.
            g.setImageResamplingQuality (juce::Graphics::lowResamplingQuality);
            g.drawImage (small, juce::Rectangle<float> (x, y + 16, (float) iw * 5, (float) ih * 5),
                         juce::RectanglePlacement::stretchToFit);
            x += (float) iw * 5 + 30;
        }
        y += 16 + 36 * 2 * 5 + 10;
    }
    wave::chosenStyle = 0;
    return image;
}

} // namespace

std::vector<std::pair<juce::String, juce::Image>> wavePictures()
{
    std::vector<Track> tracks;
    // The groove has to come first, because the zoomed, strip and scale panels all take tracks[0].
    tracks.push_back (make ("a groove with bass (quiet intro bar of hats)", groove (30.0)));
    tracks.push_back (make ("a voice alone", voice (30.0)));
    tracks.push_back (make ("hats alone", hats (20.0)));
    tracks.push_back (make ("a loud, clipped master", loud (30.0)));
    // Both sheets share the tracks, so the bands are built only once.
    return { { "wave-3band-en.png", sheet (tracks, 0) }, { "wave-rgb-en.png", sheet (tracks, 1) } };
}

} // namespace tc::gallery
