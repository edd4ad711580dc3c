#pragma once

#include <juce_core/juce_core.h>

/** SAVE LIVE SET's questions as the screen shows them, and the LAUNCH panel of the smallest
    main window with the save's and the export's status lines, in each interface language,
    into `dir` (export-waltz-question-LANG.png, save-replace-question-LANG.png, and the
    status lines on one sheet, save-export-statuses-LANG.png).
    Needs the message loop and a settings store of its own. Returns the failures. */
int savePictures (const juce::File& dir);
