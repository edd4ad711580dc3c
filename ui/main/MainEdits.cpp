// The window's side of editing the open track: the keys, menus and the warp view's marker
// reports go to the track, which decides; here its status shows and the view follows.
#include "ui/main/MainComponent.h"

#include "analysis/Analysis.h"
#include "services/Settings.h"
#include "text/Translations.h"
#include "ui/main/TrackSetup.h"
#include "ui/warp/MarkerCommands.h"

#include <algorithm>
#include <cmath>

namespace tc
{

// The gate for the edit commands below: with no open track, or during a press in the warp view,
// they do nothing and leave the status line as it was.
bool MainComponent::editing() const
{
    return track.isOpen() && ! zovoView.pressInProgress();
}

// Only recomputes what paint will read; the caller has to repaint.
void MainComponent::refreshReadouts()
{
    flightDataShown = flightData (track.installed(), markerSpacing);
}

void MainComponent::trackShown (bool keepView)
{
    // The view gets the address of the player's grid, not of the installed analysis's.
    zovoView.setData (&player.grid, track.getBands(), track.duration(), keepView);
    // Without keepView only the view's data changes here, so the readouts, layout and repaint are
    // left to the caller.
    if (! keepView)
        return;
    refreshReadouts();
    resized();
    overview.repaint();
    repaint();
}

void MainComponent::undoOrRedo (bool redo)
{
    if (editing())
        show (track.undoOrRedo (redo));
}

// Doesn't ask editing(): these reports come from the very press that editing() refuses, so the
// check would drop the drag.
void MainComponent::markerMoved (int index, double seconds, ZovoView::MovePhase phase, bool freely)
{
    show (track.markerMoved (index, seconds, phase, freely));
}

void MainComponent::shiftOne (int direction)
{
    if (editing())
        show (track.shiftOne (direction));
}

// An index of -1 stands for every moved marker, as the menu's second item passes it; takeOneOut
// takes -1 the same way.
void MainComponent::putBack (int index)
{
    if (editing())
        show (track.putBack (index));
}

void MainComponent::takeOneOut (int index)
{
    if (editing())
        show (track.takeOneOut (index));
}

void MainComponent::setOneHere (int index)
{
    if (editing())
        show (track.setOneHere (index));
}

void MainComponent::toggleMeter()
{
    if (editing())
        show (track.toggleMeter());
}

// The popup is asynchronous, so its captions and counts are those of the moment it opened. A
// choice passes through editing() again when it is made.
void MainComponent::showMarkerMenu (int index)
{
    const auto* a = track.installed();
    if (a == nullptr)
        return;
    const auto menu = commands::markerMenu (a->grid, index);
    if (! menu)
        return;

    juce::PopupMenu popup;
    popup.addSectionHeader (menu->heading);
    popup.addItem (tr ("PUT IT BACK WHERE TACTORA HAD IT"), menu->putBackEnabled, false, [this, index] { putBack (index); });
    popup.addItem (tr ("PUT ALL MOVED MARKERS BACK (%1)", juce::String (menu->movedCount)), menu->movedCount > 0, false,
                   [this] { putBack (-1); });
    popup.addSeparator();
    if (menu->takeThisOneOut)
        popup.addItem (tr ("TAKE THIS 1 OUT"), true, false, [this, index] { takeOneOut (index); });
    else
        popup.addItem (tr ("THE 1 IS HERE FROM NOW ON"), menu->oneItemEnabled, false, [this, index] { setOneHere (index); });
    popup.addItem (tr ("TAKE OUT EVERY 1 YOU SET (%1)", juce::String (menu->setOnes)), menu->setOnes > 0, false,
                   [this] { takeOneOut (-1); });
    popup.showMenuAsync (juce::PopupMenu::Options());
}

// Works without a track too: the choice is kept and shown, and only the closing status needs an
// analysis. Needs `batch` to exist.
void MainComponent::setMarkerSpacing (MarkerSpacing spacing)
{
    markerSpacing = spacing;
    // The stored word is not translated, unlike the caption below, so the setting reads the same
    // in every language.
    writeSetting ("markers", commands::spacingWord (spacing));

    zovoView.markerSpacing = spacing;
    markersButton.setButtonText (tr (commands::spacingCaption (spacing)));
    zovoView.updateLiveExact();
    zovoView.repaint();
    batch->showMarkerSpacing (spacing);
    // Reads markerSpacing, so it has to follow the assignment above.
    refreshReadouts();
    repaint();

    if (const auto* a = track.installed())
        if (const auto status = commands::spacingStatus (a->grid, spacing, track.duration()))
            setStatus (status->text, status->colour);
}

void MainComponent::showMarkersMenu()
{
    juce::PopupMenu menu;
    menu.addSectionHeader (tr ("ZOVO MARKERS FOR LIVE"));
    const struct
    {
        const char* text;
        MarkerSpacing spacing;
    } items[] = { { "EVERY BEAT", MarkerSpacing::everyBeat },
                  { "EVERY BAR", MarkerSpacing::everyBar },
                  { "EVERY 8 BARS", MarkerSpacing::every8Bars } };
    // Each item captures its spacing by value, since the array is gone by the time the menu
    // answers.
    for (const auto& item : items)
        menu.addItem (tr (item.text), true, markerSpacing == item.spacing,
                      [this, spacing = item.spacing] { setMarkerSpacing (spacing); });
    menu.showMenuAsync (juce::PopupMenu::Options());
}

void MainComponent::showNextCheck()
{
    const auto* a = track.installed();
    if (a == nullptr)
        return;
    // Starting 0.05 s past the position keeps a repeated NEXT from stopping at the spot it just
    // reached: from 12.00 s the search begins at 12.05 s.
    const auto spot = commands::nextCheck (a->grid, player.grid, player.position() + 0.05);
    if (! spot)
        return;

    player.seek (spot->seekTo);
    // The spot's own time, as the seek keeps it within the track: the transport's position
    // may fall a sample short of it, just outside a view that starts there.
    const double at = std::min (spot->seekTo, std::max (0.0, player.transport.getLengthInSeconds() - 0.01));
    // In a 180 s track a spot at 179.995 s gives 179.99 here, and a zero length gives 0. A
    // difference of 0.1 ms or less is left alone.
    if (std::abs (at - zovoView.playhead) > 1e-4)
    {
        zovoView.playhead = at;
        zovoView.repaint();
    }
    if (spot->range)
        zovoView.setVisibleDisplayRange (spot->range->first, spot->range->second);
    else
        zovoView.showWhole();
    setStatus (spot->status.text, spot->status.colour);
}

} // namespace tc
