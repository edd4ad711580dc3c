#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

namespace tc
{
class AudioOutput;

/** The settings dialog's content, 980 x 504 in two columns: audio output, language,
    waveform, export folder and updates on the left; where a clip sent to Live starts and
    which track it goes to on the right. Every choice is written to the settings at once;
    the owner hears of what must follow through the callbacks. Follows the audio output
    choice while it lives. Message thread. */
class SettingsPanel : public juce::Component, private juce::ChangeListener
{
public:
    /** `output` must outlive the panel. */
    explicit SettingsPanel (AudioOutput& output);
    ~SettingsPanel() override;

    std::function<void()> onLanguageChanged;
    std::function<void()> onWaveformChanged;
    std::function<void()> onPlacementChanged;
    std::function<void()> onCheckNow;

    /** Rebuilds texts, menus and selections from the current state, then repaints. */
    void refresh();

    /** What the folder chooser hands back: an existing directory becomes the export folder;
        anything else changes nothing. */
    void folderChosen (const juce::File& folder);

    /** Opens the panel in its dialog ("Tactora Settings"), centred on `around`, modal and
        deleted when closed; returns the dialog. */
    static juce::DialogWindow* launch (std::unique_ptr<SettingsPanel> panel, juce::Component* around);

    void paint (juce::Graphics&) override;
    void resized() override;

    AudioOutput& audioOutput;
    juce::ComboBox outputMenu, languageMenu, waveformMenu;
    juce::StringArray outputNames;
    juce::TextButton checkNowButton, chooseButton, defaultButton;
    juce::TextButton withIntroButton, onTheOneButton, newTrackButton, selectedTrackButton;
    std::unique_ptr<juce::FileChooser> folderChooser;
    juce::ToggleButton autoCheckToggle;

private:
    void changeListenerCallback (juce::ChangeBroadcaster*) override;
    void outputChanged();
    void languageChanged();
    void waveformChanged();
    void chooseFolder();
    void placementClicked();

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SettingsPanel)
};

} // namespace tc
