/*
 * Reduces a signal to per-column peaks and energies in three frequency bands, turns a time range
 * of them into one drawable column, and paints a row of such columns. build fills the arrays and
 * the two maxima; between divides by those maxima, so it gives meaningful heights only after
 * build. Nothing here locks, so build must not run while another thread reads the same object.
 */
#include "ui/WaveBands.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <cmath>

namespace tc
{

std::atomic<int> chosenStyle { 0 };

bool WaveBands::build (const std::vector<float>& s, double f, const std::function<bool()>& keepGoing)
{
    // Aims at 400 columns a second with a whole number of samples in each: 44100 Hz gives 110
    // samples, so columnRate becomes about 400.9.
    int c = (int) std::lround (f / 400.0);
    // Also catches a rate of 0 or below, so c is a valid divisor from here on.
    if (c < 2)
        c = 1;
    columnRate = f > 0 ? f / c : 400.0;
    // The extra column takes the samples left over after the last full one, and keeps k / c below
    // n for every sample.
    const size_t n = s.size() / (size_t) c + 1;
    for (auto* v : { &lowPeaks, &midPeaks, &highPeaks, &fullPeaks, &lowEnergy, &midEnergy, &highEnergy })
        v->assign (n, 0.0f);
    // Nothing to measure still counts as built: the columns stay at zero.
    if (f <= 0 || s.empty())
        return true;
    // Asked once, before the filtering; a refusal leaves the columns zeroed.
    if (keepGoing && ! keepGoing())
        return false;
    juce::IIRFilter lo, hi;
    lo.setCoefficients (juce::IIRCoefficients::makeLowPass (f, 200.0));
    hi.setCoefficients (juce::IIRCoefficients::makeHighPass (f, 2500.0));
    std::vector<float> a (s), b (s);
    lo.processSamples (a.data(), (int) a.size());
    hi.processSamples (b.data(), (int) b.size());
    for (size_t k = 0; k < s.size(); ++k)
    {
        const size_t j = k / (size_t) c;
        // The middle band is what the two filters leave, so the three bands add up to the signal
        // again, apart from rounding.
        const float m = s[k] - a[k] - b[k];
        lowPeaks[j] = std::max (lowPeaks[j], std::abs (a[k]));
        midPeaks[j] = std::max (midPeaks[j], std::abs (m));
        // Only the drawn peak is lowered to 0.9; highEnergy, which sets the colour, keeps the full
        // value.
        highPeaks[j] = std::max (highPeaks[j], 0.9f * std::abs (b[k]));
        fullPeaks[j] = std::max (fullPeaks[j], std::abs (s[k]));
        lowEnergy[j] += a[k] * a[k];
        midEnergy[j] += m * m;
        highEnergy[j] += b[k] * b[k];
    }
    // The small floor keeps between from dividing by zero on silence.
    bandMax = 1e-6f;
    fullMax = 1e-6f;
    for (size_t j = 0; j < n; ++j)
    {
        // One maximum for all three bands keeps their heights comparable: a weak band stays low
        // beside a strong one.
        bandMax = std::max ({ bandMax, lowPeaks[j], midPeaks[j], highPeaks[j] });
        fullMax = std::max (fullMax, fullPeaks[j]);
    }
    return true;
}

WaveBands::Column WaveBands::between (double t0, double t1) const
{
    Column col;
    const auto n = (long long) lowPeaks.size();
    // A range that ends before 0 gives the blank column, as does one past the end.
    if (n == 0 || std::max (t0, t1) < 0)
        return col;
    const long long first = std::max ((long long) std::floor (std::min (t0, t1) * columnRate), 0LL);
    if (first >= n)
        return col;
    // The end is exclusive: at 400 columns a second, 0.25 to 0.5 s covers columns 100 to 199. A
    // range narrower than a column still gets one.
    const long long last = std::min (std::max ((long long) std::ceil (std::max (t0, t1) * columnRate) - 1, first), n - 1);
    float l = 0, m = 0, h = 0, f = 0;
    double L = 0, M = 0, H = 0;
    for (long long j = first; j <= last; ++j)
    {
        l = std::max (l, lowPeaks[(size_t) j]);
        m = std::max (m, midPeaks[(size_t) j]);
        h = std::max (h, highPeaks[(size_t) j]);
        f = std::max (f, fullPeaks[(size_t) j]);
        L += lowEnergy[(size_t) j];
        M += midEnergy[(size_t) j];
        H += highEnergy[(size_t) j];
    }
    // The square root lifts quiet parts, so a quarter of the maximum draws at half height; full
    // stays linear.
    col.low = std::sqrt (std::min (l / bandMax, 1.0f));
    col.mid = std::sqrt (std::min (m / bandMax, 1.0f));
    col.high = std::sqrt (std::min (h / bandMax, 1.0f));
    col.full = std::min (f / fullMax, 1.0f);
    const double wr = std::pow (std::sqrt (L), 0.7), wg = std::pow (0.92 * std::sqrt (M), 0.7),
                 wb = std::pow (2.1 * std::sqrt (H), 0.7);
    const double top = std::max ({ wr, wg, wb });
    // Dividing by the largest weight gives the strongest band exactly 1, so the colour shows
    // balance, not loudness. Near silence it stays 0, 0, 0.
    if (top > 1e-12)
    {
        col.r = (float) (wr / top);
        col.g = (float) (wg / top);
        col.b = (float) (wb / top);
    }
    return col;
}

void wave::draw (juce::Graphics& g, const std::vector<WaveBands::Column>& columns, float x, float centreY,
                 float halfHeight, bool, float shadeTo)
{
    struct Band
    {
        float WaveBands::Column::*value;
        float factor;
        juce::Colour edge, centre;
    };
    // Painted in this order, each band covers the one before; the shrinking factors leave a rim of
    // the lower band visible where the values are equal.
    const Band bands[] = { { &WaveBands::Column::low, 1.0f, juce::Colour (0xFFE0571F), juce::Colour (0xFF5C1F0A) },
                           { &WaveBands::Column::mid, 0.86f, juce::Colour (0xFFFFB347), juce::Colour (0xFFC4680F) },
                           { &WaveBands::Column::high, 0.62f, juce::Colour (0xFFFFF6E3), juce::Colour (0xFFE6D6B8) } };
    const auto n = (float) columns.size();
    for (const auto& band : bands)
    {
        juce::Path p;
        p.startNewSubPath (x, centreY);
        for (size_t i = 0; i < columns.size(); ++i)
            p.lineTo (x + (float) i + 0.5f, centreY - columns[i].*band.value * halfHeight * band.factor);
        p.lineTo (x + n, centreY);
        // Walks back along the mirrored lower edge to close the outline; testing before the
        // decrement lets the unsigned index reach 0 without wrapping.
        for (size_t i = columns.size(); i-- > 0;)
            p.lineTo (x + (float) i + 0.5f, centreY + columns[i].*band.value * halfHeight * band.factor);
        p.closeSubPath();
        juce::ColourGradient grad (band.edge, 0, centreY - halfHeight * band.factor, band.edge, 0,
                                   centreY + halfHeight * band.factor, false);
        grad.addColour (0.5, band.centre);
        g.setGradientFill (grad);
        g.fillPath (p);
    }
    if (x < shadeTo)
    {
        g.setColour (juce::Colour (0x8C05060F));
        g.fillRect (x, centreY - halfHeight - 1, std::min (shadeTo - x, n), 2 * halfHeight + 2);
    }
}

} // namespace tc
