/*
 * Lets the user choose format, intro, meter and tempo for an audio export and hands the choices to
 * onExport once. The constructor fills the controls from the analysis and the stored settings and
 * fixes the panel's height. EXPORT and the Return key both run exportNow, which checks the tempo,
 * stores the other choices and then either exports or shows the throttle card, whose PUNCH IT
 * leads to the same exportWithControls. Painting reads the controls live and shares panelLayout
 * with resized, so a toggle needs no new layout. The doneText functions word the message for a
 * finished export.
 */
#include "ui/export/ExportPanel.h"

#include "services/Settings.h"
#include "space/Colours.h"
#include "space/Dialog.h"
#include "space/Drawing.h"
#include "space/Fonts.h"
#include "text/Translations.h"

#include <algorithm>

namespace tc
{
namespace
{
const juce::Colour background { 0xFF111316 };
const juce::Colour light { 0xFFECE6DA };
const juce::Colour rule { 0x994A4F55 };
// The panel's fixed width less 24 px at either side. paint draws the odd-bars text in the same
// width and font size; if they differ, the lines measured here no longer match.
constexpr int textWidth = 500 - 48;

const char* const waltzIn4Sentence = "In a 4/4 project the waltz's bars don't line up anyway: no odd bars to set.";

// The lines a text takes in the odd-bars block, measured as the block lays it out.
int oddRowLinesOf (const juce::String& text)
{
    return space::lineCount (space::font (13.0f), text, (float) textWidth);
}

// A radioGroup of 0 leaves the toggle setting as it was, which KEEP THE INTRO relies on; any other
// number makes the key a toggle that switches off the others of its group.
void setUpKey (juce::Component& parent, juce::TextButton& b, juce::Colour colour, int radioGroup)
{
    b.setColour (juce::TextButton::buttonColourId, colour);
    b.setWantsKeyboardFocus (false);
    if (radioGroup != 0)
    {
        b.setClickingTogglesState (true);
        b.setRadioGroupId (radioGroup);
    }
    parent.addAndMakeVisible (b);
}

void separator (juce::Graphics& g, int W, int y)
{
    if (W <= 48)
        return;
    g.setColour (rule);
    g.fillRect (24, y, W - 48, 1);
}

void heading (juce::Graphics& g, const juce::String& text, int y)
{
    g.setColour (space::amber);
    g.setFont (space::font (13.0f));
    g.drawText (text, 24, y, 440, 18, juce::Justification::centredLeft, true);
}
} // namespace

ExportPanel::ThrottleCard::ThrottleCard()
{
    setUpKey (*this, backOffButton, space::amber, 0);
    setUpKey (*this, punchItButton, space::colours::alert, 0);
    backOffButton.onClick = [this] { setVisible (false); };
    // Hides the card before calling onPunch, since that call may close the dialog and nothing here
    // should touch the card after it.
    punchItButton.onClick = [this] {
        setVisible (false);
        if (onPunch)
            onPunch();
    };
}

void ExportPanel::ThrottleCard::resized()
{
    const auto l = exportdialog::cardLayout (getWidth(), getHeight());
    backOffButton.setBounds (l.backOff);
    punchItButton.setBounds (l.punchIt);
}

void ExportPanel::ThrottleCard::paint (juce::Graphics& g)
{
    const auto l = exportdialog::cardLayout (getWidth(), getHeight());
    const int y0 = l.box.getY();
    g.fillAll (juce::Colour (0x99000000));
    g.setColour (juce::Colour (0x8C000000));
    g.fillRoundedRectangle (l.box.translated (0, 4).toFloat(), 12.0f);
    space::drawMetal (g, l.box.toFloat(), 12.0f, 1.0f);

    g.setColour (juce::Colour (0xF80D0E10));
    g.fillRoundedRectangle (l.plate.toFloat(), 8.0f);
    g.setColour (juce::Colour (0x80FF3B30));
    g.drawRoundedRectangle (l.plate.toFloat(), 8.0f, 1.0f);

    const juce::uint32 lamp[] = { 0x14FF3B30, 0x29FF3B30, 0x3DFF3B30, 0x52FF3B30, 0xFFFF3B30 };
    // Five discs on one centre shrink from 32 px to 12 in steps of 5: four translucent ones build
    // the glow, and the opaque last one is the lamp. The widest reaches x 61, just short of the
    // text at 65.
    for (int i = 0; i < 5; ++i)
    {
        const float d = 32.0f - 5.0f * (float) i;
        g.setColour (juce::Colour (lamp[i]));
        g.fillEllipse (45.0f - d / 2, (float) y0 + 32.0f - d / 2, d, d);
    }

    g.setColour (juce::Colour (0xD9FF3B30));
    g.setFont (space::font (11.5f));
    g.drawText (tr ("PROXIMITY ALERT"), l.textX, y0 + 21, l.textWidth, 14, juce::Justification::centredLeft, true);
    g.setColour (space::colours::gold);
    g.setFont (space::font (20.0f));
    g.drawText (exportdialog::headline (fromBpm, toBpm), l.textX, y0 + 35, l.textWidth, 28,
                juce::Justification::centredLeft, true);
    g.setColour (light);
    g.setFont (space::font (14.0f));
    g.drawFittedText (exportdialog::advice (fromBpm, toBpm), l.textX, y0 + 67, l.textWidth, 118,
                      juce::Justification::topLeft, 7, 1.0f);
}

// The allowed tempos run from half to double the song's, 62 to 248 for 124 BPM. They are computed
// from ownBpm, so it must be declared before minBpm and maxBpm. Only a usable analysis with three
// beats to the bar that isn't speech counts as a waltz and gets the 96 px YOUR DAW block.
ExportPanel::ExportPanel (const Analysis& analysis)
    : ownBpm (analysis.grid.tempo),
      minBpm (0.5 * ownBpm),
      maxBpm (2.0 * ownBpm),
      introBars4 (audioexport::introBars (analysis, 4)),
      introBars3 (audioexport::introBars (analysis, 3)),
      isWaltz (analysis.error.isEmpty() && analysis.grid.beats.size() >= 2 && analysis.grid.kind != Grid::speech
               && analysis.grid.beatsPerBar == 3),
      extraHeight (isWaltz ? 96 : 0),
      dawOddBarList (audioexport::dawOddBars (analysis, 0, 0))
{
    if (! dawOddBarList.empty())
    {
        // Tall enough for the longest text the block can show, whatever the toggles.
        int lines = isWaltz ? oddRowLinesOf (tr (waltzIn4Sentence)) : 0;
        // These are the raises introBarsChosen can return. A raise can lengthen the bar numbers
        // and so the text, while the height stays as set here when a toggle is clicked.
        for (const int k : { 0, introBars4, isWaltz ? introBars3 : 0 })
            lines = std::max (lines, oddRowLinesOf (exportdialog::oddBarsSentence (dawOddBarList, k)));
        oddBarsHeight = exportdialog::oddBarsHeight (true, lines);
    }

    setUpKey (*this, wavButton, space::amber, 3001);
    setUpKey (*this, aiffButton, space::amber, 3001);
    (settings::exportFormat() == 1 ? aiffButton : wavButton).setToggleState (true, juce::dontSendNotification);

    keepIntroButton.setButtonText (tr ("KEEP THE INTRO"));
    keepIntroButton.setClickingTogglesState (true);
    setUpKey (*this, keepIntroButton, space::amber, 0);
    keepIntroButton.setEnabled (introBars4 > 0);
    keepIntroButton.setToggleState (settings::exportIntro() && introBars4 > 0, juce::dontSendNotification);
    keepIntroButton.onClick = [this] { repaint(); };

    setUpKey (*this, fourFourButton, space::amber, 3002);
    setUpKey (*this, threeFourButton, space::amber, 3002);
    // Has to follow setUpKey, which makes the keys visible.
    fourFourButton.setVisible (isWaltz);
    threeFourButton.setVisible (isWaltz);
    (settings::exportWaltzMeter() == 3 ? threeFourButton : fourFourButton)
        .setToggleState (true, juce::dontSendNotification);
    for (auto* b : { &fourFourButton, &threeFourButton })
        b->onClick = [this] {
            updateIntroTip();
            repaint();
        };
    // The toggles were set without notification, so no click handler has filled the first tooltip.
    updateIntroTip();

    tempoField.setInputRestrictions (7, "0123456789.,");
    tempoField.setJustification (juce::Justification::centred);
    tempoField.setFont (space::brandFont (22.0f));
    tempoField.setColour (juce::TextEditor::backgroundColourId, juce::Colour (0xCC1D2024));
    tempoField.setColour (juce::TextEditor::textColourId, space::colours::gold);
    tempoField.setColour (juce::TextEditor::outlineColourId, juce::Colour (0xFF4A4F55));
    tempoField.setColour (juce::TextEditor::focusedOutlineColourId, space::amber);
    tempoField.setColour (juce::TextEditor::highlightColourId, juce::Colour (0x59FFB347));
    tempoField.setColour (juce::CaretComponent::caretColourId, space::amber);
    // Sends no change message, so onTextChange doesn't run for the first text; the last line of
    // the constructor sets EXPORT's state instead.
    tempoField.setText (exportdialog::startingTempo (ownBpm), false);
    tempoField.onTextChange = [this] {
        exportButton.setEnabled (tempoValid());
        repaint();
    };
    tempoField.onReturnKey = [this] { exportNow(); };
    addAndMakeVisible (tempoField);

    exportButton.setButtonText (tr ("EXPORT"));
    exportButton.setColour (juce::TextButton::buttonColourId, space::colours::alert);
    exportButton.getProperties().set ("kind", "launch");
    exportButton.onClick = [this] { exportNow(); };
    addAndMakeVisible (exportButton);

    cancelButton.setButtonText (tr ("CANCEL"));
    cancelButton.setColour (juce::TextButton::buttonColourId, space::amber);
    cancelButton.onClick = [this] { closeDialog(); };
    addAndMakeVisible (cancelButton);

    // Goes past exportNow, whose big-jump check would only bring the card up again.
    throttleCard.onPunch = [this] { exportWithControls(); };
    addChildComponent (throttleCard);

    // Setting the size calls resized, which reads the block heights, so they must be settled by
    // now.
    setSize (500, exportdialog::panelHeight (extraHeight, oddBarsHeight));
    exportButton.setEnabled (tempoValid());
}

ExportPanel::~ExportPanel() = default;

double ExportPanel::tempo() const
{
    return exportdialog::parseTempo (tempoField.getText());
}

bool ExportPanel::waltzIn3() const
{
    // Checks isWaltz too, because the hidden 3/4 key is also on for a 4/4 song when the stored
    // meter is 3.
    return isWaltz && threeFourButton.getToggleState();
}

bool ExportPanel::tempoValid() const
{
    return exportdialog::tempoAllowed (tempo(), minBpm, maxBpm);
}

int ExportPanel::introBarsChosen() const
{
    return exportdialog::introBarsChosen (keepIntroButton.getToggleState(), waltzIn3(), introBars3, introBars4);
}

void ExportPanel::updateIntroTip()
{
    // Takes the intro's length even while KEEP THE INTRO is off, so the tooltip tells what
    // switching it on would do.
    keepIntroButton.setTooltip (exportdialog::introTip (waltzIn3() ? introBars3 : introBars4));
}

void ExportPanel::exportNow()
{
    // Return in the tempo field gets here even while EXPORT is disabled, so the tempo is checked
    // again. A visible card means the question has been asked and still waits for its answer.
    if (! tempoValid() || throttleCard.isVisible())
        return;

    // Stored before the big-jump question, so these choices are kept even if the user backs off.
    // The tempo isn't stored.
    auto& store = appSettings();
    store.setValue ("exportFormat", aiffButton.getToggleState() ? "aiff" : "wav");
    // Without an intro the key is forced off, and storing that would overwrite the user's choice
    // for other songs. The meter below is stored for waltzes alone for the same reason: other
    // songs would always write 4.
    if (introBars4 > 0)
        store.setValue ("exportIntro", keepIntroButton.getToggleState());
    if (isWaltz)
        store.setValue ("exportWaltzMeter", waltzIn3() ? 3 : 4);
    store.saveIfNeeded();

    const auto t = tempo();
    if (exportdialog::bigJump (t, ownBpm))
    {
        throttleCard.fromBpm = ownBpm;
        throttleCard.toBpm = t;
        throttleCard.backOffButton.setButtonText (tr ("BACK OFF"));
        throttleCard.punchItButton.setButtonText (tr ("PUNCH IT"));
        throttleCard.setVisible (true);
        // The false leaves the keyboard focus where it is.
        throttleCard.toFront (false);
        throttleCard.repaint();
        return;
    }
    exportWithControls();
}

// The flag is set before the callback, so a second click or a call back into this method can't
// export twice. onExport runs before closeDialog, while the dialog is still open; with no onExport
// set the dialog just closes.
void ExportPanel::exportWithControls()
{
    if (exported)
        return;
    exported = true;
    if (onExport)
        onExport (aiffButton.getToggleState() ? audioexport::Format::aiff : audioexport::Format::wav, tempo(),
                  keepIntroButton.getToggleState(), waltzIn3() ? 3 : 4);
    closeDialog();
}

void ExportPanel::closeDialog()
{
    if (auto* dialog = findParentComponentOfClass<juce::DialogWindow>())
        dialog->exitModalState (0);
}

juce::String ExportPanel::doneText (const juce::String& bpmText, int introBars, int meter)
{
    if (introBars < 1)
        return meter == 3 ? tr ("Exported. Set your DAW to %1 BPM in 3/4 and put it on bar 1.", bpmText)
                          : tr ("Exported. Set your DAW to %1 BPM and put it on bar 1.", bpmText);
    // An intro of 4 bars fills bars 1 to 4, so the 1 lands on bar 5.
    const juce::String bar (introBars + 1);
    return meter == 3 ? tr ("Exported with its intro. Set your DAW to %1 BPM in 3/4 and put it on bar 1: the 1 "
                            "lands on bar %2.",
                            bpmText, bar)
                      : tr ("Exported with its intro. Set your DAW to %1 BPM and put it on bar 1: the 1 lands on "
                            "bar %2.",
                            bpmText, bar);
}

juce::String ExportPanel::doneText (const juce::String& bpmText, int introBars, int meter,
                                    const exportdialog::OddBars& dawOddBars, size_t maxListed)
{
    // Without odd bars the shorter overload words the message. With them the list takes the place
    // of the instructions for bar 1 and the intro.
    if (dawOddBars.empty())
        return doneText (bpmText, introBars, meter);

    const auto list = audioexport::oddBarsList (dawOddBars, maxListed);
    auto text = meter == 3 ? tr ("Exported at %1 BPM in 3/4. Odd bars: %2.", bpmText, list)
                           : tr ("Exported at %1 BPM. Odd bars: %2.", bpmText, list);
    // A cut list ends the message on its ellipsis; Chinese and Japanese close with a
    // full-width stop, which goes the same way.
    const auto ellipsis = juce::String (juce::CharPointer_UTF8 ("\xe2\x80\xa6"));
    // dropLastCharacters counts characters, not bytes, so 1 is also right for the full-width stop,
    // which takes three bytes in UTF-8.
    for (const auto* stop : { ".", "\xe3\x80\x82" })
        if (text.endsWith (ellipsis + juce::String (juce::CharPointer_UTF8 (stop))))
            return text.dropLastCharacters (1);
    return text;
}

juce::DialogWindow* ExportPanel::launch (std::unique_ptr<ExportPanel> panel, juce::Component* around)
{
    return space::launchDialog (tr ("Export audio file"), std::move (panel), around);
}

void ExportPanel::resized()
{
    // Passes the same width and block heights as paint, so the controls and the headings drawn
    // around them shift together.
    const auto l = exportdialog::panelLayout (getWidth(), oddBarsHeight, extraHeight);
    wavButton.setBounds (l.wav);
    aiffButton.setBounds (l.aiff);
    keepIntroButton.setBounds (l.keepIntro);
    fourFourButton.setBounds (l.fourFour);
    threeFourButton.setBounds (l.threeFour);
    tempoField.setBounds (l.tempoField);
    exportButton.setBounds (l.exportButton);
    cancelButton.setBounds (l.cancelButton);
    // The card covers the whole panel, so while it shows it lies over the controls and takes their
    // clicks.
    throttleCard.setBounds (getLocalBounds());
}

// What stands below the odd-bars block moves down by H, and the tempo part by E as well. A waltz
// with a three-line list has H 52 and E 96: the FORMAT heading stands at 188 and TEMPO at 380, in
// a panel 528 high.
void ExportPanel::paint (juce::Graphics& g)
{
    const int W = getWidth();
    const int H = oddBarsHeight;
    const int E = extraHeight;
    const auto l = exportdialog::panelLayout (W, H, E);
    const int bars = introBarsChosen();

    g.fillAll (background);
    heading (g, tr ("EXPORT AUDIO FILE"), 20);

    g.setColour (light);
    g.setFont (space::font (14.0f));
    g.drawFittedText (exportdialog::dawText (bars, waltzIn3()), 24, 44, W - 48, 64, juce::Justification::topLeft, 4,
                      1.0f);

    if (H > 0)
    {
        const bool waltzIn4 = isWaltz && ! waltzIn3();
        g.setColour (waltzIn4 ? space::colours::dim : space::colours::orange);
        g.setFont (space::font (13.0f));
        // The bar numbers are raised by the same intro bars as the text above uses, so the two
        // agree. The box ends at H + 106, 14 px above the separator.
        g.drawFittedText (waltzIn4 ? tr (waltzIn4Sentence) : exportdialog::oddBarsSentence (dawOddBarList, bars), 24,
                          112, W - 48, H - 6, juce::Justification::topLeft, exportdialog::oddBarsMaxLines (H), 0.9f);
    }

    separator (g, W, H + 120);
    heading (g, tr ("FORMAT"), H + 136);
    separator (g, W, H + 216);

    if (isWaltz)
    {
        heading (g, tr ("YOUR DAW"), H + 232);
        g.setColour (space::colours::dim);
        g.setFont (space::font (13.0f));
        g.drawFittedText (waltzIn3() ? tr ("In a 3/4 project: every 1 on a bar line.")
                                     : tr ("In a 4/4 project, as most are: the song plays in time, its first 1 on a "
                                           "bar line."),
                          l.meterNote, juce::Justification::centredLeft, 3, 0.9f);
        // With E at 96 the TEMPO heading follows 16 px below this line, the same gap as under the
        // other separators.
        separator (g, W, H + 312);
    }

    heading (g, tr ("TEMPO"), H + E + 232);
    g.setColour (space::colours::dim);
    g.setFont (space::font (16.0f));
    g.drawText ("BPM", l.bpmLabel, juce::Justification::centredLeft, true);

    const bool valid = tempoValid();
    g.setColour (exportdialog::tempoHintColour (valid, exportdialog::bigJump (tempo(), ownBpm)));
    g.setFont (space::font (13.0f));
    g.drawFittedText (exportdialog::tempoHint (valid, ownBpm, minBpm, maxBpm), l.tempoHint,
                      juce::Justification::centredLeft, 3, 1.0f);

    separator (g, W, H + E + 314);
}

} // namespace tc
