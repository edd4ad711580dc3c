#pragma once

#include "ui/export/ExportDecisions.h"
#include "ui/common/StatusLine.h"
#include "writers/ExportNaming.h"

#include <juce_core/juce_core.h>

#include <functional>

namespace tc
{
struct Analysis;
}

/* What EXPORT AUDIO in the main window decides around the render: the file it writes, the
   meter it exports in, and the status lines while it runs and when it is done. Texts come
   translated. */
namespace tc::exportflow
{

/** The meter an export runs in: 3 when 3/4 was chosen for a song in 3, else 4. */
int exportMeter (int chosenMeter, const Analysis& analysis);

/** Where an export goes in `folder`: the writers' export name, or when that is taken the
    first free one with " (2)", " (3)" ... up to 999 before the extension, every name
    fitting the file system. Nothing that exists is ever chosen; an empty File when all
    are taken. Looks at the folder. */
juce::File freeTarget (const juce::File& folder, const Analysis& analysis, double bpm, audioexport::Format format);

/** The amber line while an export runs: the tempo as tempo text and the integer part of
    100 x fraction. */
juce::String exportingText (double bpm, double fraction);

/** The line once an export is written: with odd bars their list in amber, two of them
    listed, or one when two don't fit (`fits` tells); without odd bars the short form in
    green. */
StatusLine doneLine (double bpm, int introBars, int meter, const exportdialog::OddBars& oddBars,
                     const std::function<bool (const juce::String&)>& fits);

/** A message naming a path, as it fits the status line (`fits` tells): the text itself when
    it fits, else with `folder`'s path in it shortened from its start, "…/Sessions/Final",
    as little as makes it fit, at most down to "…/" and the folder's own name. Text without
    the folder's path comes back as it is. */
juce::String withFolderFitted (const juce::String& text, const juce::File& folder,
                               const std::function<bool (const juce::String&)>& fits);

} // namespace tc::exportflow
