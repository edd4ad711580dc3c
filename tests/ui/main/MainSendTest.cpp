// SEND TO ABLETON from the window: the boxes when nothing listens, Live's answer worded in
// the status line against a stand-in script, the meter question, the lamp following the
// peer, closing the window while Live is busy, and a send through the real script over
// the fake Live.
#include "ui/main/MainComponent.h"

#include "analysis/Analysis.h"
#include "services/Settings.h"
#include "space/Colours.h"
#include "space/Fonts.h"
#include "space/LookAndFeel.h"
#include "text/Translations.h"
#include "support/SongForWindow.h"
#include "livelink/FakeLive.h"
#include "livelink/ScriptInstall.h"
#include "livelink/StandInScript.h"
#include "support/AudioFixtures.h"
#include "support/TempFolder.h"
#include "support/TestEnvironment.h"
#include "ui/main/LaunchPanel.h"
#include "ui/main/WindowLayout.h"
#include "writers/MainClip.h"

#include <gtest/gtest.h>

namespace
{
using tc::test::pumpUntil;
using tc::test::StandInScript;
using tc::test::TempFolder;
namespace colours = tc::space::colours;
using Box = tc::livelink::Box;

/** A hello as the current script answers it, in a set of that signature. */
std::string helloIn (const char* signature)
{
    return "{\"ok\":true,\"version\":\"" + tc::livelink::carriedVersion().toStdString() + "\",\"signature\":\"" + signature
         + "\"}";
}

struct Shown
{
    Box box;
    std::function<void (int)> answer;
};

/** The main window at a size, its Live boxes caught, talking to `port`. */
struct Window
{
    explicit Window (int port, int width = 1180, int height = 780)
    {
        tc::appSettings().setValue ("language", "en");
        tc::appSettings().setValue ("sendTo", "new");
        main = std::make_unique<tc::MainComponent>();
        main->setSize (width, height);
        main->getSender().port = port;
        main->getBoxes().shown = [this] (const Box& box, std::function<void (int)> answer) {
            shown.push_back ({ box, std::move (answer) });
        };
    }

    /** 10 s of silence at 120 BPM, its 1 at 1.25 s, handed over as the analysis would. */
    void install (const juce::File& file, int meter = 4, int kind = tc::Grid::fullTrack)
    {
        juce::AudioBuffer<float> silence (1, 441000);
        silence.clear();
        ASSERT_TRUE (tc::test::writeAudio (file, silence, 44100.0));
        main->handOver (tc::test::songForWindow (file, meter, kind));
        ASSERT_NE (main->installedAnalysis(), nullptr);
    }

    /** Presses SEND TO ABLETON and waits for what it leads to: a status or a box. */
    void send()
    {
        auto* button = sendButton();
        ASSERT_NE (button, nullptr);
        main->setStatus ("pressed", colours::dim);
        const auto boxes = shown.size();
        button->triggerClick();
        pumpUntil (
            [&] {
                const auto& status = main->getStatusText();
                return shown.size() > boxes || (status != "pressed" && status != "Sending to Live...");
            },
            30000);
    }

    juce::Button* sendButton() const
    {
        for (auto* child : main->getChildren())
            if (auto* b = dynamic_cast<juce::Button*> (child); b != nullptr && b->getButtonText() == "SEND TO ABLETON")
                return b;
        return nullptr;
    }

    std::vector<Shown> shown;
    std::unique_ptr<tc::MainComponent> main;
};

struct MainSend : ::testing::Test
{
    juce::File home = tc::test::temporaryHome();
    TempFolder temp;

    void SetUp() override { clean(); }
    void TearDown() override { clean(); }
    void clean()
    {
        home.getChildFile ("Music").deleteRecursively();
        home.getChildFile ("Library").deleteRecursively();
    }
};

TEST_F (MainSend, WithoutATrackNothingHappens)
{
    StandInScript script;
    script.answer (helloIn ("4/4"));
    Window w (script.port());
    auto* button = w.sendButton();
    ASSERT_NE (button, nullptr);
    EXPECT_TRUE (button->isVisible());
    EXPECT_EQ (tc::space::kindOf (*button), "launch");

    w.main->sendToAbleton();
    pumpUntil ([] { return false; }, 100);
    EXPECT_TRUE (w.shown.empty());
    EXPECT_TRUE (script.zovos().empty());
    EXPECT_EQ (w.main->getStatusText(), "Drop a track or an acapella.");
}

// Nothing on the port: without the script, the install question, whose Install puts it
// in place and says what to do in Live (Cancel installs nothing); with the script
// installed, the box that says Live isn't listening.
TEST_F (MainSend, NothingListening)
{
    Window w (tc::test::freePort());
    w.install (temp.file ("Song.wav"));
    const auto installed = tc::livelink::remoteScriptsFolder().getChildFile ("Tactora/__init__.py");

    struct Case
    {
        const char* name;
        bool scriptThere;
        int answer; // to the install question
        const char* title;
        const char* thenTitle;
        bool installedAfter;
    };
    const Case cases[] = {
        { "no script, Install", false, 1, "Connect Tactora to Ableton Live", "Installed: one step in Live", true },
        { "no script, Cancel", false, 0, "Connect Tactora to Ableton Live", nullptr, false },
        { "installed", true, -1, "Live isn't listening", nullptr, true },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        clean();
        if (c.scriptThere)
        {
            ASSERT_TRUE (tc::livelink::installScript().wasOk());
        }
        w.shown.clear();
        w.main->setStatus ("before", colours::dim);

        w.main->sendToAbleton();
        ASSERT_EQ (w.shown.size(), 1u);
        EXPECT_EQ (w.shown[0].box.title, c.title);
        EXPECT_EQ (w.main->getStatusText(), "before");
        if (c.answer >= 0)
        {
            EXPECT_EQ (w.shown[0].box.icon, Box::Icon::question);
            EXPECT_EQ (w.shown[0].box.buttons, juce::StringArray ({ "Install", "Cancel" }));
            ASSERT_TRUE (w.shown[0].answer != nullptr);
            w.shown[0].answer (c.answer);
        }
        else
        {
            EXPECT_EQ (w.shown[0].box.icon, Box::Icon::information);
            EXPECT_EQ (w.shown[0].answer, nullptr);
        }
        ASSERT_EQ (w.shown.size(), c.thenTitle != nullptr ? 2u : 1u);
        if (c.thenTitle != nullptr)
        {
            EXPECT_EQ (w.shown[1].box.title, c.thenTitle);
        }
        EXPECT_EQ (installed.existsAsFile(), c.installedAfter);
    }
}

// Live's answers as the status line words them, at the smallest window, where a long
// answer gives way to a shorter form that fits.
TEST_F (MainSend, LivesAnswerInTheStatusLine)
{
    StandInScript script;
    Window w (script.port(), 980, 640);
    w.install (temp.file ("Song.wav"));

    struct Case
    {
        const char* name;
        std::string hello, zovo;
        const char* status;
        juce::Colour colour;
        int zovos;
    };
    const Case cases[] = {
        { "the script says no", R"({"ok":false,"error":"No Live Set is open"})", "", "Live: No Live Set is open",
          colours::alert, 0 },
        { "a new track", helloIn ("4/4"), R"({"ok":true,"markers":12,"total":12,"where":"session"})",
          "In Live: a new track with 12 warp markers (session).", colours::green, 1 },
        { "a long answer", helloIn ("4/4"),
          R"({"ok":true,"markers":12,"total":12,"target":"new","why_new":"not_track","where":"arrangement","one_bar":3,)"
          R"("signature":"6/8"})",
          "In Live: a new track, the 1 on bar 3. A return or main track was selected. Live kept 6/8: set it to 4/4.",
          tc::space::amber, 1 },
        { "Live is playing", helloIn ("4/4"), R"({"ok":false,"refused":"playing","error":"playing"})",
          "Nothing sent: Live is playing. Stop Live, click the bar on your track, then SEND again.",
          tc::space::amber, 1 },
        { "the send fails", helloIn ("4/4"), R"({"ok":false,"error":"Live 12.0.5 or later is needed"})",
          "Live: Live 12.0.5 or later is needed", colours::alert, 1 },
        { "markers lost", helloIn ("4/4"), R"({"ok":true,"markers":10,"total":12,"where":"session"})",
          "In Live, but only 10 of 12 warp markers: check the clip (Live's Log.txt says why).", colours::alert, 1 },
    };
    size_t sent = 0;
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        script.answer (c.hello, c.zovo);
        w.send();
        EXPECT_TRUE (w.shown.empty());
        EXPECT_EQ (w.main->getStatusText(), c.status);
        EXPECT_EQ (w.main->getStatusColour(), c.colour);
        EXPECT_TRUE (w.main->statusFits (w.main->getStatusText()));
        sent += (size_t) c.zovos;
        EXPECT_EQ (script.zovos().size(), sent);
    }

    const auto request = script.zovos().back();
    EXPECT_EQ (request["path"].toString(), temp.file ("Song.wav").getFullPathName());
    EXPECT_TRUE ((bool) request["warped"]);
    EXPECT_FALSE (request.hasProperty ("set_signature"));
    EXPECT_FALSE (request.hasProperty ("target"));
}

// While the send runs the status says so; two presses make two sends; a speech goes
// unwarped, without a meter question, onto the selected track when the settings say so.
TEST_F (MainSend, SendingTwiceAndASpeech)
{
    StandInScript script;
    script.answer (helloIn ("3/4"), R"({"ok":true,"target":"selected","target_name":"Voice","where":"session"})");
    script.holdZovoMs = 300;
    Window w (script.port());
    w.install (temp.file ("Talk.wav"), 4, tc::Grid::speech);
    tc::appSettings().setValue ("sendTo", "selected");

    w.main->sendToAbleton();
    EXPECT_EQ (w.main->getStatusText(), "Sending to Live...");
    EXPECT_EQ (w.main->getStatusColour(), tc::space::amber);
    w.main->sendToAbleton();
    EXPECT_TRUE (pumpUntil ([&] { return script.zovos().size() == 2 && w.main->getStatusText() != "Sending to Live..."; },
                            30000));
    EXPECT_TRUE (w.shown.empty());
    EXPECT_EQ (w.main->getStatusText(), "In Live: on Voice with Zovo off.");
    EXPECT_EQ (w.main->getStatusColour(), colours::green);

    const auto request = script.zovos().front();
    EXPECT_FALSE ((bool) request["warped"]);
    EXPECT_EQ (request["markers"].size(), 0);
    EXPECT_TRUE ((bool) request["speech_on_bar"]);
    EXPECT_EQ (request["target"].toString(), "selected");
    EXPECT_FALSE (request.hasProperty ("time_signature"));
    tc::appSettings().setValue ("sendTo", "new");
}

// A script of another version is installed again, says both versions, and nothing is sent.
TEST_F (MainSend, AnotherVersionIsReinstalled)
{
    StandInScript script;
    script.answer (R"({"ok":true,"version":"0.9","signature":"4/4"})");
    Window w (script.port());
    w.install (temp.file ("Song.wav"));

    w.main->sendToAbleton();
    ASSERT_EQ (w.shown.size(), 1u);
    EXPECT_EQ (w.shown[0].box.title, "Tactora updated its Live script");
    EXPECT_TRUE (w.shown[0].box.message.contains ("(0.9, new: " + tc::livelink::carriedVersion() + ")"));
    EXPECT_TRUE (tc::livelink::scriptInstalled());
    pumpUntil ([] { return false; }, 200);
    EXPECT_TRUE (script.zovos().empty());
}

// A waltz in a 4/4 set: KEEP sends without a meter switch, SWITCH with [3, 4], CANCEL
// sends nothing.
TEST_F (MainSend, TheMeterQuestion)
{
    StandInScript script;
    script.answer (helloIn ("4/4"), R"({"ok":true,"markers":12,"total":12,"where":"session","signature":"3/4","signature_was":"4/4"})");
    Window w (script.port());
    w.install (temp.file ("Waltz.wav"), 3);

    struct Case
    {
        int answer;
        size_t zovos;
        const char* setSignature;
    };
    const Case cases[] = { { 1, 1, nullptr }, { 2, 2, "[3, 4]" }, { 0, 2, nullptr } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.answer);
        w.shown.clear();
        w.main->sendToAbleton();
        ASSERT_EQ (w.shown.size(), 1u);
        const auto& ask = w.shown[0].box;
        EXPECT_EQ (ask.title, "SEND TO ABLETON");
        EXPECT_TRUE (ask.message.startsWith ("This song counts in 3 (a waltz). Your Live Set is in 4/4."));
        EXPECT_EQ (ask.buttons, juce::StringArray ({ "KEEP 4/4", "SWITCH TO 3/4", "CANCEL" }));
        w.shown[0].answer (c.answer);
        pumpUntil ([&] { return script.zovos().size() == c.zovos && w.main->getStatusText() != "Sending to Live..."; },
                   30000);
        pumpUntil ([] { return false; }, 100);
        ASSERT_EQ (script.zovos().size(), c.zovos);
        if (c.answer != 0)
        {
            const auto request = script.zovos().back();
            EXPECT_EQ (juce::JSON::toString (request["time_signature"], true), "[3, 4]");
            EXPECT_EQ (request.hasProperty ("set_signature"), c.setSignature != nullptr);
            if (c.setSignature != nullptr)
            {
                EXPECT_EQ (juce::JSON::toString (request["set_signature"], true), c.setSignature);
            }
        }
    }
}

// The question on screen: Return presses KEEP, Escape CANCEL.
TEST_F (MainSend, TheMeterQuestionsKeys)
{
    Window w (tc::test::freePort());
    w.main->getBoxes().shown = nullptr;
    const tc::livelink::MeterAsk ask { "SEND TO ABLETON", "This song counts in 3 (a waltz).", "KEEP 4/4", "SWITCH TO 3/4",
                                       "CANCEL" };
    for (const auto& [key, expected] : { std::pair { juce::KeyPress::returnKey, 1 }, { juce::KeyPress::escapeKey, 0 } })
    {
        int answer = -1;
        w.main->askMeter (ask, [&answer] (int a) { answer = a; });
        auto* window = dynamic_cast<juce::AlertWindow*> (juce::Component::getCurrentlyModalComponent());
        ASSERT_NE (window, nullptr);
        int buttons = 0;
        for (auto* child : window->getChildren())
            buttons += dynamic_cast<juce::TextButton*> (child) != nullptr ? 1 : 0;
        EXPECT_EQ (buttons, 3);
        EXPECT_TRUE (static_cast<juce::Component&> (*window).keyPressed (juce::KeyPress (key)));
        EXPECT_TRUE (pumpUntil ([&] { return answer != -1; }, 2000));
        EXPECT_EQ (answer, expected);
        pumpUntil ([] { return juce::Component::getCurrentlyModalComponent() == nullptr; }, 2000);
    }
}

// The lamp: offline until a probe is answered, online while the script answers, offline
// again when it says no; the panel draws it.
TEST_F (MainSend, TheLampFollowsThePeer)
{
    StandInScript script;
    script.answer (R"({"ok":false,"error":"busy"})");
    Window w (script.port());
    auto& main = *w.main;
    const auto lampColour = [&main] {
        const auto launch = tc::windowLayout ((float) main.getWidth(), (float) main.getHeight(), false).launch;
        const auto lamp = tc::launchLamp (launch, tc::space::textWidth (tc::space::font (10.5f), "LAUNCH")).lamp;
        const auto image = main.createComponentSnapshot (main.getLocalBounds());
        return image.getPixelAt ((int) lamp.getCentreX(), (int) lamp.getCentreY());
    };

    EXPECT_TRUE (pumpUntil ([&] { return script.connections() > 0 && main.getLiveState() == -1; }, 10000));
    const auto off = lampColour();
    EXPECT_LT (off.getGreen(), 80);

    script.answer (helloIn ("4/4"));
    EXPECT_TRUE (pumpUntil ([&] { return main.getLiveState() == 1; }, 10000));
    const auto on = lampColour();
    EXPECT_GT (on.getGreen(), 150);
    EXPECT_GT (on.getGreen(), on.getRed());

    script.answer (R"({"ok":false,"error":"busy"})");
    EXPECT_TRUE (pumpUntil ([&] { return main.getLiveState() == -1; }, 10000));
}

// Closing the window never waits out Live: the probe and a send each stop their wait.
TEST_F (MainSend, ClosingTheWindowStopsTheWaits)
{
    StandInScript script;
    script.answer (helloIn ("4/4"), R"({"ok":true})");
    script.holdZovoMs = 60000;
    Window w (script.port());
    w.install (temp.file ("Song.wav"));
    w.main->sendToAbleton();
    ASSERT_TRUE (pumpUntil ([&] { return script.zovos().size() == 1; }, 10000));
    script.silent = true; // the probe's next hello is never answered
    const int before = script.connections();
    ASSERT_TRUE (pumpUntil ([&] { return script.connections() > before; }, 10000));

    const auto start = juce::Time::getMillisecondCounterHiRes();
    w.main.reset();
    EXPECT_LT (juce::Time::getMillisecondCounterHiRes() - start, 2500.0);
    pumpUntil ([] { return false; }, 300); // the dropped result finds no window
}

// The window, the real script and the fake Live: one clip with the markers of its clip,
// worded in green; a waltz switched to 3/4 says so.
TEST_F (MainSend, ThroughTheScriptIntoTheFakeLive)
{
    ASSERT_TRUE (tc::livelink::installScript().wasOk());
    tc::test::FakeLive live (temp.folder,
                             R"({"tracks": [{"name": "Drums"}], "selected": 0, "view": "Arranger", "song_time": 0,)"
                             R"( "meters": [[0, 4, 4]]})");
    ASSERT_TRUE (live.hello().reached);
    Window w (live.port);
    const auto song = temp.file ("Song.wav");
    w.install (song);

    w.send();
    const auto set = live.set ([] (const juce::var& s) { return s["tracks"].size() == 2; });
    ASSERT_EQ (set["tracks"].size(), 2);
    const auto clip = tc::mainClip (*w.main->installedAnalysis(), song, 4, tc::everyBeat, 124.0);
    const auto markers = set["tracks"][1]["arrangement"][0]["markers"];
    ASSERT_EQ (markers.size(), (int) clip.markerTimes.size());
    for (int i = 0; i < markers.size(); ++i)
    {
        EXPECT_NEAR ((double) markers[i][0], clip.markerTimes[(size_t) i], 1e-9);
        EXPECT_NEAR ((double) markers[i][1], clip.markerBeats[(size_t) i], 1e-9);
    }
    EXPECT_EQ (w.main->getStatusText(),
               "In Live: a new track with " + juce::String (markers.size()) + " warp markers (arrangement).");
    EXPECT_EQ (w.main->getStatusColour(), colours::green);

    w.install (temp.file ("Waltz.wav"), 3);
    w.main->sendToAbleton();
    ASSERT_EQ (w.shown.size(), 1u);
    w.shown[0].answer (2);
    ASSERT_TRUE (pumpUntil ([&] { return w.main->getStatusText() != "Sending to Live..."; }, 30000));
    EXPECT_TRUE (w.main->getStatusText().endsWith ("The Live Set is now in 3/4.")) << w.main->getStatusText();
    EXPECT_EQ (live.set ([] (const juce::var& s) { return s["tracks"].size() == 3; })["signature"].toString(), "3/4");
}
} // namespace
