#pragma once

#include "writers/LiveSchema.h"
#include "writers/LiveXml.h"

#include <juce_core/juce_core.h>

#include <memory>
#include <utility>
#include <vector>

// Reading back a written Live Set the way a test checks it: gunzipped, parsed, and the
// few values the flows decide.
namespace tc::test
{

/** The set's XML, or null when it isn't gzipped XML. */
inline std::unique_ptr<juce::XmlElement> readLiveSet (const juce::File& set)
{
    juce::FileInputStream file (set);
    if (! file.openedOk())
        return nullptr;
    juce::GZIPDecompressorInputStream in (&file, false, juce::GZIPDecompressorInputStream::gzipFormat);
    return juce::parseXML (in.readEntireStreamAsString());
}

/** The "Value" attribute at a path under LiveSet. */
inline juce::String setValue (juce::XmlElement& root, const char* path)
{
    auto* e = tc::at (tc::at (&root, live::liveSet), path);
    return e != nullptr ? e->getStringAttribute (live::value) : juce::String();
}

/** The first track's clip. */
inline juce::XmlElement* firstClip (juce::XmlElement& root)
{
    return tc::at (tc::at (&root, "LiveSet/Tracks/AudioTrack"),
                   "DeviceChain/MainSequencer/Sample/ArrangerAutomation/Events/AudioClip");
}

/** The first clip's warp markers as {seconds, beats}. */
inline std::vector<std::pair<double, double>> warpMarkers (juce::XmlElement& root)
{
    std::vector<std::pair<double, double>> markers;
    if (auto* list = tc::at (firstClip (root), live::warpMarkers))
        for (auto* m : list->getChildIterator())
            markers.emplace_back (m->getDoubleAttribute (live::secTime), m->getDoubleAttribute (live::beatTime));
    return markers;
}

} // namespace tc::test
