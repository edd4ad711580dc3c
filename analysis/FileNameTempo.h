#pragma once

#include <string>

namespace tc
{

/** A tempo written into a file name ('Lead Vox 124bpm', 'Hook 8A - 95', 'Verse_Am_120_'),
    from 60 to 200 BPM; 0 when the name gives none. Pure; any thread. */
double bpmFromName (const std::string& name);

} // namespace tc
