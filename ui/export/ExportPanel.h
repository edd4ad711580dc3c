#pragma once

#include "analysis/Analysis.h"
#include "ui/export/ExportDecisions.h"
#include "writers/ExportNaming.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace tc
{

/** The export dialog's content: file type, KEEP THE INTRO, for a song in 3 the DAW's meter,
    and the tempo, with plain words on where the 1 lands and which bars need a meter of
    their own. A tempo more than 20 % from the song's asks first on the throttle card.
    It exports nothing itself: EXPORT (or Return in the tempo field) hands the choices to
    onExport and closes the dialog it sits in. Reads the export settings when built and
    writes them on EXPORT. Message thread. */
class ExportPanel : public juce::Component
{
public:
    /** Reads what it needs of the analysis and keeps no reference to it. */
    explicit ExportPanel (const Analysis& analysis);
    ~ExportPanel() override;

    /** Format, tempo in BPM, keep the intro, meter (3 or 4). Called at most once. */
    std::function<void (audioexport::Format, double, bool, int)> onExport;

    bool tempoValid() const;
    int introBarsChosen() const;
    void updateIntroTip();
    /** EXPORT and Return: writes the settings, then asks on a big jump or exports. */
    void exportNow();

    /** The status text after a finished export (the odd bars already count the intro). */
    static juce::String doneText (const juce::String& bpmText, int introBars, int meter,
                                  const exportdialog::OddBars& dawOddBars, size_t maxListed);
    static juce::String doneText (const juce::String& bpmText, int introBars, int meter);

    /** Opens the panel in its dialog ("Export audio file"), centred on `around`, modal and
        deleted when dismissed; returns the dialog. */
    static juce::DialogWindow* launch (std::unique_ptr<ExportPanel> panel, juce::Component* around);

    void paint (juce::Graphics&) override;
    void resized() override;

    /** The warning over the whole panel before a big tempo jump. */
    class ThrottleCard : public juce::Component
    {
    public:
        ThrottleCard();

        /** What PUNCH IT does after hiding the card. */
        std::function<void()> onPunch;
        double fromBpm = 0.0;
        double toBpm = 0.0;
        juce::TextButton backOffButton, punchItButton;

        void paint (juce::Graphics&) override;
        void resized() override;
    };

    juce::TextButton wavButton { "WAV" }, aiffButton { "AIFF" }, keepIntroButton, fourFourButton { "4/4" },
        threeFourButton { "3/4" }, exportButton, cancelButton;
    juce::TextEditor tempoField;
    ThrottleCard throttleCard;

private:
    double tempo() const;
    bool waltzIn3() const;
    void exportWithControls();
    void closeDialog();

    double ownBpm;
    double minBpm;
    double maxBpm;
    int introBars4;
    int introBars3;
    bool isWaltz;
    int extraHeight;
    exportdialog::OddBars dawOddBarList;
    int oddBarsHeight = 0;
    bool exported = false; // onExport has been called: a second Return before the dialog goes does nothing

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ExportPanel)
};

} // namespace tc
