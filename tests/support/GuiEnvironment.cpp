// JUCE's GUI for the whole GUI test program.
#include "services/Settings.h"
#include "support/WindowManagerAtoms.h"
#include "support/TestEnvironment.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <gtest/gtest.h>

#include <memory>

namespace
{
struct JuceGui : ::testing::Environment
{
    void SetUp() override
    {
        atoms = std::make_unique<tc::test::WindowManagerAtoms>();
        gui = std::make_unique<juce::ScopedJuceInitialiser_GUI>();
        // Every main window would ask the update server 3 s after it opens; the test of that
        // check turns it on against a stand-in server.
        tc::test::temporaryHome();
        tc::appSettings().setValue ("autoUpdateCheck", false);
    }

    void TearDown() override
    {
        gui.reset();
        atoms.reset();
    }

    std::unique_ptr<tc::test::WindowManagerAtoms> atoms;
    std::unique_ptr<juce::ScopedJuceInitialiser_GUI> gui;
};

[[maybe_unused]] auto* const environment = ::testing::AddGlobalTestEnvironment (new JuceGui);
} // namespace
