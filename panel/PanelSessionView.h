#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "panel/DashboardContent.h"
#include "panel/MainGridViewport.h"
#include "panel/PanelContainerView.h"
#include "panel/PanelSessionState.h"
#include "platform/foundation/Observable.h"
#include "platform/ui/View.h"
#include "shell/PanelRootView.h"
#include "store/DashboardRenderSnapshot.h"

namespace vintrel {

class PanelModel;
class PanelFlows;
class PanelSurfaceHost;
class DashboardSystemBackdrop;
class ApplicationPagerView;
class DashboardEditingGrid;
namespace foundation {
class UserDefaults;
}

// What a test or the benchmark changes about the panel's surroundings.
struct PanelSessionOptions {
    // Where the search ranks; the global queue unless a test holds the work back.
    DashboardContent::Executor searchExecutor = DashboardContent::globalExecutor();
};

// The panel's root: owns the session state (the main grid's page, every overlay's and dialog's
// content and flag, the error texts, the measured viewport), lays the content out on a canvas
// laid out 900 points high and scaled to the window, stacks the overlays and dialogs above it,
// and turns the grids' callbacks into store operations.
//
// Retained, with one update pass per main-queue turn: a change of the model, the store, the
// language or the session state schedules a pass, which re-derives the values, hands the
// children their inputs and then runs the change handlers on what differs from the pass before.
// The show progress bypasses the pass: a tick sets opacities and scales only. Main thread only.
class PanelSessionView : public ui::View {
public:
    using Options = PanelSessionOptions;

    // A press held this long on empty space is the shell's long press, not a click.
    static constexpr double longPressDuration = 0.5;

    static std::shared_ptr<PanelSessionView> create(std::shared_ptr<PanelModel> model, PanelViewCallbacks callbacks,
                                                     Options options = {});
    ~PanelSessionView() override;

    // ---- Session state
    const PanelSessionState& state() const { return state_; }
    // For writing: the next main-queue turn runs a pass.
    PanelSessionState& mutableState() {
        setNeedsUpdate();
        return state_;
    }
    PanelModel& model() const { return *model_; }
    const PanelViewCallbacks& callbacks() const { return callbacks_; }

    // ---- Derived values
    bool blocksEditingGesture() const;
    double chromeDimmingTarget() const;
    bool hasPresentedSystemModal() const;
    double galleryApplicationTitleFontSize() const;
    // Window points per canvas point.
    double layoutScale() const;
    // The store's render snapshot as of the last pass (read again only after the document,
    // the search revision or the live-icon revision changed).
    const DashboardRenderSnapshot& renderSnapshot() const { return *snapshot_; }

    // ---- The update pass
    void setNeedsUpdate();
    bool needsUpdate() const { return passScheduled_; }
    // Runs the pass now (tests and the benchmark; the main queue does it otherwise).
    void updateNow();
    // The next pass reads the store's render snapshot again, as after a document change.
    void invalidateRenderSnapshot() {
        snapshotDirty_ = true;
        setNeedsUpdate();
    }
    std::uint64_t passCount() const { return passCount_; }
    // The show progress applied to the layers' opacities and scales.
    void applyProgress();

    // ---- Editing callbacks
    bool movePlacement(const PlacementID& placement, const PageID& page, const GridPoint& origin,
                       const std::vector<PageID>& additionalPageIDs);
    bool resizeBlock(const BlockID& id, const GridPoint& origin, const GridSpan& span);
    bool moveApplication(const ApplicationDragPayload& payload, const ApplicationDropDestination& destination);
    bool removeDashboardItem(const DashboardRemovalTarget& target);
    void toggleEditing();
    void finishEditing();
    // A click on empty space: leaves edit mode while editing, else closes the launcher.
    void dismiss();
    DashboardRenderSnapshot currentSnapshot() const;
    // The main grid's pager, and the pager shown now (the results' while a search text stands).
    std::shared_ptr<ApplicationPagerView> mainPager() const;
    std::shared_ptr<ApplicationPagerView> visiblePager() const;

    // ---- Flows of the overlays and dialogs
    PanelFlows& flows() const { return *flows_; }
    PanelSurfaceHost& surfaces() const { return *surfaces_; }
    void resetTransientPresentation();
    void repairAfterHistoryRestoration();
    void presentExpandedBlock(const BlockID& id, std::shared_ptr<const BlockExpansionSource> source);
    void presentBlockPicker();
    void presentSettings();
    void dismissTopSystemModal();

    // ---- The view tree
    // The "dashboard-root" space: flipped, window size ÷ scale.
    const std::shared_ptr<PanelContainerView>& canvas() const { return canvas_; }
    const std::shared_ptr<ui::View>& tapCatcher() const { return tapCatcher_; }
    const std::shared_ptr<PanelContainerView>& editingGridLayer() const { return editingGridLayer_; }
    // The edit-mode lattice in layer 2, drawn over the main grid's reported viewport.
    const std::shared_ptr<DashboardEditingGrid>& editingGrid() const { return editingGrid_; }
    const std::shared_ptr<DashboardContent>& content() const { return content_; }
    const std::string& contentLanguage() const { return contentLanguage_; }
    const std::shared_ptr<PanelContainerView>& expandedBlockLayer() const { return expandedBlockLayer_; }
    const std::shared_ptr<PanelContainerView>& pickerDimmerLayer() const { return pickerDimmerLayer_; }
    const std::shared_ptr<PanelContainerView>& pickerLayer() const { return pickerLayer_; }
    const std::shared_ptr<DashboardSystemBackdrop>& backdrop() const { return backdrop_; }
    // The seven dialog slots, in order: block settings, settings, rename, application
    // deletion, block deletion, import confirmation, import result.
    const std::vector<std::shared_ptr<PanelContainerView>>& dialogSlots() const { return dialogSlots_; }

    void layout() override;
    void viewDidMoveToWindow() override;

protected:
    PanelSessionView(std::shared_ptr<PanelModel> model, PanelViewCallbacks callbacks, Options options);
    friend class ui::View;
    void viewDidCreate() override;

private:
    struct HandledValues {
        bool blocksEditingGesture = false;
        bool isEditing = false;
        double chromeDimming = 0;
        std::int64_t dismissalID = 0;
        std::int64_t presentationID = 0;
        std::uint64_t historyRestorationRevision = 0;
        std::optional<std::string> lastHistoryError;
        std::optional<std::string> lastPersistenceError;
        bool shouldOpenSettings = false;
        bool presentsKeyTakingSurface = false;
    };

    void observe();
    void stopObserving();
    HandledValues currentHandledValues() const;
    void runHandlers(bool initial);
    void settingsRequestStep();
    // A history or persistence error goes to the surface that shows errors now.
    void routeError(const std::string& message);
    void disappear();
    DashboardContent::Inputs contentInputs();
    // Hands the dialogs, the expanded block and the picker their values.
    void updateSurfaces(bool editing);
    void viewportReported(const MainGridViewport& viewport);
    std::string effectiveLanguage() const;
    void layoutCanvas();
    void updateContentPicture(double progress);
    void setPicturesCoveredPage(bool pictures);
    void updatePickerPicture(double progress);
    void updateEditingGrid(bool editing);

    std::shared_ptr<PanelModel> model_;
    PanelViewCallbacks callbacks_;
    Options options_;
    PanelSessionState state_;
    std::shared_ptr<PanelFlows> flows_;
    std::unique_ptr<PanelSurfaceHost> surfaces_;

    SharedRenderSnapshot snapshot_;
    bool snapshotDirty_ = true;
    bool passScheduled_ = false;
    std::uint64_t passCount_ = 0;
    bool hasJoinedWindow_ = false;
    bool hasDisappeared_ = false;
    bool isPageCovered_ = false;        // an opened or flying block lies over the page
    bool picturesCoveredPage_ = false;  // and the page is drawn as one picture beneath it
    HandledValues handled_;
    std::function<void()> stopObserving_;

    std::shared_ptr<PanelContainerView> canvas_;
    std::shared_ptr<ui::View> tapCatcher_;
    std::shared_ptr<PanelContainerView> editingGridLayer_;
    std::shared_ptr<DashboardEditingGrid> editingGrid_;
    std::shared_ptr<DashboardContent> content_;
    std::string contentLanguage_;
    std::shared_ptr<PanelContainerView> expandedBlockLayer_;
    std::shared_ptr<PanelContainerView> pickerDimmerLayer_;
    std::shared_ptr<PanelContainerView> pickerLayer_;
    // Counts the picker's fades; the one that ends while it is the last stops its picture.
    std::uint64_t pickerMotion_ = 0;
    bool pickerMoving_ = false;
    std::shared_ptr<PanelContainerView> backdropLayer_;
    std::shared_ptr<DashboardSystemBackdrop> backdrop_;
    std::shared_ptr<PanelContainerView> dialogLayer_;
    std::vector<std::shared_ptr<PanelContainerView>> dialogSlots_;
};

}  // namespace vintrel
