// JUCE's GUI for the whole GUI test program.
#include "gui/WindowManagerAtoms.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <gtest/gtest.h>

#include <memory>

namespace
{
struct JuceGui : ::testing::Environment
{
    void SetUp() override
    {
        // The atoms come up before JUCE's GUI and outlive it.
        atoms = std::make_unique<tc::test::WindowManagerAtoms>();
        gui = std::make_unique<juce::ScopedJuceInitialiser_GUI>();
    }

    void TearDown() override
    {
        // Reverse of SetUp, so the GUI shuts down while the atoms still exist.
        gui.reset();
        atoms.reset();
    }

    std::unique_ptr<tc::test::WindowManagerAtoms> atoms;
    std::unique_ptr<juce::ScopedJuceInitialiser_GUI> gui;
};

// Registered during static initialisation, ahead of RUN_ALL_TESTS; googletest owns and deletes the
// object.
[[maybe_unused]] auto* const environment = ::testing::AddGlobalTestEnvironment (new JuceGui);
} // namespace
