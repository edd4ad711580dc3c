// The marker, 1 and meter commands, the marker spacing and NEXT. Each decision is made by
// a pure function (MarkerCommands); here it is recorded, installed and shown.
#include "ui/main/MainComponent.h"

#include "analysis/Analysis.h"
#include "services/Settings.h"
#include "text/Translations.h"
#include "batch/window/BatchPanel.h"
#include "ui/warp/MarkerCommands.h"

#include <algorithm>
#include <cmath>

namespace tc
{
namespace
{
/** Records a command's decision as one step and shows its status; nothing when it decided
    that nothing changes. */
void commit (MainComponent& main, Grid before, const std::optional<commands::Decision>& decision)
{
    if (! decision)
        return;
    main.commitGrid (before, decision->after);
    main.setStatus (decision->status.text, decision->status.colour);
}
} // namespace

void MainComponent::shiftOne (int direction)
{
    if (! editing())
        return;
    const auto before = analysis->grid;
    const auto decision = commands::shiftOne (before, direction);
    if (! decision)
        return;

    // The 1 moves under the display: the view takes the grid without keeping its range,
    // so the audio shifts by a beat in WARPED.
    if (player.grid.kind != Grid::speech && decision->after.kind != Grid::speech)
        player.setGrid (decision->after);
    zovoView.setData (&player.grid, bands.get(), trackDuration(), false);
    commit (*this, before, decision);
}

void MainComponent::showMarkerMenu (int index)
{
    if (analysis == nullptr)
        return;
    const auto menu = commands::markerMenu (analysis->grid, index);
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

void MainComponent::putBack (int index)
{
    if (editing())
        commit (*this, analysis->grid, commands::putBack (analysis->grid, index));
}

void MainComponent::takeOneOut (int index)
{
    if (editing())
        commit (*this, analysis->grid, commands::takeOneOut (analysis->grid, index));
}

void MainComponent::setOneHere (int index)
{
    if (editing())
        commit (*this, analysis->grid, commands::setOneHere (analysis->grid, index));
}

void MainComponent::toggleMeter()
{
    if (editing())
        commit (*this, analysis->grid, commands::toggleMeter (analysis->grid, analysis->frames.downbeat));
}

void MainComponent::setMarkerSpacing (MarkerSpacing spacing)
{
    markerSpacing = spacing;
    writeSetting ("markers", commands::spacingWord (spacing));

    zovoView.markerSpacing = spacing;
    markersButton.setButtonText (tr (commands::spacingCaption (spacing)));
    zovoView.updateLiveExact();
    zovoView.repaint();
    if (auto* panel = batchPanel.getComponent())
        panel->showMarkerSpacing (spacing);
    refreshReadouts();
    repaint();

    if (analysis != nullptr)
        if (const auto status = commands::spacingStatus (analysis->grid, spacing, trackDuration()))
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
    for (const auto& item : items)
        menu.addItem (tr (item.text), true, markerSpacing == item.spacing,
                      [this, spacing = item.spacing] { setMarkerSpacing (spacing); });
    menu.showMenuAsync (juce::PopupMenu::Options());
}

void MainComponent::showNextCheck()
{
    if (analysis == nullptr)
        return;
    const auto spot = commands::nextCheck (analysis->grid, player.grid, player.position() + 0.05);
    if (! spot)
        return;

    player.seek (spot->seekTo);
    // The spot's own time, as the seek keeps it within the track: the transport's position
    // may fall a sample short of it, just outside a view that starts there.
    const double at = std::min (spot->seekTo, std::max (0.0, player.transport.getLengthInSeconds() - 0.01));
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
