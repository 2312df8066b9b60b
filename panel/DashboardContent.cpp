/*
 * Composes the dashboard from a toolbar, a main grid, a results grid present while there is
 * something for it to show, and a header for the initial setup. setInputs compares the new values
 * with those last seen, runs the matching reactions and ends in updateChildren, which hands values
 * down; search results, page changes and drags lead there too. A search passes from a debounce
 * timer to the executor that ranks it and back through the main queue, and a generation counter
 * tells outdated results from current ones. Layout is separate and repeats when the size or the
 * contents changed.
 */
#include "panel/DashboardContent.h"

#include <algorithm>
#include <cmath>

#include "catalog/ApplicationSearch.h"
#include "pager/ApplicationPager.h"
#include "pager/ApplicationSelection.h"
#include "pager/BlockExpansionSource.h"
#include "pager/SearchPageRendering.h"
#include "panel/DashboardToolbar.h"
#include "panel/DashboardWelcomeHeader.h"
#include "platform/foundation/GlobalQueue.h"
#include "platform/foundation/MainQueue.h"
#include "platform/graphics/Font.h"
#include "platform/layers/Layer.h"
#include "platform/ui/AnimationContext.h"
#include "platform/ui/Accessibility.h"
#include "platform/ui/ViewAnimator.h"
#include "platform/ui/ViewTransition.h"
#include "store/ApplicationDragPayload.h"
#include "store/ApplicationDropDestination.h"
#include "ui-kit/l10n/L10n.h"

namespace vintrel {

namespace {
// Applies `alpha`, animated inside the current group when one animates.
void fade(ui::View& view, double alpha) {
    // An alpha already in place starts no animation, so repeated updates leave the view alone.
    if (view.alphaValue() == alpha) return;
    if (ui::AnimationContext::isInGroup() && ui::AnimationContext::current().animates()) view.animator().setAlphaValue(alpha);
    else view.setAlphaValue(alpha);
}

// Looks inside the pages, since a snapshot can have pages and still hold no item.
bool hasItems(const DashboardRenderSnapshot& snapshot) {
    return std::any_of(snapshot.pages.begin(), snapshot.pages.end(), [](const auto& page) { return !page.items.empty(); });
}
}  // namespace

DashboardContent::Executor DashboardContent::globalExecutor() {
    return [](std::function<void()> work) { foundation::GlobalQueue::async(std::move(work)); };
}

std::shared_ptr<DashboardContent> DashboardContent::create(Executor executor) {
    return make<DashboardContent>(std::move(executor));
}

DashboardContent::DashboardContent(Executor executor) : ui::View(graphics::Rect{}), executor_(std::move(executor)) {}

DashboardContent::~DashboardContent() {
    if (searchTimer_) searchTimer_->invalidate();
}

// Builds the children here and not in the constructor, because sharedAs needs an object already
// owned by a shared pointer. The results layer goes in before the main layer, and both fill the
// same grid area.
void DashboardContent::viewDidCreate() {
    setFlipped(true);
    toolbar_ = DashboardToolbar::create();
    addSubview(toolbar_);
    gridArea_ = PanelContainerView::create();
    addSubview(gridArea_);
    resultsLayer_ = PanelContainerView::create();
    gridArea_->addSubview(resultsLayer_);
    mainLayer_ = PanelContainerView::create();
    gridArea_->addSubview(mainLayer_);
    mainGrid_ = PagedDashboardGrid::create();
    mainGrid_->setCoordinateSpace(sharedAs<ui::View>());
    std::weak_ptr<DashboardContent> weak = sharedAs<DashboardContent>();
    mainGrid_->onViewportChanged = [weak](const MainGridViewport&) {
        if (auto self = weak.lock()) self->combineViewports();
    };
    mainLayer_->addSubview(mainGrid_);
}

// A dock clearance of 10 gives 24, one of 60 gives 68.
double DashboardContent::bottomInset() const { return std::max(inputs_.dockClearance + 8, 24.0); }

// Null means that the main grid shows. Results of an earlier query still count while a new one is
// being searched, so they stay on screen in the meantime. The pointer leads into searchSnapshot_
// and must not be kept beyond its next change.
const DashboardRenderSnapshot* DashboardContent::displayedResults() const {
    if (currentQuery().empty() || isInitialSetup_ || !searchSnapshot_) return nullptr;
    return &*searchSnapshot_;
}

std::shared_ptr<PagedDashboardGrid> DashboardContent::resultsGrid() const { return resultsGrid_; }
std::shared_ptr<DashboardWelcomeHeader> DashboardContent::welcomeHeader() const { return welcomeHeader_; }

// ---- Evaluation ---------------------------------------------------------------------------

void DashboardContent::setInputs(Inputs inputs) {
    // Read before the move below overwrites it; no other member keeps the previous presentation.
    const std::int64_t oldPresentation = inputs_.presentationID;
    inputs_ = std::move(inputs);
    const bool setup = store().isInitialSetup();
    const DashboardSearchRequest request{currentQuery(), store().searchRevision()};
    // The first inputs just record the starting values, so none of the change reactions below runs
    // for them.
    if (!hasAppeared_) {
        hasAppeared_ = true;
        isInitialSetup_ = setup;
        lastRequest_ = request;
        lastArtworkRevision_ = store().dynamicArtworkRevision();
        appeared();
    } else {
        if (setup != isInitialSetup_) {
            isInitialSetup_ = setup;
            setupFlagChanged(setup);
        }
        if (inputs_.presentationID != oldPresentation) presentationChanged();
        // Built again instead of reusing the request above, because setupFlagChanged may have
        // cleared the query in between.
        const DashboardSearchRequest current{currentQuery(), store().searchRevision()};
        if (current != lastRequest_) {
            const DashboardSearchRequest old = lastRequest_;
            // Stored before the reaction runs: that can call out through onSearchStarted, and a
            // nested setInputs would otherwise find the same change once more.
            lastRequest_ = current;
            searchRequestChanged(old, current);
        }
        if (store().dynamicArtworkRevision() != lastArtworkRevision_) {
            lastArtworkRevision_ = store().dynamicArtworkRevision();
            dynamicArtworkChanged();
        }
    }
    updateChildren();
}

// Either direction starts over with an empty query on the first page. Entering the setup makes the
// toolbar transparent at once; leaving it animates the toolbar back.
void DashboardContent::setupFlagChanged(bool isSetup) {
    inputs_.searchQuery.write("");
    inputs_.visiblePage.write(0);
    if (isSetup) {
        initialGridChromeVisible_ = false;
        toolbar_->setAlphaValue(0);
        return;
    }
    initialGridChromeVisible_ = true;
    // The toolbar fades in as the first-launch layout gives way to the grid.
    ui::AnimationContext::runAnimationGroup([&](ui::AnimationContext& context) {
        context.setDuration(chromeFadeInDuration);
        context.setTimingFunction(layers::TimingFunction::easeOut());
        toolbar_->animator().setAlphaValue(1);
    });
}

void DashboardContent::appeared() {
    initialGridChromeVisible_ = !isInitialSetup_;
    toolbar_->setAlphaValue(initialGridChromeVisible_ ? 1 : 0);
    // A query present from the start counts as already shown, so the first updateChildren does not
    // take it for a switch from an empty one.
    wasShowingQuery_ = !currentQuery().empty();
    scheduleSearch(currentQuery(), store().searchRevision());
}

void DashboardContent::disappear() {
    toolbar_->stopObservingNotice();
    if (searchTimer_) searchTimer_->invalidate();
    searchTimer_.reset();
    // A ranking already handed to the executor cannot be called back; the higher generation makes
    // applySearchResults drop what it delivers.
    ++searchGeneration_;
}

// A new presentation keeps neither a drag's snapshot nor the results page of the last one. The
// search is scheduled even for an unchanged query. If setInputs then finds the request changed as
// well, its second scheduling replaces this one.
void DashboardContent::presentationChanged() {
    retainedSearchDragSnapshot_.reset();
    searchVisiblePage_ = 0;
    scheduleSearch(currentQuery(), store().searchRevision());
}

void DashboardContent::searchRequestChanged(const DashboardSearchRequest& old, const DashboardSearchRequest& current) {
    if (old.query != current.query) {
        // Before the next evaluation hands the pager its paused flag: no page of results is
        // rendered for a query that is no longer current.
        if (auto pager = inputs_.searchPagerBridge ? inputs_.searchPagerBridge->pager.lock() : nullptr)
            pager->searchRendering().setPaused(true);
        // Reported when a search begins, not for each keystroke: going from an empty query to "a"
        // reports, going on to "ab" does not.
        if (old.query.empty() && !current.query.empty() && inputs_.onSearchStarted) inputs_.onSearchStarted();
    }
    scheduleSearch(current.query, current.revision);
}

// Rebuilds the results from the application ids already ranked, in their page order, so new
// artwork arrives without another ranking or debounce. The updateChildren at the end of setInputs
// hands the new snapshot to the grid.
void DashboardContent::dynamicArtworkChanged() {
    if (currentQuery().empty() || !searchSnapshot_) return;
    std::vector<ApplicationID> ids;
    for (const auto& page : searchSnapshot_->pages)
        for (const auto& item : page.items)
            if (const auto* application = item.content.applicationValue()) ids.push_back(application->id);
    searchSnapshot_ = store().searchSnapshot(ids);
}

// ---- Search -------------------------------------------------------------------------------

void DashboardContent::scheduleSearch(const std::string& query, std::uint64_t revision) {
    if (searchTimer_) searchTimer_->invalidate();
    searchTimer_.reset();
    // Raised on each call, also for an empty query, so that a ranking still under way for an
    // earlier call no longer matches. Since the timer above is replaced as well, typing "a" and
    // then "ab" within the debounce ranks "ab" alone.
    const std::uint64_t generation = ++searchGeneration_;
    if (query.empty()) {
        // Clearing the query takes effect without the debounce: with no snapshot, displayedResults
        // is null from here on.
        searchSnapshot_.reset();
        searchSnapshotQuery_.clear();
        searchPageCount_ = 1;
        return;
    }
    std::weak_ptr<DashboardContent> weak = sharedAs<DashboardContent>();
    searchTimer_ = ui::Timer::scheduled(searchDebounce, false, [weak, generation, query, revision](ui::Timer&) {
        if (auto self = weak.lock()) self->searchTimerFired(generation, query, revision);
    });
}

void DashboardContent::searchTimerFired(std::uint64_t generation, const std::string& query, std::uint64_t revision) {
    // A tick from a replaced timer stops here, before the next line could let go of the newer
    // timer.
    if (generation != searchGeneration_) return;
    searchTimer_.reset();
    auto candidates = store().searchCandidates();
    auto recents = store().document().recentApplicationIDs;
    std::weak_ptr<DashboardContent> weak = sharedAs<DashboardContent>();
    // The ranking sees only plain values; the store and the view stay on the main thread.
    executor_([weak, query, revision, generation, index = searchIndex_, candidates = std::move(candidates),
               recents = std::move(recents)] {
        // The index is captured beside the weak view and not reached through it, so this work
        // reads no member of the view outside the main thread.
        auto ids = ApplicationSearch::rankedIDs(query, *index->index(revision, candidates), recents);
        foundation::MainQueue::post([weak, query, revision, generation, ids = std::move(ids)] {
            if (auto self = weak.lock()) self->applySearchResults(query, revision, generation, ids);
        });
    });
}

void DashboardContent::applySearchResults(const std::string& query, std::uint64_t revision, std::uint64_t generation,
                                          const std::vector<ApplicationID>& ids) {
    // The generation alone is not enough: the query or the store's revision may have changed while
    // setInputs has yet to notice and schedule a new search.
    if (currentQuery() != query || store().searchRevision() != revision || searchGeneration_ != generation) return;
    DashboardRenderSnapshot result = store().searchSnapshot(ids);
    // A drag out of the results keeps its page.
    if (!retainedSearchDragSnapshot_) searchVisiblePage_ = 0;
    searchPageCount_ = static_cast<std::int64_t>(result.pages.size());
    searchSnapshot_ = std::move(result);
    searchSnapshotQuery_ = query;
    // Using the generation gives each applied search its own selection revision, even when the
    // same query is searched again.
    searchSelectionRevision_ = generation;
    updateChildren();
}

void DashboardContent::searchDragBegan(const DashboardRenderSnapshot& snapshot) {
    // Must come before the callback. Once the query is cleared there are no displayed results, and
    // an update running inside the callback would remove the grid the drag started from if no
    // snapshot were retained.
    retainedSearchDragSnapshot_ = snapshot;
    // The panel clears the query, so the main grid comes back under the drag.
    if (inputs_.onBeginSearchDrag) inputs_.onBeginSearchDrag();
    updateChildren();
}

void DashboardContent::searchDragEnded() {
    // Without this snapshot the update below removes the results grid, unless a query has results
    // to display again.
    retainedSearchDragSnapshot_.reset();
    updateChildren();
}

void DashboardContent::setSearchVisiblePage(std::int64_t page) {
    // A pager writing back the page it was given ends here and sets off no further update.
    if (page == searchVisiblePage_) return;
    searchVisiblePage_ = page;
    updateChildren();
}

// True means the key is taken. A query sends the key to the results pager, an empty one to the
// main pager. The two differ when their pager is gone: with a query the key is still swallowed,
// without one it is passed on.
bool DashboardContent::handleApplicationKeyDown(const ui::Event& event) {
    if (inputs_.isEditing || retainedSearchDragSnapshot_) return false;
    std::shared_ptr<ApplicationPagerView> target;
    if (!currentQuery().empty()) {
        // Swallowed until the results for the current query are shown.
        if (isStale()) return true;
        target = inputs_.searchPagerBridge ? inputs_.searchPagerBridge->pager.lock() : nullptr;
        if (!target) return true;
    } else {
        target = inputs_.paletteDragBridge ? inputs_.paletteDragBridge->pager.lock() : nullptr;
        if (!target) return false;
    }
    return target->applicationSelection().handleKeyDown(event);
}

// ---- Children -----------------------------------------------------------------------------

ApplicationPager DashboardContent::mainPagerValue() const {
    ApplicationPager pager;
    pager.windowToCanvasScale = inputs_.windowToCanvasScale;
    pager.snapshot = inputs_.snapshot;
    pager.isEditing = inputs_.isEditing;
    // Both halves of the binding are passed through, so the pager reads and writes the owner's
    // page; this view keeps no copy of it.
    pager.currentPage = {inputs_.visiblePage.get, inputs_.visiblePage.set};
    pager.pageCount = {inputs_.pageCount.get, inputs_.pageCount.set};
    pager.hiddenBlockID = inputs_.hiddenBlockID;
    pager.onLaunch = inputs_.onLaunch;
    pager.onOpenBlock = inputs_.onOpenBlock;
    pager.onPrepareBlock = inputs_.onPrepareBlock;
    pager.onCancelPreparedBlock = inputs_.onCancelPreparedBlock;
    pager.onMovePlacement = inputs_.onMovePlacement;
    pager.onResizeBlock = inputs_.onResizeBlock;
    pager.onMoveApplication = inputs_.onMoveApplication;
    pager.onDismiss = inputs_.onDismiss;
    pager.paletteDragBridge = inputs_.paletteDragBridge;
    pager.onCreateBlock = inputs_.onCreateBlock;
    // During the setup these two callbacks stay unset in the pager.
    if (!isInitialSetup_) {
        pager.onRemove = inputs_.onRemove;
        pager.onContextAction = inputs_.onContextAction;
    }
    pager.currentSnapshot = inputs_.currentSnapshot;
    pager.searchRenderingPaused = false;
    pager.settingsBlockContent = inputs_.settingsBlockContent;
    return pager;
}

// Uses the same pager as the main grid but shuts out changes to the layout: opening a block does
// nothing, and moves and resizes answer false. The page and the page count live in this view. The
// closures reach it weakly, as the view owns the grid that receives them and a strong reference
// would form a cycle.
ApplicationPager DashboardContent::resultsPagerValue(const DashboardRenderSnapshot& snapshot) const {
    std::weak_ptr<DashboardContent> weak = std::const_pointer_cast<DashboardContent>(std::static_pointer_cast<const DashboardContent>(shared_from_this()));
    ApplicationPager pager;
    pager.windowToCanvasScale = inputs_.windowToCanvasScale;
    pager.snapshot = snapshot;
    pager.isEditing = false;
    pager.currentPage = {[weak] { auto self = weak.lock(); return self ? self->searchVisiblePage_ : 0; },
                         [weak](std::int64_t page) {
                             if (auto self = weak.lock()) self->setSearchVisiblePage(page);
                         }};
    pager.pageCount = {[weak] { auto self = weak.lock(); return self ? self->searchPageCount_ : 1; },
                       [weak](std::int64_t count) {
                           if (auto self = weak.lock()) {
                               self->searchPageCount_ = count;
                               self->updateChildren();
                           }
                       }};
    pager.onLaunch = inputs_.onLaunch;
    pager.onOpenBlock = [](std::shared_ptr<const BlockExpansionSource>) {};
    pager.onMovePlacement = [](const PlacementID&, const PageID&, const GridPoint&, const std::vector<PageID>&) { return false; };
    pager.onResizeBlock = [](const BlockID&, const GridPoint&, const GridSpan&) { return false; };
    pager.onMoveApplication = [](const ApplicationDragPayload&, const ApplicationDropDestination&) { return false; };
    pager.onDismiss = inputs_.onDismiss;
    // handleApplicationKeyDown looks for the results pager in this same bridge, apart from the one
    // the main pager is given.
    pager.paletteDragBridge = inputs_.searchPagerBridge;
    // The snapshot is captured by value, so the drag retains the pages it began on even if
    // searchSnapshot_ is replaced meanwhile.
    pager.onSearchDragBegan = [weak, snapshot] {
        if (auto self = weak.lock()) self->searchDragBegan(snapshot);
    };
    pager.onSearchDragEnded = [weak] {
        if (auto self = weak.lock()) self->searchDragEnded();
    };
    pager.onContextAction = inputs_.onContextAction;
    // Covers two cases: a grid kept just for a drag after the query was cleared, and results that
    // lag behind the query. The update in applySearchResults passes the flag again once new
    // results are in.
    pager.searchRenderingPaused = currentQuery().empty() || isStale();
    pager.applicationSelectionRevision = searchSelectionRevision_;
    return pager;
}

// Brings the children in line with the present state. It can run any number of times, since a
// child is created or removed just when its presence changes. Without a store there is nothing to
// hand on yet.
void DashboardContent::updateChildren() {
    if (!inputs_.dashboardStore) return;
    const std::string query = currentQuery();
    const bool showingQuery = !query.empty();
    const DashboardRenderSnapshot* results = displayedResults();
    const bool stale = isStale();

    DashboardToolbar::Inputs toolbar;
    toolbar.searchQuery = inputs_.searchQuery;
    toolbar.updateNotice = inputs_.updateNotice;
    // No typing while a drag out of the results is held; handleApplicationKeyDown refuses keys
    // during it as well.
    toolbar.acceptsSearchTyping = inputs_.acceptsSearchTyping && !retainedSearchDragSnapshot_;
    std::weak_ptr<DashboardContent> weak = sharedAs<DashboardContent>();
    toolbar.onApplicationKeyDown = [weak](const ui::Event& event) {
        auto self = weak.lock();
        return self && self->handleApplicationKeyDown(event);
    };
    toolbar.searchFontSize = inputs_.searchFontSize;
    toolbar.glassButtonIconSize = inputs_.glassButtonIconSize;
    toolbar.toolbarHeight = inputs_.toolbarHeight;
    toolbar.onSearch = inputs_.onSearch;
    toolbar.isEditing = inputs_.isEditing;
    toolbar.editingError = inputs_.editingError;
    toolbar.onAddBlock = inputs_.onAddBlock;
    toolbar.onOpenSettings = inputs_.onOpenSettings;
    toolbar.onToggleEditing = inputs_.onToggleEditing;
    toolbar.buttonSpacing = 8;
    toolbar_->setHidden(isInitialSetup_);
    toolbar_->setInputs(toolbar);

    // Results grid: in the tree while results or a retained drag exist, outside the setup.
    const DashboardRenderSnapshot* resultsSnapshot =
        results ? results : (retainedSearchDragSnapshot_ ? &*retainedSearchDragSnapshot_ : nullptr);
    // Displayed results win over retained ones. During a drag that cleared the query, the retained
    // snapshot keeps the grid in the tree although its layer's alpha goes to 0.
    const bool resultsPresent = !isInitialSetup_ && resultsSnapshot;
    if (resultsPresent && !resultsGrid_) {
        resultsGrid_ = PagedDashboardGrid::create();
        resultsGrid_->setCoordinateSpace(sharedAs<ui::View>());
        resultsGrid_->onViewportChanged = [weak](const MainGridViewport&) {
            if (auto self = weak.lock()) self->combineViewports();
        };
        // Gives the new grid a size now, before its inputs are set; the next layout sets it again.
        resultsGrid_->setFrame(resultsLayer_->bounds());
        // Placed beneath its siblings, so that a label in the same layer stays in front of the
        // grid.
        resultsLayer_->addSubview(resultsGrid_, ui::WindowOrderingMode::below, nullptr);
    } else if (!resultsPresent && resultsGrid_) {
        resultsGrid_->removeFromSuperview();
        resultsGrid_.reset();
        // A removed grid reports no further viewport, so its share has to be taken out here.
        combineViewports();
    }
    if (resultsGrid_) resultsGrid_->setInputs({resultsPagerValue(*resultsSnapshot), true});

    const bool showsNoResults = resultsPresent && !hasItems(*resultsSnapshot);
    // Readers hear the search's outcome where the keyboard stays (the results pager tells the
    // chosen result).
    if (showsNoResults && !noResultsLabel_) ui::Accessibility::setFocusedObjectNote(L10n::tr("No applications found"));
    else if (!resultsPresent) ui::Accessibility::setFocusedObjectNote({});
    // Must stay after the note above, which tests for the same missing label: with the label
    // created first, readers would not be told.
    if (showsNoResults && !noResultsLabel_) {
        noResultsLabel_ = ui::Label::create(L10n::tr("No applications found"));
        noResultsLabel_->setFont(graphics::Font::system(18, graphics::FontWeight::medium()));
        noResultsLabel_->setTextColor(ui::DynamicColor(graphics::Color::white(0.7)));
        noResultsLabel_->setAlignment(graphics::TextAlignment::center);
        ui::ViewTransition::insert(*resultsLayer_, noResultsLabel_, ui::ViewTransition::scaleAndFade(0.96));
        setNeedsLayout();
    } else if (!showsNoResults && noResultsLabel_) {
        ui::ViewTransition::remove(noResultsLabel_, ui::ViewTransition::scaleAndFade(0.96));
        // Dropped right away, so the next empty result builds a new label and does not reuse the
        // one that is leaving.
        noResultsLabel_.reset();
    }

    // Updated while results cover it too, so the main grid is current when they go away.
    mainGrid_->setInputs({mainPagerValue(), !isInitialSetup_});

    // Which grid shows and takes the mouse; the switch between an empty and a non-empty query
    // fades over 0.22 s.
    const auto apply = [&] {
        fade(*resultsLayer_, results ? 1 : 0);
        fade(*mainLayer_, results ? 0 : 1);
    };
    // Compares queries, not results. Updates without such a switch set the alphas directly, though
    // fade still animates them inside a group that a caller has opened.
    if (showingQuery != wasShowingQuery_) {
        wasShowingQuery_ = showingQuery;
        ui::AnimationContext::runAnimationGroup([&](ui::AnimationContext& context) {
            context.setDuration(queryTransitionDuration);
            context.setTimingFunction(layers::TimingFunction::easeInEaseOut());
            apply();
        });
    } else {
        apply();
    }
    // Stale results remain visible but take neither the mouse nor the reader.
    resultsLayer_->setAllowsHitTesting(results && !stale);
    resultsLayer_->setAccessibilityHidden(!results || stale);
    // Between the first typed letter and the first results the main grid still shows but does not
    // take the mouse, as the query is no longer empty. The setup is exempt from that.
    mainLayer_->setAllowsHitTesting(!results && (isInitialSetup_ || query.empty()));
    mainLayer_->setAccessibilityHidden(results != nullptr);

    // The welcome header lies over the top of the column during the setup.
    if (isInitialSetup_ && !welcomeHeader_) {
        welcomeHeader_ = DashboardWelcomeHeader::create();
        ui::ViewTransition::insert(*this, welcomeHeader_, ui::ViewTransition::fade());
        setNeedsLayout();
    } else if (!isInitialSetup_ && welcomeHeader_) {
        ui::ViewTransition::remove(welcomeHeader_, ui::ViewTransition::fade());
        welcomeHeader_.reset();
    }
    // The size may be the same while insets, the toolbar's height or the set of children differ;
    // without this flag layout would return early.
    needsContentLayout_ = true;
    setNeedsLayout();
}

// Merges the viewports of the grids present into the one value reported outside. Either grid's
// change leads here, so both are read afresh.
void DashboardContent::combineViewports() {
    MainGridViewport combined;
    if (resultsGrid_) combined = combined.combined(resultsGrid_->viewport());
    combined = combined.combined(mainGrid_->viewport());
    // The reader is told each combined value that differs from the last.
    if (combined == combinedViewport_) return;
    // Stored before the callback, so that a nested call with the same value ends at the comparison
    // above.
    combinedViewport_ = combined;
    if (onViewportChanged) onViewportChanged(combined);
}

void DashboardContent::setPresentationScale(double scale) {
    // The negated comparison catches NaN along with zero and negative values. The scale must stay
    // finite and positive because hitTest divides by it.
    if (!(scale > 0) || !std::isfinite(scale)) scale = 1;
    if (scale == presentationScale_) return;
    presentationScale_ = scale;
    // The layer scales about its anchor, the middle of the frame.
    layer()->setTransform(scale == 1 ? graphics::Transform3D::identity() : graphics::Transform3D::scale(scale, scale));
}

std::shared_ptr<ui::View> DashboardContent::hitTest(graphics::Point point) {
    // The frame ignores the layer's transform, so the point is mapped back about the frame's
    // middle: at scale 0.5 with the middle at x 400, a point at 300 becomes 200.
    if (presentationScale_ != 1) {
        const graphics::Rect f = frame();
        point = {f.midX() + (point.x - f.midX()) / presentationScale_, f.midY() + (point.y - f.midY()) / presentationScale_};
    }
    return View::hitTest(point);
}

void DashboardContent::layout() {
    const graphics::Size size = bounds().size;
    // The show scale moves the frame only: nothing inside moves then.
    if (!needsContentLayout_ && size == lastLayoutSize_) return;
    needsContentLayout_ = false;
    lastLayoutSize_ = size;
    const double inset = bottomInset();
    // During the setup the toolbar is hidden and takes no room, so the grid starts right after the
    // inset.
    double top = isInitialSetup_ ? inset : 0;
    if (!isInitialSetup_) {
        // A safe area of 0 puts the toolbar at 48, one of 38 puts it at 56.
        const double toolbarTop = std::max(inputs_.safeAreaTop + 18, 48.0);
        // Leaves 42 on either side, so a width of 1000 gives 916. The height is asked for
        // afterwards because it depends on this width.
        const double width = std::max(0.0, size.width - 84);
        const double height = toolbar_->heightForWidth(width);
        toolbar_->setFrame({42, toolbarTop, width, height});
        top = toolbarTop + height + inset;
    }
    // With the toolbar at 48, 40 high, and an inset of 24, the grid starts at 112; in a view 800
    // high it gets 800 - 24 - 112 = 664. A view too low for that gets height 0, not a negative
    // one.
    const graphics::Rect area{0, top, size.width, std::max(0.0, size.height - inset - top)};
    gridArea_->setFrame(area);
    // The layers lie inside gridArea_, so their frames start at its origin and not at the area's
    // position in this view.
    const graphics::Rect inner{0, 0, area.size.width, area.size.height};
    resultsLayer_->setFrame(inner);
    mainLayer_->setFrame(inner);
    mainGrid_->setFrame(inner);
    if (resultsGrid_) resultsGrid_->setFrame(inner);
    if (noResultsLabel_) {
        const graphics::Size label = noResultsLabel_->intrinsicContentSize();
        noResultsLabel_->setFrame({(inner.size.width - label.width) / 2, (inner.size.height - label.height) / 2,
                                   label.width, label.height});
    }
    if (welcomeHeader_) {
        const graphics::Size header = welcomeHeader_->intrinsicContentSize();
        welcomeHeader_->setFrame({(size.width - header.width) / 2, std::max(inputs_.safeAreaTop + 24, 48.0),
                                  header.width, header.height});
    }
}

}  // namespace vintrel
