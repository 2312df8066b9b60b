#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "blocks/BlockPaletteTemplate.h"
#include "document/BlockCreationContentChoice.h"
#include "document/BlockSettingsUpdate.h"
#include "pager/DashboardContextAction.h"
#include "panel/PanelPager.h"
#include "panel/PanelServices.h"
#include "panel/PanelSessionState.h"
#include "shell/PanelRootView.h"

namespace vintrel {

class DashboardStore;
class PanelModel;

// The panel's flows: context actions, removals and uninstalls, the expanded block's opening and
// closing, block creation by click and by palette drag, the block settings sheet, the dialogs
// of the modal layer and the settings overlay. Each operation reads and writes the session
// state the root view keeps, calls the store, and asks the pagers for their animations.
//
// Every surface presents in two steps: its content is set with its flag down, and the flag is
// raised on the next main-queue turn, in the modal transition, only if the content is still
// set. Dismissal lowers the flag in the transition, whose completion acts only if the flag is
// still down; dismissing a surface that is not presented does nothing. Deferred steps hold the
// flows weakly and re-check ids, flags and generations instead of being cancelled.
//
// Made by the root view, which owns both the state and this object and outlives neither.
// Main thread only.
class PanelFlows : public std::enable_shared_from_this<PanelFlows> {
public:
    // How the root view and the platform are reached.
    struct Environment {
        // The state changed: the root schedules an update pass.
        std::function<void()> setNeedsUpdate;
        // Hands the current state to the views at once; called inside animations.
        std::function<void()> updateNow;
        // Runs `changes` in the panel's modal transition (ease in and out, 0.22 s);
        // `completion` runs once every animation it started has finished or been removed.
        std::function<void(const std::function<void()>& changes, std::function<void()> completion)> modalTransition;
        // Runs `changes` in the expanded block's opening spring played at `speed`.
        std::function<void(double speed, const std::function<void()>& changes)> openingSpring;
        // The pager a bridge holds now.
        std::function<std::shared_ptr<PanelPager>(const BlockPaletteDragBridge&)> pagerOf;
        // Seconds of uptime, the user's double-click interval, the modifier keys held now.
        std::function<double()> uptime;
        std::function<double()> doubleClickInterval;
        std::function<std::uint32_t()> modifierFlags;
        // The window system's time of the input being handled now (ui::Event::inputTime), if any.
        std::function<std::optional<double>()> inputTime;

        // The platform's own: the dialog transition, the spring, the shared clock, the event
        // system. `setNeedsUpdate` and `updateNow` stay the caller's.
        static Environment standard(std::function<void()> setNeedsUpdate, std::function<void()> updateNow);
    };

    // The opening spring: response 0.56 s, damping 0.86, played faster than written.
    static constexpr double openingSpringResponse = 0.56;
    static constexpr double openingSpringDamping = 0.86;
    static constexpr double openingSpeed = 1.875;
    static constexpr double slowOpeningSpeed = 0.3125;
    // The uninstall's safety net: the removal animation and then some.
    static constexpr double deletionSafetyNetDelay = 0.22 + 0.75;
    // Option, as the event system reports it (Alt on this platform).
    static constexpr std::uint32_t optionKeyFlag = 1u << 19;

    static std::shared_ptr<PanelFlows> create(PanelSessionState& state, std::shared_ptr<PanelModel> model,
                                              PanelViewCallbacks callbacks, Environment environment,
                                              const PanelServices& services = PanelServices::shared());
    PanelFlows(const PanelFlows&) = delete;
    PanelFlows& operator=(const PanelFlows&) = delete;

    const PanelSessionState& state() const { return state_; }
    PanelModel& model() const { return *model_; }
    DashboardStore& store() const;
    // "SlowBlockAnimations" of the standard defaults, read at every use.
    static bool slowsBlockAnimations();

    // ---- Context actions and edit mode
    void handleContextAction(const DashboardContextAction& action);

    // ---- Removals and deletions
    bool hideAutomaticBlockApplication(const ApplicationID& application, const BlockID& block);
    // The expanded overlay's hide request, answered for the block it shows.
    bool commitExpandedApplicationHide(const BlockID& block, const PlacementID& placement);
    bool removeContextBlock(const BlockID& block);
    void animateBlockDeletion(const BlockID& block, bool returnsToSettings);
    void presentBlockDeletion(const BlockID& block, bool fromSettings);
    void cancelBlockDeletion();
    void confirmBlockDeletion();
    // The block settings sheet's Delete.
    void deleteBlock(const BlockID& block);
    void presentApplicationDeletion(const ApplicationID& application);
    void dismissApplicationDeletion(const ApplicationID& application, bool bundleWasTrashed);
    void animateApplicationDeletion(const ApplicationID& application);
    // Safe to reach more than once: only the first call changes anything.
    bool finishApplicationDeletion(const ApplicationID& application);

    // ---- The expanded block
    void presentExpandedBlock(const BlockID& block, std::shared_ptr<const BlockExpansionSource> source);
    std::optional<DashboardBlockSnapshot> displayedExpandedBlock(const BlockID& block) const;
    void dismissExpandedBlock(std::function<void()> completion);
    // The overlay's own close request: ignored within a double-click interval of the opening.
    void dismissExpandedBlockUnlessJustOpened();
    void finishDismissingExpandedBlock(const BlockID& block);
    void clearExpandedBlockIfRemoved(const BlockID& block);
    // The overlay played the removal that was asked of it.
    bool removeExpandedBlock(const BlockID& block);
    void openExpandedBlockSettings(const BlockID& block);
    std::optional<std::string> renameExpandedBlock(const BlockID& block, const std::string& title);
    void setExpandedBlockRenaming(bool isRenaming);
    void setCompactBlockVisible(bool isVisible);
    // After an undo or redo: forgets what left the store.
    void repairAfterHistoryRestoration();
    // Clears every transient surface without animation (the panel shows, or starts to hide).
    void resetTransientPresentation();

    // ---- Block creation
    // The toolbar's Add button.
    void addBlock();
    void presentBlockCreation();
    void dismissBlockCreation(std::function<void()> completion);
    // Points are the canvas's ("dashboard-root", top-down).
    std::optional<BlockID> createBlock(const BlockPaletteTemplate& blockTemplate, BlockCreationContentChoice choice,
                                       const std::optional<GridPoint>& near, const std::optional<graphics::Point>& from);
    void updatePaletteDrag(const BlockPaletteTemplate& blockTemplate, BlockCreationContentChoice choice,
                           graphics::Point point);
    void finishPaletteDrag(graphics::Point point);
    void finishAcceptedPaletteDrag();
    // The pager's commit of a dropped preview.
    bool placeDroppedBlock(const BlockRecord& block, const PlacementID& placement, const GridSpan& span,
                           const PageID& page, const GridPoint& origin, const std::vector<PageID>& additionalPageIDs);
    // The pager abandoned the palette drag.
    void paletteDragCancelled();

    // ---- The block settings sheet
    void presentBlockSettings(const BlockID& block);
    void dismissBlockSettings(const BlockID& block, std::function<void()> completion);
    void applyBlockSettings(const BlockID& block, const BlockSettingsUpdate& update);
    std::optional<std::string> validateBlockResize(const BlockID& block, const GridSpan& span) const;

    // ---- Dialogs
    void presentRename(const DashboardRenameTarget& target);
    void dismissRename();
    void saveContextRename(const DashboardRenameTarget& target, const std::string& name);
    void presentSettingsConfirmation(const DashboardSettingsConfirmation& confirmation);
    void cancelSettingsConfirmation();
    void confirmSettingsConfirmation();
    void dismissImportResult();
    // The backdrop's tap: closes the topmost dialog that the backdrop may close.
    void dismissTopSystemModal();

    // ---- The settings overlay
    // The toolbar's settings button.
    void openSettings();
    void presentSettings();
    void dismissSettings(std::function<void()> completion);
    void saveSettings(const DashboardSettings& settings);
    // The first-launch settings block's change: the message it shows, or none.
    std::optional<std::string> saveLaunchSettings(const DashboardSettings& settings);
    // The overlay's layout actions; each throws the store's error back to the overlay.
    void resetStandardLayout();
    void restartOnboarding();
    std::int64_t reorganizeDashboard();
    foundation::Data exportBackup() const;
    void importDashboard(const DashboardDocument& document);

    // The pagers as the flows pick them: the main grid's, and the one shown (the search
    // results' while a search text stands).
    std::shared_ptr<PanelPager> mainPager() const;
    std::shared_ptr<PanelPager> visiblePager() const;

protected:
    PanelFlows(PanelSessionState& state, std::shared_ptr<PanelModel> model, PanelViewCallbacks callbacks,
               Environment environment, const PanelServices& services);

private:
    // The placement hide of a context menu, and its commit.
    void hideApplicationPlacement(const PlacementID& placement);
    bool commitApplicationHide(const PlacementID& placement);
    void resizeFromContextMenu(const BlockID& block);
    void showResizeHandles(const BlockID& block);
    // Gives the glass back and forgets the expanded and the prepared block with their flags.
    void forgetExpandedBlock();
    // The two steps of every surface: raises `flag` on the next turn, in the transition, while
    // `stillWanted` holds; lowers it in the transition and, once that ended with the flag still
    // down, runs `whenGone`.
    void presentOnNextTurn(bool PanelSessionState::*flag, std::function<bool(const PanelSessionState&)> stillWanted);
    void dismissSurface(bool PanelSessionState::*flag, std::function<void(PanelFlows&)> whenGone);
    // Runs `step` on the next main-queue turn while the flows live.
    void nextTurn(std::function<void(PanelFlows&)> step);
    // The modal transition with the views updated inside it; `completion` gets the flows.
    void transition(const std::function<void()>& changes, std::function<void(PanelFlows&)> completion = {});
    void changed() const;
    void presentImportResult();
    void clampVisiblePage(std::int64_t pages);
    std::int64_t renderedPageCount() const;

    PanelSessionState& state_;
    std::shared_ptr<PanelModel> model_;
    PanelViewCallbacks callbacks_;
    Environment environment_;
    const PanelServices& services_;
};

}  // namespace vintrel
