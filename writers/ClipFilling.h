#pragma once

#include "writers/ClipSpec.h"

#include <juce_core/juce_core.h>

namespace tc
{

/** Appends one warp marker (Id, SecTime, BeatTime in that order) to a WarpMarkers element. */
void addZovoMarker (juce::XmlElement& markers, int id, double seconds, double beat);

/** Writes a clip description into a copied track's arrangement clip element: position,
    loop, view, name, colour, warp state and mode, meter, file reference and warp markers.
    onePosition is where the clip's 1 lands in the set and setEnd where the set ends (both
    beats); tempo is the set tempo (BPM) before rounding. Other missing elements are
    skipped; a clip element without warp markers is an error. The spec must hold two or
    more markers with strictly ascending times and beats. */
juce::Result fillClip (juce::XmlElement& clip, const ClipSpec& spec, const juce::File& setFolder,
                       double onePosition, double tempo, double setEnd);

} // namespace tc
