/*
 * Turns a ClipSpec into the XML of one arrangement clip by overwriting values in an element that
 * already exists. fillClip first works out where the clip lies in the set and which part of the
 * audio it plays, then writes the fixed settings, the file reference and last the warp markers,
 * which replace the old ones. Set positions are onePosition plus a clip beat, while loop and view
 * values count from the clip's own 1, or in seconds when unwarped. The spec's muted, volume and
 * oddBars are not used here.
 */
#include "writers/ClipFilling.h"

#include "writers/LiveSchema.h"
#include "writers/LiveXml.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

namespace tc
{
namespace
{
juce::String boolText (bool b)
{
    return b ? "true" : "false";
}

void fillFileReference (juce::XmlElement& clip, const juce::File& file, const juce::File& setFolder)
{
    // Paths are written as the file system spells them: on Linux a backslash is part of a
    // file name, so it is not turned into a separator.
    const bool known = file.getFullPathName().isNotEmpty() && file.existsAsFile();
    if (auto* ref = at (&clip, live::fileRef))
    {
        setValue (ref, live::relativePathType, "1");
        setValue (ref, live::relativePath, file.getRelativePathFrom (setFolder));
        setValue (ref, live::path, file.getFullPathName());
        setValue (ref, live::type, "2");
        // A file that is missing gets size 0 here and date 0 below rather than failing the export.
        setValue (ref, live::originalFileSize, juce::String (known ? file.getSize() : (juce::int64) 0));
        setValue (ref, live::originalCrc, "0");
    }
    if (auto* sample = at (&clip, live::sampleRef))
    {
        const juce::int64 seconds = known ? file.getLastModificationTime().toMilliseconds() / 1000 : 0;
        setValue (sample, live::lastModDate, juce::String (seconds));
    }
}
} // namespace

namespace
{
// XmlElement keeps attributes in the order they are set, so the order of these calls is the order
// in the saved set.
std::unique_ptr<juce::XmlElement> zovoMarker (int id, double seconds, double beat)
{
    auto marker = std::make_unique<juce::XmlElement> (live::warpMarker);
    marker->setAttribute (live::id, id);
    marker->setAttribute (live::secTime, num (seconds));
    marker->setAttribute (live::beatTime, num (beat));
    return marker;
}

struct Marker
{
    double seconds, beat;
};

// Appending a child walks the whole list of children, so a long list goes in back to
// front, each marker prepended: linear in the markers.
void setZovoMarkers (juce::XmlElement& markers, const std::vector<Marker>& list)
{
    // The copied clip's own markers must go first, or they would mix with the new ones, whose ids
    // restart at 0.
    markers.deleteAllChildElements();
    for (auto i = list.size(); i-- > 0;)
        markers.prependChildElement (zovoMarker ((int) i, list[i].seconds, list[i].beat).release());
}
} // namespace

void addZovoMarker (juce::XmlElement& markers, int id, double seconds, double beat)
{
    markers.addChildElement (zovoMarker (id, seconds, beat).release());
}

juce::Result fillClip (juce::XmlElement& clip, const ClipSpec& spec, const juce::File& setFolder,
                       double onePosition, double tempo, double setEnd)
{
    // Looked up before anything is written, so a failure leaves the clip unchanged.
    auto* markers = at (&clip, live::warpMarkers);
    if (markers == nullptr)
        return juce::Result::fail ("The Live Set template's clip has no warp markers.");

    const double d = clipDuration (spec);
    const double S = clipStartBeat (spec);
    const double E = clipEndBeat (spec);
    auto* loop = at (&clip, live::loop);

    double loopStart = 0.0, loopEnd = 0.0, view = 0.0;
    if (spec.loopLength > 0.0)
    {
        // The clip fills the set from its 1 to setEnd by repeating the loop. With the 1 at 16, a
        // loop of 8 and setEnd 64 it spans 16 to 64; with setEnd 16 it would be empty, so it gets
        // one pass, 16 to 24.
        clip.setAttribute (live::time, num (onePosition));
        setValue (&clip, live::currentStart, num (onePosition));
        setValue (&clip, live::currentEnd, num (onePosition < setEnd ? setEnd : onePosition + spec.loopLength));
        setValue (loop, live::loopOn, "true");
        loopEnd = spec.loopLength;
    }
    else
    {
        // Starting on the 1 hides a lead-in; audio that begins after the 1 still starts late.
        const bool onTheOne = spec.warped && spec.startOnTheOne && S <= 0.0;
        // With the 1 at 16 and S = -3.5 the clip starts at 12.5, or at 16 when the lead-in is
        // hidden. With S = 2 it starts at 18 either way.
        const double start = onTheOne ? onePosition : onePosition + S;
        clip.setAttribute (live::time, num (start));
        setValue (&clip, live::currentStart, num (start));
        setValue (&clip, live::currentEnd, num (onePosition + E));
        setValue (loop, live::loopOn, "false");
        if (spec.warped)
        {
            // The loop range must be as long as the clip in the set. For the 1 at 16, S = -3.5 and
            // E = 100, the clip runs from 12.5 to 116 and the loop from -3.5 to 100, both 103.5
            // beats.
            loopStart = onTheOne ? 0.0 : S;
            loopEnd = E;
            // The view begins at the audio's start even if the lead-in is hidden, so it can still
            // be seen.
            view = S;
        }
        else
        {
            // Without warping these values are seconds of the file, so the range is 0 to its
            // duration.
            loopEnd = d;
        }
    }

    setValue (loop, live::loopStart, num (loopStart));
    setValue (loop, live::loopEnd, num (loopEnd));
    setValue (loop, live::outMarker, num (loopEnd));
    setValue (loop, live::hiddenLoopStart, num (loopStart));
    setValue (loop, live::hiddenLoopEnd, num (loopEnd));
    setValue (loop, live::startRelative, "0");
    setValue (&clip, live::leftTime, num (view));
    // Shows at most 64 units from the left edge and never past the loop's end: a view from -3.5
    // reaches 60.5.
    setValue (&clip, live::rightTime, num (std::min (view + 64.0, loopEnd)));
    setValue (&clip, live::anchorTime, "0");
    setValue (&clip, live::otherTime, "0");

    setValue (&clip, live::name, withoutControlCharacters (spec.name));
    setValue (&clip, live::color, juce::String (spec.colour));
    setValue (&clip, live::isWarped, boolText (spec.warped));
    setValue (&clip, live::warpMode, juce::String (spec.zovoMode));
    setValue (&clip, live::sampleVolume, "1");
    setValue (&clip, live::markersGenerated, "false");
    setValue (&clip, live::isSongTempoLeader, "false");
    setValue (&clip, live::clipNumerator, spec.beatsPerBar == 3 ? "3" : "4");
    setValue (&clip, live::clipDenominator, "4");

    fillFileReference (clip, spec.file, setFolder);
    if (auto* sample = at (&clip, live::sampleRef))
    {
        setValue (sample, live::defaultDuration, juce::String (spec.lengthInSamples));
        setValue (sample, live::defaultSampleRate, juce::String ((juce::int64) std::round (spec.sampleRate)));
        setValue (sample, live::samplesToAutoWarp, "0");
    }

    std::vector<Marker> list;
    if (spec.warped)
    {
        const auto& T = spec.markerTimes;
        const auto& B = spec.markerBeats;
        const size_t n = T.size();
        list.reserve (n + 1);
        for (size_t i = 0; i < n; ++i)
            list.push_back ({ T[i], B[i] });
        // Live itself closes its marker list with one a thirty-second of a beat after the
        // last, at the last interval's tempo.
        const double lastTempo = 60.0 * (B[n - 1] - B[n - 2]) / (T[n - 1] - T[n - 2]);
        // 1.875 is 60 * 0.03125, so dividing by a tempo gives the seconds in a thirty-second of a
        // beat: 0.015625 at 120 BPM. The tempo above needs two markers with different times and
        // beats.
        list.push_back ({ T[n - 1] + 1.875 / lastTempo, B[n - 1] + 0.03125 });
    }
    else
    {
        // An unwarped clip ignores the spec's markers and gets two that state the set's tempo.
        list = { { 0.0, 0.0 }, { 1.875 / tempo, 0.03125 } };
    }
    setZovoMarkers (*markers, list);
    return juce::Result::ok();
}

} // namespace tc
