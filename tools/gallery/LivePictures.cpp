/*
 * Renders the LAUNCH panel and its message boxes in four languages by running a real main window
 * against a script that answers in Live's place. livePictures() prepares a scratch home and a
 * silent song, then languagePictures() goes through the states: it sets the script's next reply,
 * starts a send, pumps messages until the status line changes and saves the panel. Boxes are
 * collected in a list instead of opening, and saveBox() draws them at the end under names matched
 * by position, so the order of the sends matters. Failures are counted and passed up to the
 * caller.
 */
#include "LivePictures.h"

#include "MainWindowPictures.h"

#include "services/Settings.h"
#include "text/Translations.h"
#include "support/SongForWindow.h"
#include "livelink/ScriptInstall.h"
#include "livelink/SendDecisions.h"
#include "livelink/StandInScript.h"
#include "support/AudioFiles.h"
#include "support/TestEnvironment.h"
#include "ui/main/MainComponent.h"
#include "ui/main/WindowLayout.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdio>

namespace
{
// Used both in the file names and as the value of the "language" setting.
const char* const languageCodes[] = { "en", "es", "zh", "ja" };

/** The LAUNCH panel with a margin of the window around it. */
bool saveLaunch (tc::MainComponent& main, const juce::File& file)
{
    // Asks the layout for the panel's place at the window's present size, adds 12 px on each side
    // and cuts that back to the window, so a panel near the edge gets a smaller margin there.
    const auto launch = tc::windowLayout ((float) main.getWidth(), (float) main.getHeight(), false).launch;
    const auto area = launch.expanded (12.0f).getSmallestIntegerContainer().getIntersection (main.getLocalBounds());
    return savePng (main.createComponentSnapshot (area, true, 1.0f), file);
}


// A greeting that accepts, with the version this program carries, so that the version check finds
// nothing to replace. Only the set's time signature varies.
std::string helloIn (const char* signature)
{
    return "{\"ok\":true,\"version\":\"" + tc::livelink::carriedVersion().toStdString() + "\",\"signature\":\"" + signature
         + "\"}";
}

// Live's answers to a send, as the status line words them.
struct Answer
{
    // `name` becomes part of the file name, `kind` is the grid kind the song must have, and the
    // two strings are the script's replies, the greeting first.
    const char* name;
    int kind;
    std::string hello, zovo;
};

// Entries of one kind stand together, so the song is exchanged only once, at the first speech
// entry. Where the greeting itself is refused, the second reply is empty.
const Answer answers[] = {
    { "done", tc::Grid::fullTrack, helloIn ("4/4"), R"({"ok":true,"markers":12,"total":12,"where":"session"})" },
    { "selected", tc::Grid::fullTrack, helloIn ("4/4"),
      R"({"ok":true,"markers":12,"total":12,"target":"selected","target_name":"Drums and percussion bus 2","where":"arrangement","one_bar":17})" },
    { "newtrack", tc::Grid::fullTrack, helloIn ("4/4"),
      R"({"ok":true,"markers":12,"total":12,"target":"new","why_new":"clips","where":"arrangement","one_bar":3})" },
    { "meterkept", tc::Grid::fullTrack, helloIn ("4/4"),
      R"({"ok":true,"markers":12,"total":12,"where":"session","signature":"6/8","signature_asked":"4/4"})" },
    { "metersold", tc::Grid::fullTrack, helloIn ("4/4"),
      R"({"ok":true,"markers":12,"total":12,"where":"session","signature":"4/4","signature_was":"3/4"})" },
    { "partial", tc::Grid::fullTrack, helloIn ("4/4"), R"({"ok":true,"markers":10,"total":12,"where":"session"})" },
    { "playing", tc::Grid::fullTrack, helloIn ("4/4"), R"({"ok":false,"refused":"playing","error":"playing"})" },
    { "meterchanges", tc::Grid::fullTrack, helloIn ("4/4"), R"({"ok":false,"refused":"meter_changes"})" },
    { "error", tc::Grid::fullTrack, helloIn ("4/4"),
      R"({"ok":false,"error":"This Live can't load audio clips from a file: Live 12.0.5 or later is needed."})" },
    { "refusedhello", tc::Grid::fullTrack, R"({"ok":false,"error":"No Live Set is open."})", "" },
    { "speech", tc::Grid::speech, helloIn ("4/4"),
      R"({"ok":true,"target":"selected","target_name":"Voice","where":"arrangement","one_bar":3})" },
    { "speechnew", tc::Grid::speech, helloIn ("4/4"),
      R"({"ok":true,"target":"new","why_new":"not_audio","where":"arrangement","one_bar":3})" },
};

// All pictures of one language; returns the number that failed. It deletes the installed script
// folder on the way, so it must run with HOME pointing at the scratch folder.
int languagePictures (const juce::File& dir, int language, const juce::File& audio)
{
    const juce::String code (languageCodes[language]);
    const auto name = [&] (const char* what, const char* state) {
        return dir.getChildFile (juce::String (what) + "-" + state + "-" + code + ".png");
    };
    int failures = 0;
    auto& store = tc::appSettings();
    // Written before the main window is constructed, so that the settings are in place when it
    // starts.
    store.setValue ("language", code);
    store.setValue ("sendTo", "new");

    tc::test::StandInScript script;
    // The script refuses at first, which gives the offline picture; the greeting set later brings
    // the panel online.
    script.answer (R"({"ok":false,"error":"busy"})");
    tc::MainComponent main;
    main.setSize (980, 640);
    main.getSender().port = script.port();
    std::vector<tc::livelink::Box> shown;
    // Records each box and never calls its callback, so no button is chosen and nothing that
    // depends on a choice runs.
    main.getBoxes().shown = [&shown] (const tc::livelink::Box& box, std::function<void (int)>) { shown.push_back (box); };

    // Waiting for a connection as well makes sure that the script has been contacted and the state
    // isn't merely the one before any contact.
    tc::test::pumpUntil ([&] { return script.connections() > 0 && main.getLiveState() == -1; }, 10000);
    failures += saveLaunch (main, name ("launch", "offline")) ? 0 : 1;
    script.answer (helloIn ("4/4"));
    tc::test::pumpUntil ([&] { return main.getLiveState() == 1; }, 10000);
    failures += saveLaunch (main, name ("launch", "online")) ? 0 : 1;
    store.setValue ("sendTo", "selected");
    failures += saveLaunch (main, name ("launch", "onselected")) ? 0 : 1;
    // Back to a new track before the sends below.
    store.setValue ("sendTo", "new");

    main.handOver (tc::test::songForWindow (audio));
    // Holds the reply back for 600 ms, so the panel can be captured while the status still says
    // that it is sending. The delay is cleared afterwards to keep the other sends quick.
    script.holdZovoMs = 600;
    main.sendToAbleton();
    failures += saveLaunch (main, name ("launch", "sending")) ? 0 : 1;
    tc::test::pumpUntil ([&] { return main.getStatusText() != tc::tr ("Sending to Live..."); }, 10000);
    script.holdZovoMs = 0;

    for (const auto& a : answers)
    {
        if (main.installedAnalysis()->grid.kind != a.kind)
            main.handOver (tc::test::songForWindow (audio, 4, a.kind));
        script.answer (a.hello, a.zovo);
        // Clears the text of the previous answer. Otherwise the wait below, which wants any text
        // but the sending one, could end on the old result.
        main.setStatus ({}, juce::Colours::transparentBlack);
        main.sendToAbleton();
        tc::test::pumpUntil ([&] { return main.getStatusText().isNotEmpty() && main.getStatusText() != tc::tr ("Sending to Live..."); },
                             10000);
        failures += saveLaunch (main, name ("launch", a.name)) ? 0 : 1;
    }

    // A 1 set by hand off Live's bar lines, on a new track as asked.
    main.handOver (tc::test::songForWindow (audio, 4, tc::Grid::fullTrack, { 9 }));
    script.answer (helloIn ("4/4"), R"({"ok":true,"markers":12,"total":12,"where":"arrangement","one_bar":2})");
    main.sendToAbleton();
    tc::test::pumpUntil ([&] { return main.getStatusText() != tc::tr ("Sending to Live..."); }, 10000);
    failures += saveLaunch (main, name ("launch", "offbar")) ? 0 : 1;

    // The boxes: another version running, a waltz in a 4/4 set, nothing listening with and
    // without the script, and what installing says.
    script.answer (R"({"ok":true,"version":"0.9","signature":"4/4"})");
    // The greeting just set names version 0.9 instead of the carried one, which leads to the first
    // box, "reinstalled".
    main.sendToAbleton();
    script.answer (helloIn ("4/4"));
    main.handOver (tc::test::songForWindow (audio, 3));
    // A song with 3 beats to the bar meets a set that reports 4/4, which leads to the "meter" box.
    main.sendToAbleton();
    // From here on nothing listens on the port. The first send finds the script still installed;
    // the second comes after its folder is deleted, and so asks to install it.
    main.getSender().port = tc::test::freePort();
    main.sendToAbleton();
    tc::livelink::remoteScriptsFolder().getChildFile ("Tactora").deleteRecursively();
    main.sendToAbleton();
    // These two boxes are built directly from a result, one success and one failure, without
    // installing anything.
    shown.push_back (tc::livelink::installedBox (juce::Result::ok()));
    shown.push_back (tc::livelink::installedBox (juce::Result::fail (tc::tr ("The Live script is missing from Tactora."))));
    const char* const boxes[] = { "reinstalled", "meter", "notlistening", "install", "installed", "installfailed" };
    // Names and boxes are paired by position, so a missing or extra box would put wrong names on
    // the pictures. In that case the titles and the status are printed, no box is saved and one
    // failure is added.
    if (shown.size() != std::size (boxes))
    {
        for (const auto& b : shown)
            std::printf ("box: %s\n", b.title.toRawUTF8());
        std::printf ("status: %s\n", main.getStatusText().toRawUTF8());
        return failures + 1;
    }
    for (size_t i = 0; i < shown.size(); ++i)
        failures += saveBox (shown[i], name ("box", boxes[i])) ? 0 : 1;
    return failures;
}
} // namespace

// Builds the alert window from the default look and paints it without ever showing it, so nothing
// waits for a click. An icon that is neither question nor warning becomes the info icon.
bool saveBox (const tc::livelink::Box& box, const juce::File& file)
{
    const auto icon = box.icon == tc::livelink::Box::Icon::question  ? juce::MessageBoxIconType::QuestionIcon
                    : box.icon == tc::livelink::Box::Icon::warning ? juce::MessageBoxIconType::WarningIcon
                                                                   : juce::MessageBoxIconType::InfoIcon;
    std::unique_ptr<juce::AlertWindow> window (juce::LookAndFeel::getDefaultLookAndFeel().createAlertWindow (
        box.title, box.message, box.buttons[0], box.buttons[1], box.buttons[2], icon, box.buttons.size(), nullptr));
    // The 24 extra pixels are the 12 px margin on both sides: a 400 x 200 window gives a 424 x 224
    // picture.
    juce::Image image (juce::Image::ARGB, window->getWidth() + 24, window->getHeight() + 24, true,
                       juce::SoftwareImageType());
    {
        // The block ends the drawing before the image is saved.
        juce::Graphics g (image);
        g.fillAll (juce::Colour (0xFF2A2D31));
        g.setOrigin (12, 12);
        window->paintEntireComponent (g, true);
    }
    return savePng (image, file);
}

// Returns the number of failed pictures, or 1 at once if the song can't be written.
int livePictures (const juce::File& dir)
{
    // Reinstalling writes into the User Library: a scratch HOME inside the output folder.
    const auto home = dir.getChildFile ("live-home");
    home.createDirectory();
    // Has to be in place before any window is made, because the script's folder is looked up,
    // written and deleted under HOME.
    tc::test::ScopedVariable scopedHome ("HOME", home.getFullPathName().toRawUTF8());

    const auto audio = dir.getChildFile ("Song.wav");
    // One channel of 441000 zero samples at 44100 Hz, which is 10 s of silence.
    if (! tc::synthetic::writeWav (audio, { std::vector<float> (441000, 0.0f) }, 44100.0))
        return 1;
    int failures = 0;
    for (int language = 0; language < 4; ++language)
        failures += languagePictures (dir, language, audio);
    // The song serves all four languages, so it is removed only after the last one.
    audio.deleteFile();
    home.deleteRecursively();
    return failures;
}
