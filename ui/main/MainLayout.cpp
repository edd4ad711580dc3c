// Where everything goes, and the 30 Hz timer that animates the window.
#include "ui/main/MainComponent.h"

#include "analysis/Analysis.h"
#include "text/Translations.h"
#include "space/Colours.h"
#include "space/Fonts.h"
#include "text/LocaleFreeNumbers.h"
#include "ui/main/ViewMotion.h"
#include "ui/main/WindowLayout.h"

#include <algorithm>
#include <cmath>

namespace tc
{
namespace
{
// The wider of the empty screen's two lines, measured again only when the language changes.
float coreTextWidth()
{
    // Both values outlive the call. The timer asks for this width on every tick of the empty
    // screen, so without them two texts would be measured 30 times a second.
    static int language = -1;
    static float width = 0.0f;
    if (language != currentLanguage())
    {
        language = currentLanguage();
        // The two texts and the sizes 22 and 14 repeat those in paintEmptyScreen. Change them
        // together, or the strip the timer repaints no longer fits the lines drawn.
        width = std::max (space::textWidth (space::font (22.0f), tr ("DROP A TRACK OR ACAPELLA INTO THE ZOVO CORE")),
                          space::textWidth (space::font (14.0f),
                                            tr ("or click to open a file  -  a folder or several: BATCH  -  WAV  AIFF  FLAC  MP3")));
    }
    return width;
}
} // namespace

// Worked out afresh on each call from the window's size and whether a batch window exists; nothing
// is cached, so openFile can ask for the overlay's place at any moment.
WindowLayout MainComponent::currentLayout() const
{
    return windowLayout ((float) getWidth(), (float) getHeight(), getBatchWindow() != nullptr);
}

// Also called without a change of size: by the timer when the batch window comes or goes, and by
// handOver once a track is installed, because which keys show depends on both.
void MainComponent::resized()
{
    const auto l = currentLayout();
    // These areas belong to no child component. They are kept because paint and the timer clip and
    // repaint by them between layouts.
    headerArea = l.header;
    screenArea = l.screen;
    bayArea = l.bay;
    flightDataArea = l.flightData;
    zovoDriveArea = l.zovoDrive;
    launchArea = l.launch;
    musicLabelArea = l.musicLabel;

    settingsButton.setBounds (l.settings);
    openButton.setBounds (l.open);
    zovoView.setBounds (l.view);
    overview.setBounds (l.overview);
    hyperspace.setBounds (l.overlay);
    updateNotice.setBounds (l.updateNotice);

    const bool installed = track.isOpen();
    originalButton.setBounds (l.original);
    warpedButton.setBounds (l.warped);
    originalButton.setVisible (installed);
    warpedButton.setVisible (installed);
    vocalNotice.setBounds (l.vocalNotice);

    const std::pair<juce::Component*, juce::Rectangle<int>> trackKeys[] = {
        { &zoomOutButton, l.zoomOut }, { &zoomInButton, l.zoomIn }, { &fitButton, l.fit }, { &clearButton, l.clear }
    };
    for (const auto& [key, bounds] : trackKeys)
    {
        key->setBounds (bounds);
        key->setVisible (installed);
    }
    batchButton.setBounds (l.batch);
    batchButton.setVisible (getBatchWindow() != nullptr);

    // With no track the grid is null, and both rowKeysShown and meterCaption are handed that null.
    const Grid* grid = installed ? &track.installed()->grid : nullptr;
    const auto rowKeys = rowKeysShown (grid);
    meterButton.setBounds (l.meter);
    markersButton.setBounds (l.markers);
    nextButton.setBounds (l.next);
    meterButton.setVisible (rowKeys.meter);
    markersButton.setVisible (rowKeys.markers);
    nextButton.setVisible (rowKeys.next);
    const juce::String meter (meterCaption (grid));
    if (meterButton.getButtonText() != meter)
        meterButton.setButtonText (meter);

    playButton.setBounds (l.play);
    metronomeSwitch.setBounds (l.metronome);
    metronomeLevelSlider.setBounds (l.metronomeLevel);
    musicLevelSlider.setBounds (l.musicLevel);
    sendButton.setBounds (l.send);
    saveLiveSetButton.setBounds (l.saveLiveSet);
    exportAudioButton.setBounds (l.exportAudio);
}

// Changes the blend without letting the picture slide: the moment in the middle stays there and
// the displayed width stays the same. If 10 to 14 is visible and the middle moves from 12 to 15
// under the new blend, the range becomes 13 to 17.
void MainComponent::setBlendKeepingCentre (double blend)
{
    auto& view = zovoView;
    const double half = (view.visibleEnd - view.visibleStart) / 2.0;
    // Must be read before the blend is set below, since the mapping then gives another moment for
    // the same display position.
    const double centre = view.mapping.fromDisplay (view.visibleStart + half);
    view.mapping.blend = blend;
    const double d = view.mapping.toDisplay (centre);
    view.visibleStart = d - half;
    view.visibleEnd = d + half;
    view.repaint();
}

void MainComponent::repaintArea (juce::Rectangle<float> area)
{
    // Rounds outwards, so a partly covered edge pixel is repainted too: 10.4 to 20.2 becomes 10 to
    // 21.
    const auto clipped = area.getSmallestIntegerContainer().getIntersection (getLocalBounds());
    if (! clipped.isEmpty())
        repaint (clipped);
}

void MainComponent::timerCallback()
{
    // A fixed step per tick, not the clock: a late tick slows the pulse instead of making it jump.
    animTime += 1.0 / 30.0;

    // The batch window opened or closed since the last layout: BATCH and the strip follow.
    if (batchButton.isVisible() != (getBatchWindow() != nullptr))
        resized();

    // An export's progress, else a save's, in the status line.
    if (const auto text = saving->progressText(); text && *text != statusText)
        setStatus (*text, space::amber);

    if (hyperspace.isVisible() && analysisJob != nullptr)
    {
        hyperspace.progress = analysisJob->fraction();
        hyperspace.stage = tr (analysisJob->stage());
    }

    // Only what changed since the last tick is repainted.
    TickShown shown;
    shown.track = track.isOpen();
    shown.playing = player.transport.isPlaying();
    shown.time = timeText (shown.track ? player.position() : 0.0);
    shown.liveState = getLiveState();
    shown.placement = LiveSender::placement();
    const auto finishTick = [this, &shown] {
        // Compares this tick with the last one, so it runs once, at the end of either path, when
        // the snapshot is complete.
        const auto r = tickRepaints (shownAtLastTick, shown);
        if (r.zovoDrive)
        {
            repaintArea (zovoDriveArea);
            // The last tick's state counts too: when playback stops, one more repaint wipes the
            // rings away.
            if (shown.playing || shownAtLastTick.playing)
                repaintArea (playingRings (playButton.getBounds()));
        }
        if (r.overview)
            overview.repaint();
        if (r.launch)
            repaintArea (launchArea);
        shownAtLastTick = shown;
    };

    if (! track.isOpen())
    {
        // The pulsing core, and nothing else of the empty screen.
        if (! hyperspace.isVisible())
        {
            const auto [rings, lines] = coreRepaint (screenArea, coreTextWidth());
            repaintArea (rings);
            repaintArea (lines);
        }
        finishTick();
        return;
    }

    auto& view = zovoView;
    // The blend comes first, because following the playhead below works in display positions,
    // which depend on it.
    const double blend = morphBlend (now(), morphStart, morphFrom, morphTo);
    if (std::abs (blend - view.mapping.blend) > 1e-4)
        setBlendKeepingCentre (blend);

    const auto& transport = player.transport;
    const double p = player.position();
    if (std::abs (p - view.playhead) > 1e-4)
    {
        view.playhead = p;
        view.repaint();
    }

    overview.playhead = p;

    const bool playing = transport.isPlaying();
    // The view follows only during playback, so a paused view stays where the user put it.
    if (playing)
        if (const auto range = followPlayhead (view.mapping.toDisplay (p), view.visibleStart, view.visibleEnd))
            view.setVisibleDisplayRange (range->first, range->second);
    // Taken after the following step, so the snapshot holds the range as it now stands.
    shown.overviewPlayhead = p;
    shown.visibleStart = view.visibleStart;
    shown.visibleEnd = view.visibleEnd;

    const auto caption = playing ? tr ("PAUSE") : tr ("PLAY");
    if (playButton.getButtonText() != caption)
        playButton.setButtonText (caption);

    finishTick();
}

} // namespace tc
