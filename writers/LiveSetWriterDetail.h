#pragma once

#include "writers/ClipSpec.h"

#include <juce_core/juce_core.h>

#include <functional>
#include <memory>
#include <vector>

namespace tc::writers::detail
{

/** Opens the stream the compressed set is written into; nullptr when it cannot. Tests put
    a failing stream here to stand for a full disk. */
using OpenSetStream = std::function<std::unique_ptr<juce::OutputStream> (const juce::File& temporary)>;

/** The ordinary opener: a file stream with a 16384-byte buffer. */
std::unique_ptr<juce::OutputStream> openSetFile (const juce::File& temporary);

/** The writer with its template (gzip-compressed Live Set XML) and output opener given. */
juce::Result writeLiveSet (const juce::File& out, const std::vector<ClipSpec>& clips, double tempo,
                           int gapBars, int meter, const void* gzippedTemplate, size_t templateSize,
                           const OpenSetStream& open);

/** Gives every Id of a target or pointee below `track` a fresh number from `counter` and
    makes every PointeeId that named one of them follow it. */
void renumberTrack (juce::XmlElement& track, int& counter);

} // namespace tc::writers::detail
