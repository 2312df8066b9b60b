#pragma once
#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "panel/PanelSurfaces.h"
#include "platform/ui/View.h"

namespace vintrel {

class DashboardSystemModal;

// Keeps the panel's surfaces in the holders the root view laid out for them: the seven dialogs
// (each in a presenting modal, keyed by its subject so another subject starts fresh), the
// expanded block's overlay, the picker's dimmer and the picker. Each pass hands it the state
// through the flows; a content value that appears brings its surface in hidden, the presented
// flag animates it, and a content value that goes removes it. Main thread only.
class PanelSurfaceHost {
public:
    struct Holders {
        // Bottom to top: block settings, settings, rename, application deletion, block deletion,
        // import confirmation, import result.
        std::array<std::shared_ptr<ui::View>, 7> dialogs;
        std::shared_ptr<ui::View> expandedBlock;
        std::shared_ptr<ui::View> pickerDimmer;
        std::shared_ptr<ui::View> picker;
        // The canvas the picker reports its points in.
        std::weak_ptr<ui::View> canvas;
    };

    // What a pass knows besides the session state.
    struct Pass {
        DashboardSettings settings;
        GridSize gridSize;
        PanelSurfaces::Backdrops backdrops;
        GridGeometry mainGrid;
        bool isEditing = false;
        bool hasPresentedSystemModal = false;
        double galleryApplicationTitleFontSize = 12;
        // The panel's height at the window's own scale: what the block settings sheet is offered.
        double dialogAreaHeight = 0;
        PanelSurfaces::EditingHandlers editing;
        std::function<void(const foundation::FileUrl&)> onLaunch;
        std::function<void(const foundation::FileUrl&)> onRevealInFinder;
        std::function<bool(const std::string&)> openURL;
        std::function<void(bool coversPage)> onExpandedBlockCoverChanged;
    };

    PanelSurfaceHost(Holders holders, const PanelServices& services = PanelServices::shared());
    PanelSurfaceHost(const PanelSurfaceHost&) = delete;
    PanelSurfaceHost& operator=(const PanelSurfaceHost&) = delete;

    void update(PanelFlows& flows, const Pass& pass);

    // The modal that holds dialog `index` now; null while that dialog is out of the tree.
    std::shared_ptr<DashboardSystemModal> dialog(std::size_t index) const { return dialogs_[index].modal; }
    const std::shared_ptr<ExpandedBlockOverlayView>& expandedBlockOverlay() const { return expanded_; }
    const std::shared_ptr<DashboardSettingsOverlayView>& settingsOverlay() const { return settings_; }
    const std::shared_ptr<ui::View>& pickerDimmer() const { return dimmer_; }
    const std::shared_ptr<BlockCreationOverlay>& picker() const { return picker_; }

private:
    struct Dialog {
        std::optional<std::string> key;
        std::shared_ptr<DashboardSystemModal> modal;
    };
    // Puts `make()`'s view into dialog `index` when `key` differs from the one shown (none:
    // out of the tree), then sets its flags.
    void place(std::size_t index, const std::optional<std::string>& key,
               const std::function<std::shared_ptr<ui::View>()>& make, bool isPresented, bool isInteractive);
    void updateExpandedBlock(PanelFlows& flows, const Pass& pass);
    void updatePicker(PanelFlows& flows, const Pass& pass);

    Holders holders_;
    const PanelServices& services_;
    std::array<Dialog, 7> dialogs_;
    std::shared_ptr<ExpandedBlockOverlayView> expanded_;
    std::optional<BlockID> expandedKey_;
    std::shared_ptr<DashboardSettingsOverlayView> settings_;
    std::shared_ptr<ui::View> dimmer_;
    std::shared_ptr<BlockCreationOverlay> picker_;
};

}  // namespace vintrel
