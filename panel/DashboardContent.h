#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "catalog/ApplicationSearch.h"
#include "pager/ApplicationPager.h"
#include "panel/DashboardSearchRequest.h"
#include "panel/MainGridViewport.h"
#include "panel/PanelBinding.h"
#include "panel/PanelContainerView.h"
#include "panel/PagedDashboardGrid.h"
#include "platform/ui/Event.h"
#include "platform/ui/Label.h"
#include "platform/ui/Timer.h"
#include "platform/ui/View.h"
#include "store/DashboardRenderSnapshot.h"
#include "store/DashboardStore.h"

namespace vintrel {

class DashboardToolbar;
class DashboardWelcomeHeader;
class DashboardUpdateNotice;

// The panel's content column: the toolbar on top and the grid area below it, where the search
// results lie under the main grid. It owns the search: a 0.3 s debounce, a ranking off the main
// thread whose late results are dropped, the results grid's paging, results kept alive while an
// application is dragged out of them, and the navigation keys the search field hands on.
// During the first-launch setup the toolbar and the results give way to the welcome header.
// Made anew for each language. Main thread only.
class DashboardContent : public ui::View {
public:
    // Where the ranking runs; the result comes back through the main queue.
    using Executor = std::function<void(std::function<void()>)>;
    static Executor globalExecutor();

    static constexpr double searchDebounce = 0.3;
    static constexpr double queryTransitionDuration = 0.22;
    static constexpr double chromeFadeInDuration = 0.28;

    struct Inputs {
        SharedRenderSnapshot snapshot;
        std::shared_ptr<DashboardStore> dashboardStore;
        DashboardUpdateNotice* updateNotice = nullptr;
        std::int64_t presentationID = 0;
        PanelBinding<std::string> searchQuery;
        std::function<void()> onSearchStarted;
        bool acceptsSearchTyping = true;
        bool isEditing = false;
        std::optional<std::string> editingError;
        double searchFontSize = 12;
        double glassButtonIconSize = 14;
        double toolbarHeight = 37;
        double safeAreaTop = 0;
        double dockClearance = 0;
        PanelBinding<std::int64_t> visiblePage;
        PanelBinding<std::int64_t> pageCount;
        std::optional<BlockID> hiddenBlockID;
        std::function<void(const foundation::FileUrl&)> onLaunch;
        std::function<void()> onSearch;
        std::function<void()> onBeginSearchDrag;
        std::function<void(std::shared_ptr<const BlockExpansionSource>)> onOpenBlock;
        std::function<void(std::shared_ptr<const BlockExpansionSource>)> onPrepareBlock;
        std::function<void()> onCancelPreparedBlock;
        std::function<void()> onAddBlock;
        std::function<void()> onOpenSettings;
        std::function<void()> onToggleEditing;
        decltype(ApplicationPager::onMovePlacement) onMovePlacement;
        decltype(ApplicationPager::onResizeBlock) onResizeBlock;
        decltype(ApplicationPager::onMoveApplication) onMoveApplication;
        std::shared_ptr<BlockPaletteDragBridge> paletteDragBridge;
        std::shared_ptr<BlockPaletteDragBridge> searchPagerBridge;
        decltype(ApplicationPager::onCreateBlock) onCreateBlock;
        std::function<DashboardRenderSnapshot()> currentSnapshot;
        decltype(ApplicationPager::onRemove) onRemove;
        decltype(ApplicationPager::onContextAction) onContextAction;
        std::function<void()> onDismiss;
        decltype(ApplicationPager::settingsBlockContent) settingsBlockContent;
        // Window points per canvas point, handed to both pagers.
        double windowToCanvasScale = 1;
    };

    static std::shared_ptr<DashboardContent> create(Executor executor = globalExecutor());
    ~DashboardContent() override;

    // A new evaluation: the first call is the view's appearance; later ones run the change
    // handlers for what differs from the previous call, then hand the children their values.
    void setInputs(Inputs inputs);
    // The view leaves the panel: the pending timer stops and any ranking under way is dropped.
    void disappear();
    // Told whenever the combined viewport of the two grids changes.
    std::function<void(const MainGridViewport&)> onViewportChanged;

    // The search field's key handler: Return, keypad Enter and the arrows, for the pager that
    // is shown. True when the key was consumed.
    bool handleApplicationKeyDown(const ui::Event& event);

    // The results pager's reports: an application started to be dragged out of `snapshot`
    // (kept on screen until the drag ends), the drag ended, the results page turned.
    void searchDragBegan(const DashboardRenderSnapshot& snapshot);
    void searchDragEnded();
    void setSearchVisiblePage(std::int64_t page);

    // ---- What tests and the root read
    bool isInitialSetup() const { return isInitialSetup_; }
    // The results the grid shows now: none while the query is empty or during the setup.
    const DashboardRenderSnapshot* displayedResults() const;
    bool isStale() const { return currentQuery() != searchSnapshotQuery_; }
    std::int64_t searchVisiblePage() const { return searchVisiblePage_; }
    std::int64_t searchPageCount() const { return searchPageCount_; }
    const std::optional<DashboardRenderSnapshot>& searchSnapshot() const { return searchSnapshot_; }
    const std::string& searchSnapshotQuery() const { return searchSnapshotQuery_; }
    bool hasPendingSearch() const { return searchTimer_ != nullptr; }
    std::uint64_t searchGeneration() const { return searchGeneration_; }
    std::uint64_t searchSelectionRevision() const { return searchSelectionRevision_; }
    const std::optional<DashboardRenderSnapshot>& retainedSearchDragSnapshot() const { return retainedSearchDragSnapshot_; }
    bool initialGridChromeVisible() const { return initialGridChromeVisible_; }
    double bottomInset() const;
    const std::shared_ptr<PagedDashboardGrid>& mainGrid() const { return mainGrid_; }
    // The two layers of the grid area: their opacity and hit rules say which grid shows.
    const std::shared_ptr<PanelContainerView>& resultsLayer() const { return resultsLayer_; }
    const std::shared_ptr<PanelContainerView>& mainLayer() const { return mainLayer_; }
    // Null while the results grid is out of the tree.
    std::shared_ptr<PagedDashboardGrid> resultsGrid() const;
    const std::shared_ptr<ui::Label>& noResultsLabel() const { return noResultsLabel_; }
    const std::shared_ptr<DashboardToolbar>& toolbar() const { return toolbar_; }
    std::shared_ptr<DashboardWelcomeHeader> welcomeHeader() const;

    void layout() override;

    // The show scale: the content is drawn this much larger about the middle of its frame,
    // and a point is hit where it shows, while its frame and layout stay as they are.
    double presentationScale() const { return presentationScale_; }
    void setPresentationScale(double scale);
    std::shared_ptr<ui::View> hitTest(graphics::Point point) override;

protected:
    explicit DashboardContent(Executor executor);
    friend class ui::View;
    void viewDidCreate() override;
    // The show scale never changes the layout inside.
    void resizeSubviews(graphics::Size) override {}

private:
    double presentationScale_ = 1;
    std::string currentQuery() const { return inputs_.searchQuery.value(); }
    DashboardStore& store() const { return *inputs_.dashboardStore; }

    // Change handlers, in the order the design attaches them.
    void setupFlagChanged(bool isSetup);
    void appeared();
    void presentationChanged();
    void searchRequestChanged(const DashboardSearchRequest& old, const DashboardSearchRequest& current);
    void dynamicArtworkChanged();

    void scheduleSearch(const std::string& query, std::uint64_t revision);
    void searchTimerFired(std::uint64_t generation, const std::string& query, std::uint64_t revision);
    void applySearchResults(const std::string& query, std::uint64_t revision, std::uint64_t generation,
                            const std::vector<ApplicationID>& ids);

    // Hands the toolbar, the grids and the header their values.
    void updateChildren();
    ApplicationPager mainPagerValue() const;
    ApplicationPager resultsPagerValue(const DashboardRenderSnapshot& snapshot) const;
    void combineViewports();

    Executor executor_;
    // The candidates' prepared names, kept from one ranking to the next until the search
    // revision or the language moves: a keystroke then only matches. Shared with the
    // rankings in flight on the executor.
    std::shared_ptr<ApplicationSearch::IndexCache> searchIndex_ = std::make_shared<ApplicationSearch::IndexCache>();
    Inputs inputs_;
    bool hasAppeared_ = false;
    bool isInitialSetup_ = false;
    DashboardSearchRequest lastRequest_;
    std::uint64_t lastArtworkRevision_ = 0;

    // Search session state.
    std::int64_t searchVisiblePage_ = 0;
    std::int64_t searchPageCount_ = 1;
    std::optional<DashboardRenderSnapshot> searchSnapshot_;
    std::string searchSnapshotQuery_;
    std::shared_ptr<ui::Timer> searchTimer_;
    std::uint64_t searchGeneration_ = 0;
    std::uint64_t searchSelectionRevision_ = 0;
    std::optional<DashboardRenderSnapshot> retainedSearchDragSnapshot_;
    bool initialGridChromeVisible_ = true;
    bool wasShowingQuery_ = false;

    // Children.
    std::shared_ptr<DashboardToolbar> toolbar_;
    std::shared_ptr<PanelContainerView> gridArea_;
    std::shared_ptr<PanelContainerView> resultsLayer_;
    std::shared_ptr<PagedDashboardGrid> resultsGrid_;
    std::shared_ptr<ui::Label> noResultsLabel_;
    std::shared_ptr<PanelContainerView> mainLayer_;
    std::shared_ptr<PagedDashboardGrid> mainGrid_;
    std::shared_ptr<DashboardWelcomeHeader> welcomeHeader_;
    MainGridViewport combinedViewport_;
    bool needsContentLayout_ = true;
    graphics::Size lastLayoutSize_;
};

}  // namespace vintrel
