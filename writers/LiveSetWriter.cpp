/*
 * Turns a list of clips into a gzipped Live Set by filling in a template. The clips, tempo and
 * target are checked first; then the template is unpacked, and its first audio track becomes the
 * model for one renumbered, filled copy per clip. One id counter, read from the set and written
 * back after the last copy, runs through them. The layout computed from the clips supplies their
 * positions, the meter events and the loop. Nothing is written to disk until save, which
 * compresses into a temporary and renames it over the target only once its checks pass.
 */
#include "writers/LiveSetWriter.h"

#include "writers/ArrangementLayout.h"
#include "writers/AudioFileWriting.h"
#include "writers/ClipFilling.h"
#include "writers/GridCheck.h"
#include "writers/LiveSchema.h"
#include "writers/LiveSetWriterDetail.h"
#include "writers/LiveXml.h"

#include <BinaryData.h>

#include <charconv>
#include <cmath>
#include <map>

namespace tc
{
namespace
{
// The longest bar an odd bar may make, in beats.
constexpr int longestOddBar = 64;

bool tagIs (const juce::XmlElement& e, const char* tag)
{
    return e.getTagName().equalsIgnoreCase (tag);
}

/** The first problem of a clip, empty when it can be written. */
juce::String clipProblem (const ClipSpec& clip)
{
    const auto name = withoutControlCharacters (clip.name);
    const auto path = clip.file.getFullPathName();
    // Writing the sample rate test as a negated "greater than" also turns away NaN, for which
    // every comparison is false.
    if (clip.markerTimes.size() < 2 || clip.markerTimes.size() != clip.markerBeats.size()
        || clip.lengthInSamples <= 0 || ! (clip.sampleRate > 0.0) || ! std::isfinite (clip.sampleRate)
        || path.isEmpty() || ! clip.file.existsAsFile())
        return "A clip has no audio or too few warp markers: " + name;

    // Equal times would divide by zero and falling beats make Live refuse the clip, so
    // only finite, strictly rising markers reach the file: never "inf" or "nan".
    for (size_t i = 0; i < clip.markerTimes.size(); ++i)
    {
        const double t = clip.markerTimes[i], b = clip.markerBeats[i];
        if (! std::isfinite (t) || ! std::isfinite (b)
            || (i > 0 && (t <= clip.markerTimes[i - 1] || b <= clip.markerBeats[i - 1])))
            return "A clip's warp markers do not rise strictly: " + name;
    }

    // The trackers may extend a grid a little past the audio, so for a 180 second file markers
    // from -10 to 190 seconds pass.
    const double duration = clipDuration (clip);
    if (clip.markerTimes.front() < -writers::detail::beyondTheFile
        || clip.markerTimes.back() > duration + writers::detail::beyondTheFile)
        return "A clip's warp markers lie outside its audio file: " + name;

    // Odd bars of 1 to 64 beats pass; 0 or 65 fails the clip.
    for (const auto& [first, beats] : clip.oddBars)
        if (! std::isfinite (first) || beats < 1 || beats > longestOddBar)
            return "A clip has an odd bar that is not a bar: " + name;

    if (! std::isfinite (clip.loopLength) || ! std::isfinite (clip.volume))
        return "A clip has a loop length or volume that is not a number: " + name;
    return {};
}

// The whole trimmed text must be a number: "12a", an empty text and a value too large for an int
// give false. The caller must not use `value` after false, since "12a" has already stored 12 in
// it.
bool readInt (const juce::String& text, int& value)
{
    const auto s = text.trim().toStdString();
    const auto result = std::from_chars (s.data(), s.data() + s.size(), value);
    return result.ec == std::errc() && result.ptr == s.data() + s.size() && ! s.empty();
}

// The stored value is the numerator plus a fixed base, so 3 and 4 give neighbouring values and no
// denominator can be chosen here.
juce::String meterValue (int numerator)
{
    return juce::String (numerator + live::timeSignatureBase);
}

// Gives every float event in the tempo's envelopes the same value and leaves the event times
// alone, so the automation is flat. Automation overrides the manual value in Live, so without this
// the template's own tempo would win.
void setTempoAutomation (juce::XmlElement& mainTrack, const juce::String& targetId, const juce::String& tempoText)
{
    forEachDescendant (&mainTrack, [&] (juce::XmlElement& e) {
        if (! tagIs (e, live::automationEnvelope))
            return;
        auto* pointee = at (&e, live::envelopeTargetPointee);
        if (pointee == nullptr || pointee->getStringAttribute (live::value) != targetId)
            return;
        forEachDescendant (&e, [&] (juce::XmlElement& event) {
            if (tagIs (event, live::floatEvent))
                event.setAttribute (live::value, tempoText);
        });
    });
}

// An envelope belongs to the time signature when its pointee holds the target's id. The walk goes
// on after a hit, so the last matching envelope that has an event list is returned, or null when
// there is none.
juce::XmlElement* findTimeSignatureEvents (juce::XmlElement& mainTrack, const juce::String& targetId)
{
    juce::XmlElement* events = nullptr;
    forEachDescendant (&mainTrack, [&] (juce::XmlElement& e) {
        if (! tagIs (e, live::automationEnvelope))
            return;
        auto* pointee = at (&e, live::envelopeTargetPointee);
        if (pointee != nullptr && pointee->getStringAttribute (live::value) == targetId)
            if (auto* found = at (&e, live::automationEvents))
                events = found;
    });
    return events;
}

juce::Result writeTempo (juce::XmlElement& mainTrack, double tempo)
{
    auto* element = at (&mainTrack, live::tempo);
    auto* manual = at (element, live::manual);
    auto* target = at (element, live::automationTarget);
    if (manual == nullptr || target == nullptr)
        return juce::Result::fail ("The Live Set template has no tempo.");

    // The set shows two decimals, so 123.456 is stored as 123.46. The manual value and the
    // automation get the same text and can't disagree, while the clips are filled with the tempo
    // before rounding.
    const auto text = num (std::round (tempo * 100.0) / 100.0);
    manual->setAttribute (live::value, text);
    setTempoAutomation (mainTrack, target->getStringAttribute (live::id), text);
    return juce::Result::ok();
}

// Puts the meter changes into the template's automation. `events` must not be empty: its first
// entry sets both the manual value and the event kept from the template, and the later entries
// become new events.
juce::Result writeTimeSignature (juce::XmlElement& mainTrack, const MeterEvents& events)
{
    auto* element = at (&mainTrack, live::timeSignature);
    auto* manual = at (element, live::manual);
    auto* target = at (element, live::automationTarget);
    if (manual == nullptr || target == nullptr)
        return juce::Result::fail ("The Live Set template has no time signature.");

    manual->setAttribute (live::value, meterValue (events.front().second));

    auto* list = findTimeSignatureEvents (mainTrack, target->getStringAttribute (live::id));
    juce::XmlElement* first = list != nullptr ? list->getChildByName (live::enumEvent) : nullptr;
    if (first == nullptr)
        return juce::Result::fail ("The Live Set template has no time signature automation.");

    // Runs backwards because each removal shifts the children after it, which would make a forward
    // loop skip some.
    for (int i = list->getNumChildElements(); --i >= 0;)
        if (auto* child = list->getChildElement (i); child != first)
            list->removeChildElement (child, true);

    // Only the value of the kept event changes. Its id and time stay as the template has them, so
    // the time in the first entry of `events` is not written.
    first->setAttribute (live::value, meterValue (events.front().second));
    for (size_t j = 1; j < events.size(); ++j)
    {
        auto* event = list->createNewChildElement (live::enumEvent);
        event->setAttribute (live::id, (int) j);
        event->setAttribute (live::time, num (events[j].first));
        event->setAttribute (live::value, meterValue (events[j].second));
    }
    return juce::Result::ok();
}

// The loop range is set but switched off, so the user finds it in place without playback
// repeating. The playhead goes to the start of that range. A set without a transport element is
// left as it is and is no error.
void writeTransport (juce::XmlElement& liveSet, const ArrangementLayout& layout)
{
    auto* transport = at (&liveSet, live::transport);
    if (transport == nullptr)
        return;
    setValue (transport, live::loopStart, num (layout.loopStart));
    setValue (transport, live::loopLength, num (layout.loopLength));
    setValue (transport, live::loopOn, "false");
    setValue (transport, live::currentTime, num (layout.loopStart));
}

/** Where one clip's track goes in the set. */
struct TrackPlace
{
    int index = 0;            // the track's position among the set's tracks
    juce::File setFolder;     // relative paths start here
    double onePosition = 0.0; // where the clip's 1 lands on the arrangement
    double tempo = 120.0;     // the set's
    double setEnd = 0.0;      // where the last clip ends
};

/** A track copy for one clip, filled in; the error text when the model lacks the clip. */
juce::Result makeTrack (const juce::XmlElement& model, const ClipSpec& clip, const TrackPlace& place, int& counter,
                        std::unique_ptr<juce::XmlElement>& track)
{
    const int index = place.index;
    track = std::make_unique<juce::XmlElement> (model);
    // Track ids follow the clip order, 100, 101, 102 and so on, so no two copies share one.
    track->setAttribute (live::id, 100 + index);
    // The copy still carries the model's target ids. They must become fresh before the track joins
    // the set, or several tracks would share the same automation targets.
    writers::detail::renumberTrack (*track, counter);

    const auto name = withoutControlCharacters (clip.name);
    setValue (track.get(), live::trackEffectiveName, name);
    setValue (track.get(), live::trackUserName, name);
    setValue (track.get(), live::trackFirstClipName, name);
    setValue (track.get(), live::color, juce::String (clip.colour));
    // The speaker and the volume are touched only when the clip departs from the defaults;
    // otherwise the copy keeps the template's values.
    if (clip.muted)
        setValue (track.get(), live::speakerManual, "false");
    if (clip.volume != 1.0)
        setValue (track.get(), live::volumeManual, num (clip.volume));

    auto* clipElement = at (track.get(), live::arrangementClip);
    if (clipElement == nullptr)
        return juce::Result::fail ("The Live Set template's track has no clip.");
    return fillClip (*clipElement, clip, place.setFolder, place.onePosition, place.tempo, place.setEnd);
}

/** Compresses the text into a temporary beside `out` and lets it replace `out`. */
juce::Result save (const juce::File& out, const juce::String& text, const writers::detail::OpenSetStream& open)
{
    const auto cantWrite = juce::Result::fail ("Can't write " + out.getFullPathName());
    if (! writers::detail::replaceable (out))
        return cantWrite;
    // Lives until the function returns, so each failure path below deletes the unfinished file
    // through its destructor.
    writers::detail::TempBeside temporary (out);

    auto stream = open (temporary.getFile());
    if (stream == nullptr)
        return cantWrite;

    // The gzip stream drops the results of its last writes, so a latch on the stream below
    // it catches a full disk before the temporary can replace the old set. It also counts
    // the bytes: a file stream's last flush loses a short write without a word.
    struct Latch : juce::OutputStream
    {
        explicit Latch (juce::OutputStream& s) : inner (s) {}
        bool write (const void* data, size_t size) override
        {
            // Counts the bytes asked for, not those that arrived, so comparing the count with the
            // file's size later exposes a short write.
            bytes += (juce::int64) size;
            // The inner write stands on the left of && so that it still runs after an earlier
            // failure, while `ok`, once false, stays false.
            return ok = inner.write (data, size) && ok;
        }
        void flush() override { inner.flush(); }
        bool setPosition (juce::int64 p) override { return inner.setPosition (p); }
        juce::int64 getPosition() override { return inner.getPosition(); }
        juce::OutputStream& inner;
        bool ok = true;
        juce::int64 bytes = 0;
    };

    // The latch must outlive the gzip stream, which writes through it up to its end. The inner
    // scope finishes the compressor before the latch and the file status are read.
    Latch latch (*stream);
    {
        juce::GZIPCompressorOutputStream gzip (latch, 9, juce::GZIPCompressorOutputStream::windowBitsGZIP);
        gzip.write (text.toRawUTF8(), text.getNumBytesAsUTF8());
        gzip.flush();
    }
    stream->flush();
    bool complete = latch.ok;
    // The size check fits only a real file, and `open` may return another kind of stream. The type
    // has to be noted now, because the stream is gone after the reset below.
    const bool toFile = dynamic_cast<juce::FileOutputStream*> (stream.get()) != nullptr;
    if (auto* file = dynamic_cast<juce::FileOutputStream*> (stream.get()))
        complete = complete && file->getStatus().wasOk();
    // Closes the file before its size is read and before the rename. The latch's reference dangles
    // from here on, so only its plain counters may be used.
    stream.reset();
    if (toFile)
        complete = complete && temporary.getFile().getSize() == latch.bytes;

    // The order matters: the rename is tried only for a complete file, so a failed write leaves
    // the old set untouched.
    if (! complete || ! temporary.replaceTarget())
        return cantWrite;
    return juce::Result::ok();
}
} // namespace

namespace writers::detail
{
std::unique_ptr<juce::OutputStream> openSetFile (const juce::File& temporary)
{
    auto stream = std::make_unique<juce::FileOutputStream> (temporary, 16384);
    if (stream->failedToOpen())
        return nullptr;
    return stream;
}

// Gives the track's automation targets and pointees new ids, then repoints the references inside
// the track. With the counter at 500, targets 31 and 32 become 500 and 501, a reference to 31
// becomes 500, and the counter ends at 502.
void renumberTrack (juce::XmlElement& track, int& counter)
{
    std::map<juce::String, juce::String> renamed;
    forEachDescendant (&track, [&] (juce::XmlElement& e) {
        if (! e.hasAttribute (live::id))
            return;
        const auto tag = e.getTagName();
        // Other elements with an id, such as events in a list, keep theirs.
        if (! tag.endsWith (live::targetSuffix) && tag != live::pointee)
            return;
        const juce::String fresh (counter++);
        renamed[e.getStringAttribute (live::id)] = fresh;
        e.setAttribute (live::id, fresh);
    });
    // A second pass is needed because a reference may come before its target in the document.
    // References to ids not found in this track are left alone, since they point elsewhere in the
    // set.
    forEachDescendant (&track, [&] (juce::XmlElement& e) {
        if (! tagIs (e, live::pointeeId))
            return;
        if (auto it = renamed.find (e.getStringAttribute (live::value)); it != renamed.end())
            e.setAttribute (live::value, it->second);
    });
}

juce::Result writeLiveSet (const juce::File& out, const std::vector<ClipSpec>& clips, double tempo,
                           int gapBars, int meter, const void* gzippedTemplate, size_t templateSize,
                           const OpenSetStream& open)
{
    for (const auto& clip : clips)
        if (const auto problem = clipProblem (clip); problem.isNotEmpty())
            return juce::Result::fail (problem);
    // Stated as the range that is allowed, so that NaN fails as well.
    if (! (tempo >= writers::detail::lowestTempo && tempo <= writers::detail::highestTempo))
        return juce::Result::fail ("The set tempo must lie between 20 and 999 BPM.");
    if (! writers::detail::replaceable (out))
        return juce::Result::fail ("Can't write " + out.getFullPathName());

    // The memory stream reads the template in place without copying it, so the caller's bytes must
    // stay valid until the text is read. The unzipper owns and deletes the memory stream.
    juce::GZIPDecompressorInputStream unzip (new juce::MemoryInputStream (gzippedTemplate, templateSize, false), true,
                                             juce::GZIPDecompressorInputStream::gzipFormat);
    auto root = juce::XmlDocument::parse (unzip.readEntireStreamAsString());
    auto* liveSet = at (root.get(), live::liveSet);
    if (root == nullptr || liveSet == nullptr)
        return juce::Result::fail ("The Live Set template is damaged.");

    auto* tracks = at (liveSet, live::tracks);
    juce::XmlElement* model = nullptr;
    // Counts the children before the first audio track, so the copies take over its place: with
    // two tracks ahead of it, they go in at 2, 3, 4 and so on.
    int position = 0;
    if (tracks != nullptr)
        for (auto* child : tracks->getChildIterator())
        {
            if (tagIs (*child, live::audioTrack))
            {
                model = child;
                break;
            }
            ++position;
        }
    if (model == nullptr)
        return juce::Result::fail ("The Live Set template has no audio track.");

    auto* nextId = at (liveSet, live::nextPointeeId);
    // The next free id in the set. Each makeTrack call advances it, so ids continue from one copy
    // to the next.
    int counter = 0;
    if (nextId == nullptr || ! readInt (nextId->getStringAttribute (live::value), counter))
        return juce::Result::fail ("The Live Set template has no id counter.");

    auto* mainTrack = at (liveSet, live::mainTrack);
    if (mainTrack == nullptr)
        return juce::Result::fail ("The Live Set template has no tempo.");

    // The model is copied before its original is deleted; `model` dangles after the removal and
    // must not be used again.
    const juce::XmlElement trackModel (*model);
    tracks->removeChildElement (model, true);

    const auto layout = layOutArrangement (clips, gapBars, meter);
    const auto setFolder = out.getParentDirectory();
    for (size_t i = 0; i < clips.size(); ++i)
    {
        std::unique_ptr<juce::XmlElement> track;
        const TrackPlace place { (int) i, setFolder, layout.onePositions[i], tempo, layout.setEnd };
        const auto made = makeTrack (trackModel, clips[i], place, counter, track);
        if (made.failed())
            return made;
        // The tracks element takes ownership of the copy. Inserting at a rising position keeps the
        // tracks in clip order.
        tracks->insertChildElement (track.release(), position + (int) i);
    }
    // Written back only after the last copy, so ids that Live hands out later start above those
    // used here.
    nextId->setAttribute (live::value, counter);

    if (const auto written = writeTempo (*mainTrack, tempo); written.failed())
        return written;
    if (const auto written = writeTimeSignature (*mainTrack, layout.events); written.failed())
        return written;
    writeTransport (*liveSet, layout);

    juce::XmlElement::TextFormat format;
    // The declaration is prepended by hand below, so the default one is switched off to avoid
    // having two.
    format.addDefaultHeader = false;
    format.lineWrapLength = 60;
    format.newLineChars = "\r\n";
    const auto text = juce::String ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n") + root->toString (format);
    return save (out, text, open);
}
} // namespace writers::detail

// Supplies the built-in template and the plain file opener; the overload in detail takes both as
// arguments, so a caller can pass a different template or stream.
juce::Result writeLiveSet (const juce::File& out, const std::vector<ClipSpec>& clips, double tempo,
                           int gapBars, int meter)
{
    return writers::detail::writeLiveSet (out, clips, tempo, gapBars, meter, BinaryData::Live12Template_als,
                                 (size_t) BinaryData::Live12Template_alsSize, writers::detail::openSetFile);
}

} // namespace tc
