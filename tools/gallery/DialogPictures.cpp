// The dialogs and notices as the user meets them: the export dialog for a song in 4/4, a
// waltz in 3/4 with its intro, a long list of odd bars and the throttle card; the settings
// dialog with its folder found, and with the folder missing and the chosen device unplugged;
// the update banner with and without WHAT'S NEW; the vocal notice; the quit question and
// OPEN's chooser.
#include "DialogPictures.h"

#include "services/AudioOutput.h"
#include "services/Settings.h"
#include "text/Translations.h"
#include "ui/settings/SettingsPanel.h"
#include "support/FakeAudioDevices.h"
#include "support/TestEnvironment.h"
#include "ui/export/ExportPanel.h"
#include "ui/notices/UpdateNotice.h"
#include "ui/notices/VocalNotice.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <tuple>

namespace tc::gallery
{
namespace
{
using Pictures = std::vector<std::pair<juce::String, juce::Image>>;

// Beats every 60 / bpm s from 0, the 1 at index `one`, 1s set at `setOnes`.
Analysis song (double bpm, int one, int beatsPerBar, std::vector<int> setOnes = {})
{
    Analysis a;
    a.file = juce::File ("/music/Song.wav");
    a.sampleRate = 44100;
    a.grid.tempo = bpm;
    a.grid.one = one;
    a.grid.beatsPerBar = beatsPerBar;
    for (int i = 0; i < 600; ++i)
        a.grid.beats.push_back (60.0 / bpm * i);
    a.grid.setOnes = std::move (setOnes);
    return a;
}

void exportPictures (const juce::String& code, Pictures& out)
{
    auto& store = appSettings();
    store.setValue ("exportFormat", "wav");
    store.setValue ("exportIntro", false);
    store.setValue ("exportWaltzMeter", 4);
    {
        ExportPanel panel (song (127.6, 4, 4));
        out.emplace_back ("export-" + code + ".png", picture (panel));
    }

    store.setValue ("exportIntro", true);
    store.setValue ("exportWaltzMeter", 3);
    {
        ExportPanel panel (song (96, 6, 3, { 26 }));
        out.emplace_back ("export-waltz-" + code + ".png", picture (panel));
    }

    store.setValue ("exportIntro", false);
    {
        std::vector<int> ones;
        for (int i = 5; i < 600; i += 5)
            ones.push_back (i);
        ExportPanel panel (song (120, 0, 4, ones));
        out.emplace_back ("export-oddbars-" + code + ".png", picture (panel));
    }
    {
        ExportPanel panel (song (120, 4, 4));
        panel.tempoField.setText ("181,5", false);
        panel.exportNow();
        out.emplace_back ("export-throttle-" + code + ".png", picture (panel));
        panel.throttleCard.setVisible (false);
        panel.tempoField.setText ("300", true);
        juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
        out.emplace_back ("export-badtempo-" + code + ".png", picture (panel));
    }
}

void settingsPictures (const juce::String& code, Pictures& out)
{
    test::FakeSystem system;
    system.set ({ "Built-in Audio Analog Stereo", "USB Headphones" }, 0);
    juce::AudioDeviceManager manager;
    manager.addAudioDeviceType (std::make_unique<test::FakeType> (system));
    manager.initialise (0, 2, nullptr, false);
    platform::OutputWatcher::Options options;
    options.probe = [] { return juce::String ("steady"); };
    options.makeType = [&system] (const juce::String&) { return std::make_unique<test::FakeType> (system); };
    AudioOutput output (manager, options);
    output.choose ({});

    const auto home = juce::File::getSpecialLocation (juce::File::userHomeDirectory);
    const auto found = home.getChildFile ("Exports/Tactora");
    found.createDirectory();
    setExportFolder (found);
    {
        SettingsPanel panel (output);
        out.emplace_back ("settings-" + code + ".png", picture (panel));
    }

    output.choose ("Focusrite Scarlett 2i2 USB");
    setExportFolder (juce::File ("/media/backup-drive/Projects/Tactora Exports/Client Sessions/Summer Festival "
                                 "Mixes/Final Masters"));
    {
        SettingsPanel panel (output);
        out.emplace_back ("settings-missing-" + code + ".png", picture (panel));
    }
    setExportFolder ({});
    output.choose ({});
}

void noticePictures (const juce::String& code, Pictures& out)
{
    // As the main window places them (28 px high in a 1180 px window; the card 720 x 146),
    // and at the sizes the tests check.
    for (const auto& [page, w, h, name] : { std::tuple { true, 650, 28, "banner-" }, { false, 650, 28, "banner-nopage-" },
                                           { true, 700, 40, "banner-40-" } })
    {
        UpdateNotice notice;
        notice.setSize (w, h);
        notice.announce ({ "1.6.0", page ? "https://example.invalid/notes" : "", "", "" });
        out.emplace_back (name + code + ".png", picture (notice));
    }
    VocalNotice card;
    card.setVisible (true);
    for (const auto& [w, h, name] : { std::tuple { 720, 146, "vocal-notice-" }, { 600, 120, "vocal-notice-600x120-" } })
    {
        card.setSize (w, h);
        out.emplace_back (name + code + ".png", picture (card));
    }
}
// The questions asked in plain boxes that have no picture elsewhere, and OPEN's chooser on
// a folder of songs.
void questionPictures (const juce::String& code, Pictures& out)
{
    std::unique_ptr<juce::AlertWindow> quit (juce::LookAndFeel::getDefaultLookAndFeel().createAlertWindow (
        tr ("Quit Tactora?"),
        tr ("The batch is still working: quitting stops that.") + "\n\n"
            + tr ("The %1 tracks in the BATCH window are forgotten (the files themselves stay where they are).", "3"),
        tr ("QUIT TACTORA"), tr ("KEEP THE BATCH"), {}, juce::MessageBoxIconType::QuestionIcon, 2, nullptr));
    out.emplace_back ("quit-question-" + code + ".png", picture (*quit));

    const auto folder = juce::File::getSpecialLocation (juce::File::userHomeDirectory).getChildFile ("Music/Sets");
    folder.getChildFile ("Live rehearsal").createDirectory();
    for (const auto* name : { "01 Intro.wav", "02 Groove in C.mp3", "03 Waltz for Debby.flac", "04 Outro.m4a" })
        folder.getChildFile (name).replaceWithText ("x");
    const int flags = juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectFiles
                    | juce::FileBrowserComponent::canSelectDirectories | juce::FileBrowserComponent::canSelectMultipleItems;
    juce::WildcardFileFilter filter ("*.wav;*.mp3;*.flac;*.m4a", "*", {});
    juce::FileBrowserComponent browser (flags, folder, &filter, nullptr);
    juce::FileChooserDialogBox box (tr ("Open a track or an acapella (or several, or a folder)"), {}, browser, false,
                                    browser.findColour (juce::AlertWindow::backgroundColourId));
    box.centreWithDefaultSize (nullptr);
    // The list is read on a thread of its own.
    juce::MessageManager::getInstance()->runDispatchLoopUntil (500);
    out.emplace_back ("open-chooser-" + code + ".png", picture (box));
}
} // namespace

juce::Image picture (juce::Component& c)
{
    juce::Image image (juce::Image::ARGB, c.getWidth() + 24, c.getHeight() + 24, true, juce::SoftwareImageType());
    juce::Graphics g (image);
    g.fillAll (juce::Colour (0xFF2A2D31));
    g.setOrigin (12, 12);
    c.paintEntireComponent (g, true);
    return image;
}

Pictures dialogPictures (const juce::String& code)
{
    test::temporaryHome();
    Pictures out;
    exportPictures (code, out);
    settingsPictures (code, out);
    noticePictures (code, out);
    questionPictures (code, out);
    return out;
}

} // namespace tc::gallery
