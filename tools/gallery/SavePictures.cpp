// What SAVE LIVE SET and EXPORT AUDIO show: the question for a song in 3, the question
// before replacing a set, and their status lines in the LAUNCH panel of the smallest window,
// long paths and lists included.
#include "SavePictures.h"

#include "LivePictures.h"
#include "MainWindowPictures.h"

#include "services/Settings.h"
#include "space/Colours.h"
#include "text/Translations.h"
#include "ui/main/ExportFlow.h"
#include "ui/main/MainComponent.h"
#include "ui/main/SaveFlow.h"
#include "ui/main/WindowLayout.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdio>
#include <utility>
#include <vector>

namespace
{
const char* const languageCodes[] = { "en", "es", "zh", "ja" };

// The LAUNCH panel with a margin of the window around it.
juce::Image launchPanel (tc::MainComponent& main)
{
    const auto launch = tc::windowLayout ((float) main.getWidth(), (float) main.getHeight(), false).launch;
    // The margin is rounded outwards to whole pixels, then cut at the window's edge, so a panel
    // near the edge gets less than 12 px on that side.
    const auto area = launch.expanded (12.0f).getSmallestIntegerContainer().getIntersection (main.getLocalBounds());
    return main.createComponentSnapshot (area, true, 1.0f);
}

// Pictures side by side in rows of `columns`, each under its label.
juce::Image sheet (const std::vector<std::pair<juce::String, juce::Image>>& pictures, int columns)
{
    // The first picture sets the cell size for all, so the list must not be empty and the pictures
    // should be equally large, as the panels of one window are. The extra 20 px hold the label.
    const int w = pictures.front().second.getWidth(), h = pictures.front().second.getHeight() + 20;
    // Rounds up, so a last row that is only partly filled still gets its space: 10 pictures in 5
    // columns make 2 rows, 11 make 3.
    const int rows = ((int) pictures.size() + columns - 1) / columns;
    juce::Image image (juce::Image::ARGB, columns * (w + 10) + 10, rows * (h + 10) + 10, true, juce::SoftwareImageType());
    juce::Graphics g (image);
    g.fillAll (juce::Colour (0xFF2A2D31));
    for (size_t i = 0; i < pictures.size(); ++i)
    {
        // Fills row by row: with 5 columns, picture 7 goes to column 2 of row 1, both counted from
        // 0.
        const int x = 10 + (int) (i % (size_t) columns) * (w + 10), y = 10 + (int) (i / (size_t) columns) * (h + 10);
        g.setColour (juce::Colour (0xFF8F939A));
        g.setFont (12.0f);
        g.drawText (pictures[i].first, x, y, w, 16, juce::Justification::centredLeft);
        g.drawImageAt (pictures[i].second, x, y + 20);
    }
    return image;
}
} // namespace

int savePictures (const juce::File& dir)
{
    tc::appSettings().setValue ("autoUpdateCheck", false);
    // The paths only feed the texts below; nothing here creates the folder or the files in it.
    const auto longFolder = juce::File ("/media/backup-drive/Projects/Tactora Exports/Client Sessions/Summer Festival");
    const auto set = longFolder.getChildFile ("06 Cafe del Mar Sunset Session (Extended) [Tactora].als");
    const auto track = longFolder.getChildFile ("06 Cafe del Mar Sunset Session (Extended) (Tactora 124 BPM).wav");
    const tc::exportdialog::OddBars oddBars { { 17, 2 }, { 49, 6 }, { 81, 2 }, { 113, 5 } };

    int failures = 0;
    for (int language = 0; language < 4; ++language)
    {
        const juce::String code (languageCodes[language]);
        tc::appSettings().setValue ("language", code);
        // Built anew for each language, after the setting is stored, so the window never has to
        // change language while it is open.
        tc::MainComponent main;
        main.setSize (980, 640);
        const auto name = [&] (const juce::String& what) { return dir.getChildFile (what + "-" + code + ".png"); };

        // This question comes as a title, a message and three buttons, and is repacked as a Box so
        // that saveBox can draw it. The replace question below is handed to saveBox as it is.
        const auto ask = tc::saveflow::waltzQuestion();
        const tc::livelink::Box waltz { tc::livelink::Box::Icon::question, ask.title, ask.message,
                                        { ask.button1, ask.button2, ask.button3 } };
        failures += saveBox (waltz, name ("export-waltz-question")) ? 0 : 1;
        failures += saveBox (tc::saveflow::replaceQuestion (set), name ("save-replace-question")) ? 0 : 1;

        namespace colours = tc::space::colours;
        // Asks the window itself whether a text fits its status line, so the answer depends on the
        // size set above. It holds a reference to main and must not outlive this round of the
        // loop.
        const auto fits = [&main] (const juce::String& text) { return main.statusFits (text); };
        const auto done = tc::exportflow::doneLine (124, 2, 4, {}, fits);
        const auto doneOdd = tc::exportflow::doneLine (124, 0, 3, oddBars, fits);
        // The texts are translated while this array is filled, so it has to stay inside the
        // language loop; built once outside, every sheet would show the same language.
        const struct
        {
            const char* name;
            juce::String text;
            juce::Colour colour;
        } lines[] = {
            { "save-saving", tc::saveflow::savingText (0.42), tc::space::amber },
            { "save-saved", tc::saveflow::savedText (0, set.getFileName()), colours::green },
            { "save-saved-oddbars", tc::saveflow::savedText (3, set.getFileName()), colours::green },
            { "save-cantwrite",
              tc::exportflow::withFolderFitted (tc::tr ("Can't write %1", set.getFullPathName()), longFolder, fits),
              colours::alert },
            { "save-cantread", tc::tr ("Can't read %1", track.getFileName()), colours::alert },
            { "export-exporting", tc::exportflow::exportingText (127.5, 0.37), tc::space::amber },
            { "export-done", done.text, done.colour },
            { "export-done-oddbars", doneOdd.text, doneOdd.colour },
            { "export-nofolder",
              tc::exportflow::withFolderFitted (
                  tc::tr ("Tactora can't find the export folder %1. Choose another one in Settings.",
                          longFolder.getFullPathName()),
                  longFolder, fits),
              colours::alert },
            { "export-speech", tc::tr ("A speech has no beat grid, so it can't be exported at a tempo."), colours::gold },
        };
        std::vector<std::pair<juce::String, juce::Image>> panels;
        for (const auto& l : lines)
        {
            // Each status replaces the last in the same window. The snapshot paints the component
            // there and then, so the message loop need not run in between.
            main.setStatus (l.text, l.colour);
            panels.emplace_back (l.name, launchPanel (main));
        }
        // The ten panels share one sheet of two rows and count as one picture, so a language adds
        // at most 3 failures: two boxes and this sheet.
        failures += savePng (sheet (panels, 5), name ("save-export-statuses")) ? 0 : 1;
    }
    // The setting outlives this function, and without this line whatever runs next would start in
    // Japanese, the last language of the loop.
    tc::appSettings().setValue ("language", "en");
    return failures;
}
