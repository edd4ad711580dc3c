// The batch panel's drawing: the header, progress line and bar, column titles, the two
// option cards with their notes, the status line, the list rows, and the 10 Hz refresh.
#include "batch/window/BatchPanel.h"

#include "space/Colours.h"
#include "space/Fonts.h"
#include "text/Translations.h"
#include "batch/PanelLayout.h"
#include "batch/PanelRules.h"
#include "batch/PanelText.h"

#include <algorithm>

namespace tc
{
namespace
{
const juce::Colour background { 0xFF111316 };
const juce::Colour cardFill { 0xCC1D2024 };
const juce::Colour cardOutline { 0xB24A4F55 };
const juce::Colour separator { 0x994A4F55 };
const juce::Colour columnTitle { 0xCCFFB347 };
const juce::Colour finishedBar { 0xCC8FE07A };
const juce::Colour rowText { 0xFFECE6DA };
const juce::Colour selectedRow { 0x29FFB347 };
const juce::Colour oddStripe { 0x06FFFFFF };
const juce::Colour badgeColour { 0xD9FFB347 };

// Draws one line at its full width and never squeezes it. Text that is too long ends in dots, or
// is simply cut when `ellipsis` is false.
void text (juce::Graphics& g, const juce::String& s, juce::Rectangle<int> area, float height, juce::Colour colour,
           juce::Justification j = juce::Justification::centredLeft, bool ellipsis = true)
{
    g.setColour (colour);
    g.setFont (space::font (height));
    g.drawText (s, area, j, ellipsis);
}

// Wraps to at most `lines` lines and may squeeze the letters down to `minScale` of their width;
// 1.0 allows no squeezing.
void fitted (juce::Graphics& g, const juce::String& s, juce::Rectangle<int> area, float height, juce::Colour colour,
             int lines, float minScale)
{
    g.setColour (colour);
    g.setFont (space::font (height));
    g.drawFittedText (s, area, juce::Justification::centredLeft, lines, minScale);
}

// One line squeezed to at most minScale of its width; a text too long even then (a longer
// language) takes a smaller font, down to 10 px, before it is cut short.
void oneLine (juce::Graphics& g, const juce::String& s, juce::Rectangle<int> area, float height, juce::Colour colour,
              float minScale)
{
    auto font = space::font (height);
    // Say a text is 150 px wide at height 12.5, the area 100 px and minScale 0.8. The squeezed
    // width of 120 is too much, so the height falls by 0.5 at a time. At 10.5 it is still 100.8,
    // and at 10 the loop ends with 96, which fits.
    while (font.getHeight() > 10.0f && font.getStringWidthFloat (s) * minScale > (float) area.getWidth())
        font = space::font (font.getHeight() - 0.5f);
    g.setColour (colour);
    g.setFont (font);
    g.drawFittedText (s, area, juce::Justification::centredLeft, 1, minScale);
}
} // namespace

// Uses the same listRows and waltzRowsShown as paint, so controls and drawn labels line up. Hidden
// buttons get their bounds too and can be shown later without a new layout.
void BatchPanel::resized()
{
    const auto b = batch::controlBounds (listRows, waltzRowsShown);
    list.setBounds (b.list);
    setTempoBox.setBounds (b.setTempoBox);
    gapBox.setBounds (b.gapBox);
    markersBox.setBounds (b.markersBox);
    setFourFour.setBounds (b.setFourFour);
    setThreeFour.setBounds (b.setThreeFour);
    saveSetButton.setBounds (b.saveSetButton);
    wavButton.setBounds (b.wavButton);
    aiffButton.setBounds (b.aiffButton);
    ownTempoButton.setBounds (b.ownTempoButton);
    allAtButton.setBounds (b.allAtButton);
    allAtTempoBox.setBounds (b.allAtTempoBox);
    exportFourFour.setBounds (b.exportFourFour);
    exportThreeFour.setBounds (b.exportThreeFour);
    exportAllButton.setBounds (b.exportAllButton);
    stopGoButton.setBounds (b.stopGoButton);
}

// Draws from a short snapshot: the counts and the smoothed time are read together under the lock,
// which is released before any drawing so that the job thread isn't held up. The current job
// belongs to the message thread and needs no lock.
void BatchPanel::paint (juce::Graphics& g)
{
    g.fillAll (background);

    batch::ListCounts counts;
    batch::Progress progress;
    {
        const juce::ScopedLock sl (lock);
        counts = batch::countItems (items);
        progress.secondsPerTrack = trackList.secondsPerTrack;
    }
    progress.job = trackList.currentJob();
    // The atomics are loaded one by one, so the index may be a moment older than the fraction.
    // They only feed the progress display.
    progress.index = trackList.progressIndex.load();
    progress.count = trackList.progressCount.load();
    progress.fraction = trackList.progressFraction.load();

    const auto a = batch::paintAreas (listRows, waltzRowsShown);
    text (g, batch::headerText (counts.total), a.header, 13.0f, space::amber, juce::Justification::centredLeft, false);
    text (g, batch::progressText (counts, progress), a.progressLine, 12.5f, space::colours::dim,
          juce::Justification::centredRight);

    g.setColour (cardFill);
    g.fillRoundedRectangle (a.barTrack.toFloat(), 4.0f);
    const auto fill = batch::barFill ((float) batch::barFraction (counts, progress));
    if (fill.getWidth() > 0.0f)
    {
        // The finished colour shows only while no job runs; a running job's bar is amber however
        // full it is.
        g.setColour (progress.job == Job::none ? finishedBar : space::amber);
        g.fillRoundedRectangle (fill, 4.0f);
    }

    text (g, tr ("TRACK"), a.trackTitle, 11.5f, columnTitle);
    text (g, tr ("TEMPO"), a.tempoTitle, 11.5f, columnTitle);
    text (g, tr ("THE 1"), a.oneTitle, 11.5f, columnTitle);
    text (g, tr ("CHECK"), a.checkTitle, 11.5f, columnTitle);

    text (g, tr ("Orange: listen there first. Double-click a track to open it in the warp view."), a.hint, 12.5f,
          space::colours::dim);
    g.setColour (separator);
    g.fillRect (24, a.separatorY, batch::panelWidth - 48, 1);

    // Index 0 is the Live Set card and 1 the audio files card, here and in every array below,
    // including the areas from paintAreas.
    const juce::String titles[2] = { tr ("ONE LIVE SET"), tr ("AUDIO FILES") };
    const juce::String notes[2] = { tr ("Every track on its own audio track, one after another, at one tempo."),
                                    tr ("WAV or AIFF, every track starting right on the 1.") };
    // Takes the visibility that updateControls gave the buttons, so the WALTZES label and the note
    // come and go with their pair. An empty label leaves its row undrawn.
    const bool pairShown[2] = { setThreeFour.isVisible(), exportThreeFour.isVisible() };
    const juce::String labels[2][4] = { { tr ("TEMPO"), tr ("GAP"), tr ("MARKERS"), pairShown[0] ? tr ("WALTZES") : "" },
                                        { tr ("FORMAT"), tr ("TEMPO"), "", pairShown[1] ? tr ("WALTZES") : "" } };
    const bool threeOn[2] = { setThreeFour.getToggleState(), exportThreeFour.getToggleState() };
    for (int c = 0; c < 2; ++c)
    {
        const auto card = a.card[c].toFloat();
        g.setColour (cardFill);
        g.fillRoundedRectangle (card, 8.0f);
        g.setColour (cardOutline);
        // Moved in by half a pixel so that the 1 px line covers whole pixels: an edge at x 24 is
        // stroked around 24.5, from 24 to 25. The limits at 0 keep a tiny card from getting a
        // negative size.
        g.drawRoundedRectangle (card.getX() + 0.5f, card.getY() + 0.5f, std::max (0.0f, card.getWidth() - 1.0f),
                                std::max (0.0f, card.getHeight() - 1.0f), 8.0f, 1.0f);
        text (g, titles[c], a.cardTitle[c], 13.0f, space::amber);
        oneLine (g, notes[c], a.cardNote[c], 12.5f, space::colours::dim, 0.8f);
        for (int row = 0; row < 4; ++row)
            if (labels[c][row].isNotEmpty())
                oneLine (g, labels[c][row], a.labels[c][row], 12.0f, space::colours::dim, 0.75f);
        if (pairShown[c])
        {
            g.setColour (space::colours::dim);
            g.setFont (space::font (11.5f));
            g.drawFittedText (batch::meterNote (c, threeOn[c]), a.meterNote[c], juce::Justification::centredLeft, 3, 1.0f);
        }
    }

    // The second BPM label fades to 40 % while every track keeps its own tempo, as the box beside
    // it isn't in use then.
    const bool allAt = allAtButton.getToggleState();
    g.setFont (space::font (14.0f));
    g.setColour (space::colours::dim);
    g.drawText ("BPM", a.setBpmLabel, juce::Justification::centredLeft, false);
    g.setColour (space::colours::dim.withAlpha (allAt ? 1.0f : 0.4f));
    g.drawText ("BPM", a.allAtBpmLabel, juce::Justification::centredLeft, false);

    // Checks the text in the box itself, so the note fits what the user sees there, even a
    // half-typed number.
    const auto note = batch::allAtNote (allAt, batch::tempoValid (batch::tempoBoxValue (allAtTempoBox.getText())));
    fitted (g, note.text, a.allAtNote, 11.5f, note.colour, 3, 0.85f);
    if (! batch::tempoValid (batch::tempoBoxValue (setTempoBox.getText())))
        fitted (g, tr ("Choose 40 to 250 BPM."), a.setTempoWarning, 11.5f, space::colours::alert, 2, 1.0f);

    const auto& status = trackList.status;
    // The area depends on whether STOP / GO ON is showing, which is why showCore updates the
    // controls before it repaints.
    fitted (g, status.text, batch::statusArea (listRows, waltzRowsShown, stopGoButton.isVisible()), 13.0f, status.colour,
            2, 0.8f);
}

// Copies what the row shows under the lock and draws after releasing it. A row number is the
// item's index. The range check covers a list box asking for a row that has no item, which leaves
// that row blank.
void BatchPanel::paintListBoxItem (int row, juce::Graphics& g, int w, int h, bool selected)
{
    batch::RowView r;
    {
        const juce::ScopedLock sl (lock);
        if (row < 0 || (size_t) row >= items.size())
            return;
        r = batch::rowView (items[(size_t) row]);
    }

    // Selection wins over the stripe. Stripes fall on rows 1, 3, 5 and so on, counted from 0.
    if (selected)
        g.fillAll (selectedRow);
    else if (row % 2 == 1)
        g.fillAll (oddStripe);

    const auto areas = batch::rowAreas (w, h, r.notRead, r.badge);
    if (r.badge)
    {
        g.setColour (badgeColour);
        g.drawRoundedRectangle (areas.badge.toFloat(), 3.0f, 1.0f);
        g.setFont (space::font (11.5f));
        g.drawText ("3/4", areas.badge, juce::Justification::centred, false);
    }

    text (g, r.name, areas.name, 14.0f, r.nameColour);
    // A track that couldn't be read has no tempo or 1 to show, so its row ends after the name and
    // the reason, which is drawn in the area rowAreas gives for this case.
    if (r.notRead)
    {
        text (g, r.check, areas.check, 12.5f, r.checkColour);
        return;
    }
    text (g, r.tempo, areas.tempo, 14.0f, rowText);
    text (g, r.one, areas.one, 14.0f, r.oneColour);
    oneLine (g, r.check, areas.check, 14.0f, r.checkColour, 0.8f);
}

// Polls because the job thread stores results and progress without touching any component. While a
// job runs, the list and the top 80 px are redrawn ten times a second, and the cards are left
// alone.
void BatchPanel::timerCallback()
{
    const int count = trackCount();
    if (count != listedCount)
    {
        listedCount = count;
        list.updateContent();
    }
    if (trackList.jobRunning())
    {
        list.repaint();
        repaint (0, 0, getWidth(), 80);
    }
    // Runs on idle ticks as well, so a refit still owed from a minimised window is done soon after
    // the window is back.
    updateControls();
}

} // namespace tc
