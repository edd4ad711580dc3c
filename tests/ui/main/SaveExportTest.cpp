// SAVE LIVE SET and EXPORT AUDIO on the real main window, driven through its handlers, the
// export dialog's own controls, and the seams for the save chooser and the save's questions.
#include "ui/main/MainComponent.h"

#include "analysis/Analysis.h"
#include "analysis/audio/AudioFormats.h"
#include "services/Settings.h"
#include "space/Colours.h"
#include "text/Translations.h"
#include "support/GuiEnvironment.h"
#include "support/AudioFiles.h"
#include "support/AudioFixtures.h"
#include "support/FakeOpener.h"
#include "support/LiveSets.h"
#include "support/ReadOnlyFolder.h"
#include "support/SyntheticMouse.h"
#include "support/TempFolder.h"
#include "support/TestEnvironment.h"
#include "ui/export/ExportPanel.h"
#include "ui/main/AnalysisJob.h"
#include "ui/main/SaveFlow.h"
#include "writers/ExportNaming.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
using tc::test::pumpUntil;
using tc::test::captioned;
using tc::test::settle;
using tc::test::TempFolder;
namespace colours = tc::space::colours;

constexpr double leadIn = 4.0; // seconds before the groove's first beat: two bars of intro at 120

// A 120 BPM groove after `leadIn` seconds of silence, so an export can keep an intro.
juce::File writeGroove (const TempFolder& temp, const juce::String& name, double seconds = 36.0)
{
    const auto file = temp.file (name);
    auto mono = tc::synthetic::groove (120.0, seconds, 22050.0, true);
    mono.insert (mono.begin(), (size_t) (leadIn * 22050.0), 0.0f);
    EXPECT_TRUE (tc::synthetic::writeWav (file, { mono, mono }, 22050.0));
    return file;
}

int dialogsOnScreen()
{
    int n = 0;
    auto& desktop = juce::Desktop::getInstance();
    for (int i = 0; i < desktop.getNumComponents(); ++i)
        n += dynamic_cast<juce::DialogWindow*> (desktop.getComponent (i)) != nullptr ? 1 : 0;
    return n;
}

// Every file and folder inside, hidden ones too, by path from the folder.
juce::StringArray contents (const juce::File& folder)
{
    juce::StringArray names;
    for (const auto& f : folder.findChildFiles (juce::File::findFilesAndDirectories, true, "*"))
        names.add (f.getRelativePathFrom (folder));
    names.sort (false);
    return names;
}

// Whether the status shows `full`, whole or with the start of a path in it cut to "…/".
bool shows (const tc::MainComponent& main, const juce::String& full)
{
    const auto& status = main.getStatusText();
    if (status == full)
        return true;
    const auto cut = juce::String::fromUTF8 ("\xe2\x80\xa6/");
    const int at = status.indexOf (cut);
    if (at < 0 || ! main.statusFits (status))
        return false;
    const auto before = status.substring (0, at), after = status.substring (at + cut.length());
    return full.startsWith (before + "/") && full.endsWith ("/" + after);
}

struct Question
{
    tc::livelink::Box asked;
    std::function<void (int)> answer;
};

struct Window
{
    explicit Window (const TempFolder& temp) : exports (temp.file ("exports")), sets (temp.file ("sets"))
    {
        tc::test::temporaryHome();
        tc::setCurrentLanguage (0);
        tc::appSettings().setValue ("language", "en");
        tc::appSettings().setValue ("autoUpdateCheck", false);
        for (const auto* key : { "exportFormat", "exportIntro", "exportWaltzMeter", "clipStart", "markers" })
            tc::appSettings().removeValue (key);
        exports.createDirectory();
        sets.createDirectory();
        tc::setExportFolder (exports);
        main = std::make_unique<tc::MainComponent>();
        main->setSize (1180, 780);
        // The chooser and the questions wait here for the test's answer.
        main->getSaveAndExport().chooserShown = [this] (const juce::File& proposed, std::function<void (const juce::File&)> chosen) {
            proposals.add (proposed.getFullPathName());
            choose = std::move (chosen);
        };
        main->getBoxes().shown = [this] (const tc::livelink::Box& box, std::function<void (int)> answer) {
            questions.push_back ({ box, std::move (answer) });
        };
    }

    ~Window()
    {
        main.reset();
        settle();
    }

    bool install (const juce::File& file)
    {
        main->filesDropped ({ file.getFullPathName() }, 100, 100);
        return pumpUntil ([&] { return ! main->isAnalysing(); }, 60000) && main->installedAnalysis() != nullptr
            && main->installedAnalysis()->file == file;
    }

    tc::ExportPanel* panel() const
    {
        auto* dialog = dynamic_cast<juce::DialogWindow*> (main->getExportDialog());
        return dialog != nullptr ? dynamic_cast<tc::ExportPanel*> (dialog->getContentComponent()) : nullptr;
    }

    // EXPORT AUDIO, a tempo typed into the dialog, KEEP THE INTRO as asked, EXPORT.
    bool exportAt (const juce::String& tempo, bool keepIntro)
    {
        captioned (*main, "EXPORT AUDIO")->triggerClick();
        settle();
        auto* p = panel();
        if (p == nullptr)
            return false;
        p->tempoField.selectAll();
        p->tempoField.insertTextAtCaret (tempo);
        if (p->keepIntroButton.getToggleState() != keepIntro)
            p->keepIntroButton.triggerClick();
        settle();
        p->exportButton.triggerClick();
        return pumpUntil ([&] { return main->getExportDialog() == nullptr; }, 3000);
    }

    bool finishExport() { return pumpUntil ([&] { return ! main->isExporting(); }, 120000); }

    // SAVE LIVE SET answered with `chosen`; true once the chooser was shown.
    bool saveAs (const juce::File& chosen)
    {
        choose = nullptr;
        main->saveLiveSet();
        if (! choose)
            return false;
        std::exchange (choose, nullptr) (chosen);
        return true;
    }

    bool finishSave() { return pumpUntil ([&] { return ! main->isSaving(); }, 60000); }

    juce::File exports, sets;
    std::unique_ptr<tc::MainComponent> main;
    juce::StringArray proposals;
    std::function<void (const juce::File&)> choose;
    std::vector<Question> questions;
};

// Open a groove, export it at another tempo with its intro, export it again, save a Live
// Set: the files read back as the grid says, each is shown in its folder, and nothing else
// is left behind.
TEST (SaveExport, AGrooveLeavesAsAStretchedWavAndALiveSet)
{
    TempFolder temp;
    const auto groove = writeGroove (temp, "groove.wav");
    const tc::test::FakeOpener opener;
    Window w (temp);
    auto& main = *w.main;
    ASSERT_TRUE (w.install (groove));
    const tc::Analysis a = *main.installedAnalysis();
    const int intro = tc::audioexport::introBars (a, 4);
    ASSERT_GE (intro, 1);

    ASSERT_TRUE (w.exportAt ("110", true));
    EXPECT_TRUE (main.isExporting());
    EXPECT_FALSE (captioned (main, "EXPORT AUDIO")->isEnabled());
    main.timerCallback();
    EXPECT_TRUE (main.getStatusText().startsWith ("Exporting at 110 BPM: ")) << main.getStatusText();
    EXPECT_EQ (main.getStatusColour(), tc::space::amber);
    ASSERT_TRUE (w.finishExport());
    EXPECT_TRUE (captioned (main, "EXPORT AUDIO")->isEnabled());
    EXPECT_EQ (main.getStatusText(), "Exported with its intro. Set your DAW to 110 BPM and put it on bar 1: the 1 lands on bar "
                                         + juce::String (intro + 1) + ".");
    EXPECT_EQ (main.getStatusColour(), colours::green);

    // The file: its length from the grid, its ACID tempo, its kicks on the 110 BPM grid.
    const auto wav = w.exports.getChildFile ("groove (Tactora 110 BPM).wav");
    std::unique_ptr<juce::AudioFormatReader> reader (tc::formats().createReaderFor (wav));
    ASSERT_NE (reader, nullptr);
    const double k = 110.0 / 60.0 / a.sampleRate, startBeat = -4.0 * intro;
    const double endBeat = a.grid.beatAtTime ((double) a.lengthInSamples / a.sampleRate);
    EXPECT_EQ (reader->lengthInSamples, (juce::int64) std::ceil ((endBeat - startBeat) / k));
    EXPECT_EQ (reader->metadataValues[juce::WavAudioFormat::acidTempo].getDoubleValue(), 110.0);
    EXPECT_EQ (reader->metadataValues[juce::WavAudioFormat::acidNumerator], "4");
    reader.reset();
    const auto onsets = tc::test::clickOnsets (tc::test::readAudio (wav), a.sampleRate, 0.2f);
    ASSERT_GE (onsets.size(), 40u);
    for (const double t : onsets)
    {
        const double beats = t / (60.0 / 110.0);
        EXPECT_LT (std::abs (beats - std::round (beats)) * 60.0 / 110.0, 0.012) << t;
    }
    // The groove's first kick comes where its beat lies after the intro's bars.
    EXPECT_NEAR (onsets.front(), (a.grid.beatAtTime (leadIn + 0.25) - startBeat) * 60.0 / 110.0, 0.012);
    auto calls = opener.waitForCalls (1);
    ASSERT_EQ (calls.size(), 1u);
    EXPECT_EQ (calls[0], juce::StringArray ({ w.exports.getFullPathName() }));

    // The same again: a second file with a number, the first untouched.
    const auto firstSize = wav.getSize();
    ASSERT_TRUE (w.exportAt ("110", true));
    ASSERT_TRUE (w.finishExport());
    EXPECT_TRUE (w.exports.getChildFile ("groove (Tactora 110 BPM) (2).wav").existsAsFile());
    EXPECT_EQ (wav.getSize(), firstSize);

    // A song in 4 saves at once; a name typed without ".als" gets it.
    ASSERT_TRUE (w.saveAs (w.sets.getChildFile ("My Set")));
    EXPECT_TRUE (w.questions.empty());
    EXPECT_EQ (w.proposals[0], w.exports.getChildFile ("groove [Tactora].als").getFullPathName());
    ASSERT_TRUE (w.finishSave());
    EXPECT_EQ (main.getStatusText(), "Saved My Set.als: open it in Live.");
    EXPECT_EQ (main.getStatusColour(), colours::green);
    auto root = tc::test::readLiveSet (w.sets.getChildFile ("My Set.als"));
    ASSERT_NE (root, nullptr);
    const auto markers = tc::test::warpMarkers (*root);
    ASSERT_GE (markers.size(), a.grid.beats.size());
    for (size_t i = 0; i < a.grid.beats.size(); ++i)
        EXPECT_TRUE (std::any_of (markers.begin(), markers.end(), [&] (const auto& m) {
            return std::abs (m.first - a.grid.beats[i]) < 1e-6 && std::abs (m.second - ((double) i - a.grid.one)) < 1e-9;
        })) << "beat " << i;
    calls = opener.waitForCalls (3);
    ASSERT_EQ (calls.size(), 3u);

    EXPECT_EQ (contents (w.exports),
               juce::StringArray ({ "groove (Tactora 110 BPM) (2).wav", "groove (Tactora 110 BPM).wav" }));
    EXPECT_EQ (contents (w.sets), juce::StringArray ({ "My Set.als" })); // a WAV needs no copy for Live

    // The export folder at its default, not made yet: it is made on the way.
    tc::setExportFolder ({});
    const auto music = tc::defaultExportFolder();
    music.deleteRecursively();
    ASSERT_TRUE (w.exportAt ("120", false));
    ASSERT_TRUE (w.finishExport());
    EXPECT_EQ (contents (music), juce::StringArray ({ "groove (Tactora 120 BPM).wav" }));
    music.deleteRecursively();
}

// A person's whole session with one groove: open it, play and pause, look at it in
// ORIGINAL and back in WARPED, drag a marker, undo and redo the drag, export at another
// tempo with the intro and save a Live Set. Both files carry the edited grid.
TEST (SaveExport, OneSessionFromDropToLive)
{
    TempFolder temp;
    const auto groove = writeGroove (temp, "session.wav");
    const tc::test::FakeOpener opener;
    Window w (temp);
    auto& main = *w.main;
    double clock = 1e6;
    main.now = [&clock] { return clock; };
    ASSERT_TRUE (w.install (groove));
    const auto analysed = main.installedAnalysis()->grid;

    const juce::KeyPress space (juce::KeyPress::spaceKey);
    ASSERT_TRUE (main.keyPressed (space));
    EXPECT_TRUE (main.getPlayer().transport.isPlaying());
    EXPECT_TRUE (main.keyPressed (space));
    EXPECT_FALSE (main.getPlayer().transport.isPlaying());

    // The morph: ORIGINAL and WARPED on the window's clock.
    auto& view = main.getView();
    const auto morphTo = [&] (const juce::String& caption, double blend) {
        auto* b = captioned (main, caption);
        ASSERT_NE (b, nullptr) << caption;
        b->triggerClick();
        settle();
        clock += 1500.0;
        main.timerCallback();
        EXPECT_EQ (view.mapping.blend, blend) << caption;
    };
    clock += 2000.0;
    main.timerCallback();
    ASSERT_EQ (view.mapping.blend, 1.0);
    morphTo ("ORIGINAL", 0.0);
    morphTo ("WARPED", 1.0);

    // A marker of the groove's third bar dragged 30 px and dropped where it is (Alt). Not one
    // by the groove's first kicks, just after the lead-in's silence: stretching the beat the
    // drag squeezed there moves the next kick by about 16 ms, over the check's 12 ms. Counted
    // from the first kick, since how far the grid reaches back into the silence is the
    // model's own choice.
    const auto firstKick = std::lower_bound (analysed.beats.begin(), analysed.beats.end(), leadIn + 0.2);
    ASSERT_NE (firstKick, analysed.beats.end());
    const int index = (int) (firstKick - analysed.beats.begin()) + 9;
    const auto handle = [&] {
        return juce::Point<float> (view.xOf (view.mapping.toDisplay (main.getPlayer().grid.beats[(size_t) index])), 32.0f);
    };
    tc::test::SyntheticMouse mouse (view);
    const auto from = handle();
    mouse.dragAndRelease (from, from + juce::Point<float> (30.0f, 0.0f), 6, juce::ModifierKeys::altModifier);
    const auto edited = main.installedAnalysis()->grid;
    ASSERT_GT (std::abs (edited.beats[(size_t) index] - analysed.beats[(size_t) index]), 0.01);

    const auto ctrl = juce::ModifierKeys::commandModifier;
    EXPECT_TRUE (main.keyPressed (juce::KeyPress ('z', ctrl, 'z')));
    EXPECT_EQ (main.installedAnalysis()->grid.beats, analysed.beats);
    EXPECT_TRUE (main.keyPressed (juce::KeyPress ('y', ctrl, 'y')));
    EXPECT_EQ (main.installedAnalysis()->grid.beats, edited.beats);

    // The export at 100 BPM with its intro: the moved beat lands on the 100 BPM grid.
    ASSERT_TRUE (w.exportAt ("100", true));
    ASSERT_TRUE (w.finishExport());
    EXPECT_EQ (main.getStatusColour(), colours::green) << main.getStatusText();
    const auto wav = w.exports.getChildFile ("session (Tactora 100 BPM).wav");
    std::unique_ptr<juce::AudioFormatReader> reader (tc::formats().createReaderFor (wav));
    ASSERT_NE (reader, nullptr);
    const int intro = tc::audioexport::introBars (*main.installedAnalysis(), 4);
    const double k = 100.0 / 60.0 / main.installedAnalysis()->sampleRate, startBeat = -4.0 * intro;
    const double endBeat = edited.beatAtTime ((double) main.installedAnalysis()->lengthInSamples
                                              / main.installedAnalysis()->sampleRate);
    EXPECT_EQ (reader->lengthInSamples, (juce::int64) std::ceil ((endBeat - startBeat) / k));
    EXPECT_EQ (reader->metadataValues[juce::WavAudioFormat::acidTempo].getDoubleValue(), 100.0);
    reader.reset();
    // The kick under the dragged marker sounds where the edited grid puts its time, not
    // where the analysed one would.
    const double movedAt = ((double) index - edited.one - startBeat) * 0.6;
    const auto onsets = tc::test::clickOnsets (tc::test::readAudio (wav), main.installedAnalysis()->sampleRate, 0.2f);
    const double audioAt = (edited.beatAtTime (analysed.beats[(size_t) index]) - startBeat) * 0.6;
    EXPECT_TRUE (std::any_of (onsets.begin(), onsets.end(), [&] (double t) { return std::abs (t - audioAt) < 0.012; }))
        << "the kick of the moved beat at " << audioAt << " s, its beat at " << movedAt << " s";
    EXPECT_FALSE (std::any_of (onsets.begin(), onsets.end(), [&] (double t) { return std::abs (t - movedAt) < 0.012; }))
        << "the unedited grid would have put it at " << movedAt << " s";

    ASSERT_TRUE (w.exportAt ("100", true));
    ASSERT_TRUE (w.finishExport());
    EXPECT_TRUE (w.exports.getChildFile ("session (Tactora 100 BPM) (2).wav").existsAsFile());

    ASSERT_TRUE (w.saveAs (w.sets.getChildFile ("Session.als")));
    ASSERT_TRUE (w.finishSave());
    EXPECT_EQ (main.getStatusText(), "Saved Session.als: open it in Live.");
    auto root = tc::test::readLiveSet (w.sets.getChildFile ("Session.als"));
    ASSERT_NE (root, nullptr);
    const auto markers = tc::test::warpMarkers (*root);
    for (size_t i = 0; i < edited.beats.size(); ++i)
        EXPECT_TRUE (std::any_of (markers.begin(), markers.end(), [&] (const auto& m) {
            return std::abs (m.first - edited.beats[i]) < 1e-6 && std::abs (m.second - ((double) i - edited.one)) < 1e-9;
        })) << "beat " << i;

    EXPECT_EQ (contents (w.exports),
               juce::StringArray ({ "session (Tactora 100 BPM) (2).wav", "session (Tactora 100 BPM).wav" }));
    EXPECT_EQ (contents (w.sets), juce::StringArray ({ "Session.als" }));
    EXPECT_EQ (contents (temp.file ("")), juce::StringArray ({ "exports", "exports/session (Tactora 100 BPM) (2).wav",
                                                           "exports/session (Tactora 100 BPM).wav", "session.wav",
                                                           "sets", "sets/Session.als" }));
}

// A song in 3 asks first; CANCEL saves nothing, 4/4 and 3/4 give sets in those meters. A
// set the chooser didn't ask about is replaced only when the user says so.
TEST (SaveExport, AWaltzAsksFirst)
{
    TempFolder temp;
    const auto file = writeGroove (temp, "waltz.wav", 12.0);
    const tc::test::FakeOpener opener;
    Window w (temp);
    auto& main = *w.main;

    tc::AnalysisResult r;
    r.analysis = std::make_unique<tc::Analysis>();
    auto& a = *r.analysis;
    a.file = file;
    a.sampleRate = 22050.0;
    a.lengthInSamples = (juce::int64) (16.0 * 22050.0);
    a.numChannels = 2;
    a.grid.tempo = 120.0;
    a.grid.beatsPerBar = 3;
    for (double t = leadIn + 0.25; t < 15.9; t += 0.5)
        a.grid.beats.push_back (t);
    a.grid.setOnes = { 4 }; // the bar of beat 3 holds one beat
    r.reader.reset (tc::formats().createReaderFor (file));
    main.handOver (std::move (r));
    ASSERT_NE (main.installedAnalysis(), nullptr);
    const auto status = main.getStatusText();

    main.saveLiveSet();
    ASSERT_EQ (w.questions.size(), 1u);
    EXPECT_EQ (w.questions[0].asked.title, "SAVE LIVE SET");
    EXPECT_EQ (w.questions[0].asked.buttons, juce::StringArray ({ "4/4", "3/4", "CANCEL" }));
    w.questions[0].answer (0);
    EXPECT_FALSE (w.choose);
    EXPECT_EQ (main.getStatusText(), status);

    const struct
    {
        int answer;
        const char* name;
        const char* meter;
        const char* status;
    } answers[] = { { 1, "In 4", "201", "Saved In 4.als: open it in Live." },
                    { 2, "In 3", "200", "Saved: open it in Live. The odd bar gets its own meter, so every 1 is on a bar line." } };
    for (const auto& c : answers)
    {
        w.questions.clear();
        main.saveLiveSet();
        ASSERT_EQ (w.questions.size(), 1u);
        w.questions[0].answer (c.answer);
        ASSERT_TRUE (w.choose);
        std::exchange (w.choose, nullptr) (w.sets.getChildFile (c.name));
        ASSERT_TRUE (w.finishSave());
        EXPECT_EQ (main.getStatusText(), c.status);
        auto root = tc::test::readLiveSet (w.sets.getChildFile (juce::String (c.name) + ".als"));
        ASSERT_NE (root, nullptr) << c.name;
        EXPECT_EQ (tc::test::setValue (*root, "MainTrack/DeviceChain/Mixer/TimeSignature/Manual"), c.meter);
    }

    // "In 4" again, typed without ".als": the chooser asked about "In 4", not "In 4.als".
    const auto set = w.sets.getChildFile ("In 4.als");
    ASSERT_TRUE (set.replaceWithText ("the old set"));
    w.questions.clear();
    main.saveLiveSet();
    w.questions[0].answer (1);
    std::exchange (w.choose, nullptr) (w.sets.getChildFile ("In 4"));
    ASSERT_EQ (w.questions.size(), 2u);
    EXPECT_EQ (w.questions[1].asked.message, "In 4.als is already there. Replace it?");
    w.questions[1].answer (0);
    EXPECT_FALSE (main.isSaving());
    EXPECT_EQ (set.loadFileAsString(), "the old set");

    w.questions.clear();
    main.saveLiveSet();
    w.questions[0].answer (1);
    std::exchange (w.choose, nullptr) (w.sets.getChildFile ("In 4"));
    w.questions[1].answer (1);
    ASSERT_TRUE (w.finishSave());
    EXPECT_NE (tc::test::readLiveSet (set), nullptr);
    EXPECT_EQ (contents (w.sets), juce::StringArray ({ "In 3.als", "In 4.als" }));
}

// Each bad input says why and leaves nothing behind: no file, no temporary, nothing shown.
TEST (SaveExport, BadInputsLeaveNothingBehind)
{
    TempFolder temp;
    const auto groove = writeGroove (temp, "groove.wav", 16.0);
    const tc::test::FakeOpener opener;
    Window w (temp);
    auto& main = *w.main;
    ASSERT_TRUE (w.install (groove));
    const auto exportButton = [&] { return captioned (main, "EXPORT AUDIO"); };

    // The export folder is gone.
    const auto gone = temp.file ("gone");
    tc::setExportFolder (gone);
    ASSERT_TRUE (w.exportAt ("120", false));
    EXPECT_TRUE (shows (main, "Tactora can't find the export folder " + gone.getFullPathName()
                                  + ". Choose another one in Settings."))
        << main.getStatusText();
    EXPECT_EQ (main.getStatusColour(), colours::alert);
    EXPECT_FALSE (main.isExporting());
    EXPECT_FALSE (gone.exists());

    // Without the export folder, the save proposes the default one, which it makes.
    w.main->saveLiveSet();
    ASSERT_TRUE (w.choose);
    EXPECT_EQ (w.proposals.strings.getLast(), tc::defaultExportFolder().getChildFile ("groove [Tactora].als").getFullPathName());
    EXPECT_TRUE (tc::defaultExportFolder().isDirectory());
    std::exchange (w.choose, nullptr) (juce::File()); // cancelled: nothing happens
    EXPECT_FALSE (main.isSaving());
    EXPECT_EQ (main.getStatusColour(), colours::alert);
    tc::setExportFolder (w.exports);

    // A full disk, then a folder nobody may write in: the render's text, EXPORT AUDIO back.
    {
        const tc::test::FileSizeLimit limit (65536);
        ASSERT_TRUE (w.exportAt ("120", false));
        ASSERT_TRUE (w.finishExport());
    }
    const auto target = w.exports.getChildFile ("groove (Tactora 120 BPM).wav");
    EXPECT_TRUE (shows (main, "Can't write " + target.getFullPathName())) << main.getStatusText();
    EXPECT_EQ (main.getStatusColour(), colours::alert);
    EXPECT_TRUE (exportButton()->isEnabled());
    EXPECT_TRUE (contents (w.exports).isEmpty());
    {
        const tc::test::ReadOnlyFolder readOnly (w.exports);
        if (readOnly.holds())
        {
            main.setStatus ("", colours::dim);
            ASSERT_TRUE (w.exportAt ("120", false));
            ASSERT_TRUE (w.finishExport());
            EXPECT_TRUE (shows (main, "Can't write " + target.getFullPathName())) << main.getStatusText();
            EXPECT_TRUE (exportButton()->isEnabled());
        }

        // Nor can a set go there: said before anything is written.
        ASSERT_TRUE (w.saveAs (w.exports.getChildFile ("Set")));
        if (readOnly.holds())
        {
            EXPECT_FALSE (main.isSaving());
            EXPECT_TRUE (shows (main, "Can't write " + w.exports.getChildFile ("Set.als").getFullPathName())) << main.getStatusText();
        }
        w.finishSave();
    }
    EXPECT_TRUE (contents (w.exports).isEmpty() || contents (w.exports) == juce::StringArray ({ "Set.als" }));
    w.exports.getChildFile ("Set.als").deleteFile();

    // A set that fails half-way leaves the old one.
    const auto old = w.sets.getChildFile ("Old.als");
    ASSERT_TRUE (old.replaceWithText ("the old set"));
    {
        const tc::test::FileSizeLimit limit (2048);
        ASSERT_TRUE (w.saveAs (old));
        ASSERT_TRUE (w.finishSave());
    }
    EXPECT_TRUE (shows (main, "Can't write " + old.getFullPathName())) << main.getStatusText();
    EXPECT_EQ (old.loadFileAsString(), "the old set");

    // The track deleted since it was opened: said at once.
    ASSERT_TRUE (groove.deleteFile());
    ASSERT_TRUE (w.saveAs (w.sets.getChildFile ("New")));
    EXPECT_FALSE (main.isSaving());
    EXPECT_EQ (main.getStatusText(), "Can't read groove.wav");
    EXPECT_EQ (main.getStatusColour(), colours::alert);

    EXPECT_EQ (contents (w.sets), juce::StringArray ({ "Old.als" }));
    EXPECT_TRUE (contents (w.exports).isEmpty());
    EXPECT_TRUE (opener.waitForCalls (1, 300).empty());
}

// A speech is not exported at a tempo; a second EXPORT AUDIO brings the open dialog forward;
// closing the window during an export stops it: no file, no status, nothing shown.
TEST (SaveExport, SpeechSecondDialogAndQuittingDuringAnExport)
{
    TempFolder temp;
    const auto groove = writeGroove (temp, "groove.wav", 36.0);
    const tc::test::FakeOpener opener;
    Window w (temp);
    auto& main = *w.main;
    ASSERT_TRUE (w.install (groove));

    const int dialogs = dialogsOnScreen();
    main.showExport();
    settle();
    auto* first = main.getExportDialog();
    ASSERT_NE (first, nullptr);
    main.showExport();
    settle();
    EXPECT_EQ (main.getExportDialog(), first);
    EXPECT_EQ (dialogsOnScreen(), dialogs + 1);
    w.panel()->cancelButton.triggerClick();
    ASSERT_TRUE (pumpUntil ([&] { return main.getExportDialog() == nullptr; }, 3000));
    EXPECT_FALSE (main.isExporting());

    ASSERT_TRUE (w.exportAt ("140", false));
    ASSERT_TRUE (main.isExporting());
    w.main.reset();
    settle (200);
    EXPECT_TRUE (contents (w.exports).isEmpty()) << contents (w.exports).joinIntoString (", ");
    EXPECT_TRUE (opener.waitForCalls (1, 300).empty());

    // A speech: the gold refusal, no dialog.
    w.main = std::make_unique<tc::MainComponent>();
    tc::AnalysisResult r;
    r.analysis = std::make_unique<tc::Analysis>();
    r.analysis->file = groove;
    r.analysis->sampleRate = 22050.0;
    r.analysis->lengthInSamples = 40 * 22050;
    r.analysis->grid.kind = tc::Grid::speech;
    r.analysis->grid.beats = { 4.5, 5.2, 6.0 };
    r.analysis->grid.tempo = 80.0;
    r.reader.reset (tc::formats().createReaderFor (groove));
    w.main->handOver (std::move (r));
    w.main->showExport();
    EXPECT_EQ (w.main->getExportDialog(), nullptr);
    EXPECT_EQ (w.main->getStatusText(), "A speech has no beat grid, so it can't be exported at a tempo.");
    EXPECT_EQ (w.main->getStatusColour(), colours::gold);
}

} // namespace
