#pragma once

#include "ui/main/AnalysisJob.h"

#include <juce_graphics/juce_graphics.h>

/** Renders the main window empty, analysing, with a full track and with a speech, at the
    smallest and the largest window size, in each interface language, into `dir`
    (main-STATE-WxH-LANG.png). Needs the message loop and a settings store of its own
    (XDG_CONFIG_HOME set before anything reads the settings). Returns the failures. */
int mainWindowPictures (const juce::File& dir);

/** Writes `image` as a PNG file and says on stdout whether it did. */
bool savePng (const juce::Image& image, const juce::File& file);

/** A speech as the analysis would give it: the voice's own samples, a speech grid whose
    first word is at 1.1 s. */
tc::AnalysisResult speechResult (const juce::File& file);
