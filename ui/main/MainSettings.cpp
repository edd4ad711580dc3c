// The settings dialog as the main window opens it, what its changes do here, and the
// update check.
#include "ui/main/MainComponent.h"

#include "services/Updates.h"
#include "ui/settings/SettingsPanel.h"

namespace tc
{

void MainComponent::showSettings()
{
    if (audioOutput == nullptr)
        return;
    if (auto* open = settingsDialog.getComponent())
    {
        open->toFront (true);
        return;
    }

    auto panel = std::make_unique<SettingsPanel> (*audioOutput);
    // The dialog never outlives this component: the destructor deletes it.
    panel->onLanguageChanged = [this] { applyLanguage(); };
    // The waveform's style is read where it is drawn; the placement where a clip is made.
    panel->onWaveformChanged = [this] { repaint(); };
    panel->onPlacementChanged = [this] { repaint(); };
    panel->onCheckNow = [this] { checkForUpdates (true); };
    settingsDialog = SettingsPanel::launch (std::move (panel), this);
}

void MainComponent::checkForUpdates (bool manual)
{
    updates::check (manual, this, [this] (const updates::Release& release) {
        updateNotice.announce (release);
        resized();
    });
}

} // namespace tc
