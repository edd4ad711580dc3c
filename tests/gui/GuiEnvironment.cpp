// JUCE's GUI for the whole GUI test program.
#include "app/services/Settings.h"
#include "support/TestEnvironment.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <gtest/gtest.h>

#include <X11/Xlib.h>

#include <memory>

namespace
{
// A bare X server, with no window manager, has not made the ICCCM atoms that JUCE only
// looks up (and then uses unchecked) when it puts a window on the desktop. They are made
// here first, on a connection held open so the server does not reset and forget them.
struct JuceGui : ::testing::Environment
{
    void SetUp() override
    {
        display = XOpenDisplay (nullptr);
        if (display != nullptr)
            for (const auto* name : { "WM_PROTOCOLS", "WM_TAKE_FOCUS", "WM_DELETE_WINDOW", "WM_CHANGE_STATE", "WM_STATE" })
                XInternAtom (display, name, False);
        gui = std::make_unique<juce::ScopedJuceInitialiser_GUI>();
        // Every main window would ask the update server 3 s after it opens; the test of that
        // check turns it on against a stand-in server.
        tc::test::temporaryHome();
        tc::appSettings().setValue ("autoUpdateCheck", false);
    }

    void TearDown() override
    {
        gui.reset();
        if (display != nullptr)
            XCloseDisplay (display);
    }

    Display* display = nullptr;
    std::unique_ptr<juce::ScopedJuceInitialiser_GUI> gui;
};

[[maybe_unused]] auto* const environment = ::testing::AddGlobalTestEnvironment (new JuceGui);
} // namespace
