/*
 * Builds the panel's layers and keeps them in step with the model, the store and the view's own
 * transient state. Observers ask for a pass through setNeedsUpdate, which merges requests into one
 * posted to the main queue; updateNow then feeds the content, the editing grid and the surfaces
 * from one snapshot, compares the handled values with the last ones and ends in applyProgress.
 * Progress ticks skip the pass and go straight to applyProgress, so a show or hide changes only
 * alphas, scales and pictures. Joining a window runs the first pass at once; leaving it runs
 * disappear, a teardown that happens once.
 */
#include "panel/PanelSessionView.h"

#include "pager/DashboardEditingGrid.h"

#include <cmath>
#include <optional>

#include "blocks/BlockCreationOverlay.h"
#include "panel/PanelFlows.h"
#include "panel/PanelServices.h"
#include "panel/PanelSessionDerived.h"
#include "panel/PanelSurfaceHost.h"
#include "panel/PanelSurfaces.h"
#include "platform/layers/Layer.h"
#include "platform/layers/Transaction.h"
#include "platform/ui/AnimationContext.h"
#include "platform/ui/ViewAnimator.h"
#include "pager/ApplicationPagerView.h"
#include "platform/foundation/Languages.h"
#include "platform/foundation/MainQueue.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/ui/Event.h"
#include "shell/PanelModel.h"
#include "ui-kit/DashboardSystemDialogKit.h"
#include "ui-kit/FeatureDemo.h"
#include "ui-kit/l10n/DashboardLocalization.h"

namespace vintrel {

namespace {
// The bottom of the canvas: a click on empty space (not the shell's long press, not a drag).
class PanelTapCatcher : public ui::View {
public:
    // Starts with an empty frame; layoutCanvas stretches it over the whole canvas.
    explicit PanelTapCatcher(std::function<void()> onTap) : ui::View(graphics::Rect{}), onTap_(std::move(onTap)) {}
    bool acceptsFirstMouse(const ui::Event&) override { return true; }
    void mouseDown(const ui::Event& event) override {
        pressTime_ = event.timestamp();
        pressLocation_ = event.locationInWindow();
    }
    // Nothing is tracked on the way: mouseUp compares just the press and release points, so a
    // pointer that wanders off and comes back in time still counts as a click.
    void mouseDragged(const ui::Event&) override {}
    void mouseUp(const ui::Event& event) override {
        // Both values must be read before pressTime_ is reset below. A release whose press was
        // cancelled, or never arrived here, finds -1 and does nothing.
        const bool press = pressTime_ >= 0;
        const double held = event.timestamp() - pressTime_;
        const auto at = event.locationInWindow();
        pressTime_ = -1;
        // Four units of slack for an unsteady hand: a release 3 across and 2 down from the press
        // is about 3.6 away and counts as a click, one 4 across and 3 down is 5 away and does not.
        const bool still = std::hypot(at.x - pressLocation_.x, at.y - pressLocation_.y) <= 4;
        if (press && still && held < PanelSessionView::longPressDuration && onTap_) onTap_();
    }
    void mouseCancelled(const ui::Event&) override { pressTime_ = -1; }

private:
    std::function<void()> onTap_;
    // Negative while no press is under way.
    double pressTime_ = -1;
    graphics::Point pressLocation_;
};
}  // namespace

std::shared_ptr<PanelSessionView> PanelSessionView::create(std::shared_ptr<PanelModel> model, PanelViewCallbacks callbacks,
                                                           Options options) {
    return make<PanelSessionView>(std::move(model), std::move(callbacks), std::move(options));
}

PanelSessionView::PanelSessionView(std::shared_ptr<PanelModel> model, PanelViewCallbacks callbacks, Options options)
    : ui::View(graphics::Rect{}), model_(std::move(model)), callbacks_(std::move(callbacks)), options_(std::move(options)) {}

PanelSessionView::~PanelSessionView() {
    // The observers hold the view weakly and would do nothing from here on, but they would stay
    // registered with the model, the store and the shared localization, which can outlive the
    // view.
    stopObserving();
    // The content lets go of the model's update notice now: the view base releases the
    // subviews only after the model.
    if (content_) content_->disappear();
}

// The wiring is done here and not in the constructor because sharedAs needs a shared pointer that
// already owns the view, and during construction there is none.
void PanelSessionView::viewDidCreate() {
    setFlipped(true);
    featureDemoTargetObserver(this);
    std::weak_ptr<PanelSessionView> weak = sharedAs<PanelSessionView>();
    // The flows get two ways to bring a state change on screen: a posted pass, or one run on the
    // spot. Both closures hold the view weakly, since the view owns the flows and a strong
    // reference would keep it alive through its own member.
    flows_ = PanelFlows::create(state_, model_, callbacks_,
                                PanelFlows::Environment::standard(
                                    [weak] {
                                        if (auto self = weak.lock()) self->setNeedsUpdate();
                                    },
                                    [weak] {
                                        if (auto self = weak.lock()) self->updateNow();
                                    }));

    // Subviews added later lie above earlier ones, so the order of the calls below is the stacking
    // order. The tap catcher comes first and therefore gets only the clicks that nothing above it
    // takes.
    canvas_ = PanelContainerView::create();
    canvas_->setAccessibilityIdentifier("dashboard-root");
    addSubview(canvas_);
    tapCatcher_ = View::make<PanelTapCatcher>([weak] {
        if (auto self = weak.lock()) self->dismiss();
    });
    canvas_->addSubview(tapCatcher_);
    editingGridLayer_ = PanelContainerView::create();
    // The lattice is drawn only; clicks on it must fall through to the tap catcher.
    editingGridLayer_->setAllowsHitTesting(false);
    editingGridLayer_->setAccessibilityHidden(true);
    canvas_->addSubview(editingGridLayer_);
    editingGrid_ = DashboardEditingGrid::create();
    editingGridLayer_->addSubview(editingGrid_);
    // The content (layer 3) is made by the first pass, for the language then in effect.
    expandedBlockLayer_ = PanelContainerView::create();
    canvas_->addSubview(expandedBlockLayer_);
    pickerDimmerLayer_ = PanelContainerView::create();
    canvas_->addSubview(pickerDimmerLayer_);
    pickerLayer_ = PanelContainerView::create();
    canvas_->addSubview(pickerLayer_);

    // The backdrop fades itself as dialogs come and go; its holder follows the show progress.
    backdropLayer_ = PanelContainerView::create();
    // The backdrop and the dialogs are siblings of the canvas, not children of it: they lie above
    // everything in it and are laid out in window units, untouched by the canvas scale.
    addSubview(backdropLayer_);
    backdrop_ = DashboardSystemBackdrop::create(false, [weak] {
        if (auto self = weak.lock()) self->dismissTopSystemModal();
    });
    backdropLayer_->addSubview(backdrop_);
    dialogLayer_ = PanelContainerView::create();
    addSubview(dialogLayer_);
    // There must be at least as many slots as Holders::dialogs has places, because the loop below
    // indexes dialogSlots_ by that size without a check. A later slot lies above an earlier one.
    for (int i = 0; i < 7; ++i) {
        auto slot = PanelContainerView::create();
        dialogLayer_->addSubview(slot);
        dialogSlots_.push_back(std::move(slot));
    }
    PanelSurfaceHost::Holders holders;
    for (std::size_t i = 0; i < holders.dialogs.size(); ++i) holders.dialogs[i] = dialogSlots_[i];
    holders.expandedBlock = expandedBlockLayer_;
    holders.pickerDimmer = pickerDimmerLayer_;
    holders.picker = pickerLayer_;
    holders.canvas = canvas_;
    surfaces_ = std::make_unique<PanelSurfaceHost>(std::move(holders));
    // Comes after the layers, the flows and the surfaces are made: the progress observer calls
    // applyProgress directly, and that uses the layers without testing them for null.
    observe();
    setNeedsUpdate();
}

// ---- Observation ----------------------------------------------------------------------------

void PanelSessionView::observe() {
    std::weak_ptr<PanelSessionView> weak = sharedAs<PanelSessionView>();
    auto pass = [weak](const auto&) {
        if (auto self = weak.lock()) self->setNeedsUpdate();
    };
    // Only the document, search and artwork revisions mark the snapshot as stale. The other
    // observers use the plain pass, which goes on with the snapshot already held.
    auto snapshotPass = [weak](const auto&) {
        if (auto self = weak.lock()) {
            self->snapshotDirty_ = true;
            self->setNeedsUpdate();
        }
    };
    PanelModel& m = *model_;
    DashboardStore& store = m.dashboardStore();
    // A tick takes no pass: it would rebuild the inputs and surfaces for each step of a motion
    // that changes only how the layers are shown.
    const auto progress = m.progress.observe([weak](const double&) {
        if (auto self = weak.lock()) self->applyProgress();
    });
    const auto moving = m.isPresentationMoving.observe([weak](const bool& isMoving) {
        auto self = weak.lock();
        if (!self) return;
        // The motion's picture is made right after this, before a posted pass would run: run
        // it now, or the picture shows the content as before the show (a query, a page, a mode
        // since reset) and the motion's first frame must make it again.
        if (isMoving && self->passScheduled_) self->updateNow();
        // Both pictures depend on isPresentationMoving, so they are judged again at each change of
        // it, even when no pass was due.
        if (self->content_) self->updateContentPicture(self->model_->progress.value());
        self->updatePickerPicture(self->model_->progress.value());
    });
    const auto safeArea = m.safeAreaTop.observe(pass);
    const auto dock = m.dockClearance.observe(pass);
    const auto wallpaper = m.wallpaper.observe(pass);
    const auto presentation = m.presentationID.observe(pass);
    const auto dismissal = m.dismissalID.observe(pass);
    const auto query = m.searchQuery.observe(pass);
    const auto settings = m.shouldOpenSettings.observe(pass);
    const auto document = store.documentProperty().observe(snapshotPass);
    const auto mode = store.interactionModeProperty().observe(pass);
    const auto search = store.searchRevisionProperty().observe(snapshotPass);
    const auto artwork = store.dynamicArtworkRevisionProperty().observe(snapshotPass);
    const auto history = store.historyRestorationRevisionProperty().observe(pass);
    const auto historyError = store.lastHistoryErrorProperty().observe(pass);
    const auto persistenceError = store.lastPersistenceErrorProperty().observe(pass);
    const auto language = DashboardLocalization::shared().observePreference(pass);
    std::weak_ptr<PanelModel> weakModel = model_;
    // The closure keeps copies of the observer tokens. Each must go back to the very property it
    // came from, so a new observer above needs its matching removal here.
    stopObserving_ = [=] {
        auto model = weakModel.lock();
        if (!model) return;
        model->progress.removeObserver(progress);
        model->isPresentationMoving.removeObserver(moving);
        model->safeAreaTop.removeObserver(safeArea);
        model->dockClearance.removeObserver(dock);
        model->wallpaper.removeObserver(wallpaper);
        model->presentationID.removeObserver(presentation);
        model->dismissalID.removeObserver(dismissal);
        model->searchQuery.removeObserver(query);
        model->shouldOpenSettings.removeObserver(settings);
        DashboardStore& s = model->dashboardStore();
        s.documentProperty().removeObserver(document);
        s.interactionModeProperty().removeObserver(mode);
        s.searchRevisionProperty().removeObserver(search);
        s.dynamicArtworkRevisionProperty().removeObserver(artwork);
        s.historyRestorationRevisionProperty().removeObserver(history);
        s.lastHistoryErrorProperty().removeObserver(historyError);
        s.lastPersistenceErrorProperty().removeObserver(persistenceError);
        DashboardLocalization::shared().removePreferenceObserver(language);
    };
}

void PanelSessionView::stopObserving() {
    // The member is emptied before the call, so a second call finds nothing to run and no token is
    // removed twice.
    if (auto stop = std::exchange(stopObserving_, {})) stop();
}

// ---- Derived values -------------------------------------------------------------------------

bool PanelSessionView::blocksEditingGesture() const { return PanelSessionDerived::blocksEditingGesture(state_); }
double PanelSessionView::chromeDimmingTarget() const { return PanelSessionDerived::chromeDimmingTarget(state_); }
bool PanelSessionView::hasPresentedSystemModal() const { return PanelSessionDerived::hasPresentedSystemModal(state_); }

double PanelSessionView::galleryApplicationTitleFontSize() const {
    return PanelSessionDerived::galleryApplicationTitleFontSize(model_->dashboardStore().document().settings,
                                                                state_.mainGridViewportSize);
}

// Window units per canvas unit, taken from the view's height alone. Lengths from the window are
// divided by it to enter the canvas.
double PanelSessionView::layoutScale() const { return PanelSessionDerived::layoutScale(bounds().size.height); }

std::string PanelSessionView::effectiveLanguage() const {
    // Resolved afresh on each pass; updateNow compares the answer with contentLanguage_ to decide
    // whether the content must be made again.
    return DashboardLocalization::resolve(DashboardLocalization::shared().preference(),
                                          foundation::Languages::preferredLanguages());
}

// ---- The pass -------------------------------------------------------------------------------

void PanelSessionView::setNeedsUpdate() {
    // However many requests arrive before the pass runs, one posted block serves them all.
    if (passScheduled_) return;
    passScheduled_ = true;
    std::weak_ptr<PanelSessionView> weak = std::static_pointer_cast<PanelSessionView>(shared_from_this());
    foundation::MainQueue::post([weak] {
        // The flag is tested again because updateNow may have been called directly in the
        // meantime. It lowers the flag, and the block posted earlier then has nothing left to do.
        if (auto self = weak.lock(); self && self->passScheduled_) self->updateNow();
    });
}

void PanelSessionView::updateNow() {
    // Lowered before the work starts, so that a change made during the pass, by a handler for
    // example, posts another pass instead of being swallowed.
    passScheduled_ = false;
    ++passCount_;
    DashboardStore& store = model_->dashboardStore();
    // The flag stays up until a pass, so several store changes in a row cost one new snapshot.
    if (snapshotDirty_) {
        snapshot_ = store.sharedRenderSnapshot();
        snapshotDirty_ = false;
    }
    // The content is keyed by the language: another language makes a fresh one, whose search
    // state starts anew (the search text lives in the model and survives).
    const std::string language = effectiveLanguage();
    if (!content_ || language != contentLanguage_) {
        std::shared_ptr<DashboardContent> old = content_;
        content_ = DashboardContent::create(options_.searchExecutor);
        std::weak_ptr<PanelSessionView> weak = sharedAs<PanelSessionView>();
        content_->onViewportChanged = [weak](const MainGridViewport& viewport) {
            if (auto self = weak.lock()) self->viewportReported(viewport);
        };
        // Placed directly above the editing grid's layer: the layers for the expanded block and
        // the picker already exist by now, and a plain addSubview would put the content over them.
        canvas_->addSubview(content_, ui::WindowOrderingMode::above, editingGridLayer_);
        if (old) {
            old->disappear();
            old->removeFromSuperview();
        }
        contentLanguage_ = language;
        // The fresh content has no frame yet. This sizes it and, through applyProgress, gives it
        // the current alpha and scale before its inputs arrive.
        layoutCanvas();
    }
    content_->setInputs(contentInputs());

    const bool editing = store.interactionMode() == DashboardInteractionMode::editing;
    updateEditingGrid(editing);

    backdrop_->setPresented(hasPresentedSystemModal());
    updateSurfaces(editing);
    runHandlers(false);
    // Comes last because a handler may just have cleared expandedBlockID, and the alphas and hit
    // testing are read from that state.
    applyProgress();
}

// The lattice shows where the main grid's cells are, so it waits for the grid to report where
// it lies, and it has nothing to show during the first-launch setup.
void PanelSessionView::updateEditingGrid(bool editing) {
    const DashboardStore& store = model_->dashboardStore();
    const bool shows = editing && !store.isInitialSetup() && !state_.mainGridViewportFrame.isEmpty();
    editingGridLayer_->setHidden(!shows);
    // Nothing is pushed to the grid while it is hidden; the next pass that shows it writes all
    // four values anew.
    if (!shows) return;
    const DashboardSettings& settings = store.document().settings;
    editingGrid_->setGridSize(snapshot_->gridSize);
    editingGrid_->setViewportFrame(state_.mainGridViewportFrame);
    editingGrid_->setTopInset(settings.pageGridTopInset);
    editingGrid_->setBottomInset(settings.pageGridBottomInset);
}

DashboardContent::Inputs PanelSessionView::contentInputs() {
    std::weak_ptr<PanelSessionView> weak = sharedAs<PanelSessionView>();
    // Wraps a body so that it runs with the view only while the view is alive; the content is held
    // by the view, so a strong capture would make a cycle. The wrapper returns nothing, which is
    // why callbacks that must answer a value are written out by hand below.
    auto withSelf = [weak](auto body) {
        return [weak, body](auto&&... args) {
            if (auto self = weak.lock()) body(*self, args...);
        };
    };
    DashboardStore& store = model_->dashboardStore();
    const DashboardSettings& settings = store.document().settings;
    const double s = layoutScale();

    DashboardContent::Inputs in;
    in.snapshot = snapshot_;
    in.dashboardStore = model_->sharedDashboardStore();
    in.updateNotice = &model_->updateNotice();
    in.presentationID = model_->presentationID.value();
    std::weak_ptr<PanelModel> weakModel = model_;
    // Bound to the model and not to the view: a set notifies the model's observers, which brings
    // the pass, and once the model is gone the text reads as empty.
    in.searchQuery = {[weakModel] {
                          auto m = weakModel.lock();
                          return m ? m->searchQuery.value() : std::string();
                      },
                      [weakModel](const std::string& text) {
                          if (auto m = weakModel.lock()) m->searchQuery.set(text);
                      }};
    // Searching and editing exclude each other: a search that starts ends the editing here, and
    // toggleEditing empties the query from its side.
    in.onSearchStarted = withSelf([](PanelSessionView& self) { self.finishEditing(); });
    in.acceptsSearchTyping = !blocksEditingGesture();
    in.isEditing = store.interactionMode() == DashboardInteractionMode::editing;
    in.editingError = state_.editingError;
    in.searchFontSize = settings.searchFontSize;
    in.glassButtonIconSize = settings.glassButtonIconSize;
    in.toolbarHeight = settings.toolbarHeight;
    // The model gives these two in window units while the content is laid out in canvas units. At
    // a scale of 0.5, a safe area of 30 becomes 60.
    in.safeAreaTop = model_->safeAreaTop.value() / s;
    in.dockClearance = model_->dockClearance.value() / s;
    // A getter and setter pair over the view's state, so the page number survives when a change of
    // language replaces the content. Without the view the answer is the first page, 0, just as the
    // page count below falls back to 1.
    in.visiblePage = {[weak] {
                          auto self = weak.lock();
                          return self ? self->state_.visiblePage : 0;
                      },
                      withSelf([](PanelSessionView& self, std::int64_t page) { self.mutableState().visiblePage = page; })};
    in.pageCount = {[weak] {
                        auto self = weak.lock();
                        return self ? self->state_.pageCount : 1;
                    },
                    withSelf([](PanelSessionView& self, std::int64_t count) { self.mutableState().pageCount = count; })};
    // The page leaves out the block that is open in the overlay, so that it is not seen twice.
    // Once showsCompactBlock is set, the page draws it again although expandedBlockID still holds
    // a value.
    in.hiddenBlockID = state_.showsCompactBlock ? std::nullopt : state_.expandedBlockID;
    in.onLaunch = callbacks_.onLaunch;
    in.onSearch = callbacks_.onSearch;
    // Emptying the query also makes visiblePager answer the main pager again instead of the search
    // pager.
    in.onBeginSearchDrag = withSelf([](PanelSessionView& self) {
        self.mutableState().editingError.reset();
        if (!self.model_->searchQuery.value().empty()) self.model_->searchQuery.set("");
    });
    // Without an overlay to open into, a click must leave the block on its page.
    if (PanelServices::shared().makeExpandedBlockOverlay) {
        in.onOpenBlock = withSelf([](PanelSessionView& self, std::shared_ptr<const BlockExpansionSource> source) {
            if (source) self.presentExpandedBlock(source->blockID(), source);
        });
        // A prepared source is kept only while no block is open; one that arrives later is ignored
        // and leaves the open block's state alone.
        in.onPrepareBlock = withSelf([](PanelSessionView& self, std::shared_ptr<const BlockExpansionSource> source) {
            if (!self.state_.expandedBlockID) self.mutableState().preparedBlockSource = std::move(source);
        });
        in.onCancelPreparedBlock = withSelf([](PanelSessionView& self) { self.mutableState().preparedBlockSource.reset(); });
    }
    in.onAddBlock = withSelf([](PanelSessionView& self) { self.presentBlockPicker(); });
    in.onOpenSettings = withSelf([](PanelSessionView& self) { self.flows_->openSettings(); });
    in.onToggleEditing = withSelf([](PanelSessionView& self) { self.toggleEditing(); });
    // The proposals answer whether the store took the change. A view that is gone answers false,
    // the same as a refusal.
    in.onMovePlacement = [weak](const PlacementID& p, const PageID& page, const GridPoint& o, const std::vector<PageID>& added) {
        auto self = weak.lock();
        return self && self->movePlacement(p, page, o, added);
    };
    in.onResizeBlock = [weak](const BlockID& id, const GridPoint& origin, const GridSpan& span) {
        auto self = weak.lock();
        return self && self->resizeBlock(id, origin, span);
    };
    in.onMoveApplication = [weak](const ApplicationDragPayload& payload, const ApplicationDropDestination& destination) {
        auto self = weak.lock();
        return self && self->moveApplication(payload, destination);
    };
    in.paletteDragBridge = state_.paletteDragBridge;
    in.searchPagerBridge = state_.searchPagerBridge;
    // Asks the store directly: after a change there, snapshot_ keeps the old picture until the
    // next pass, and a caller that has just made the change needs the new one.
    in.currentSnapshot = [weak] {
        auto self = weak.lock();
        return self ? self->currentSnapshot() : DashboardRenderSnapshot{};
    };
    in.onRemove = [weak](const DashboardRemovalTarget& target) {
        auto self = weak.lock();
        return self && self->removeDashboardItem(target);
    };
    in.onContextAction = withSelf([](PanelSessionView& self, const DashboardContextAction& action) {
        self.flows_->handleContextAction(action);
    });
    in.onCreateBlock = [weak](const BlockRecord& block, const PlacementID& placement, const GridSpan& span,
                              const PageID& page, const GridPoint& origin, const std::vector<PageID>& added) {
        auto self = weak.lock();
        return self && self->flows_->placeDroppedBlock(block, placement, span, page, origin, added);
    };
    // The factory is copied into the closure, while the view's callbacks are read at the time of
    // the call. With no factory the input stays unset.
    if (const auto& factory = PanelServices::shared().makeSettingsBlockContent) {
        in.settingsBlockContent = [weak, factory](const BlockID& block) -> std::shared_ptr<DashboardSettingsBlockContent> {
            auto self = weak.lock();
            if (!self) return nullptr;
            return factory(PanelSurfaces::settingsBlockInputs(*self->flows_, block, self->callbacks_.onDismiss,
                                                              self->callbacks_.onGestureStepShown,
                                                              self->callbacks_.openURL));
        };
    }
    in.onDismiss = withSelf([](PanelSessionView& self) { self.dismiss(); });
    in.windowToCanvasScale = s;
    return in;
}

void PanelSessionView::updateSurfaces(bool editing) {
    const DashboardSettings& settings = model_->dashboardStore().document().settings;
    std::weak_ptr<PanelSessionView> weak = sharedAs<PanelSessionView>();
    // One value gathers what the surfaces need from this pass, so that they all work from the same
    // settings, snapshot and scale. The closures are weak for the same reason as in contentInputs.
    PanelSurfaceHost::Pass pass;
    pass.settings = settings;
    pass.gridSize = snapshot_->gridSize;
    pass.backdrops = PanelSurfaces::backdrops(settings, model_->wallpaper.value());
    pass.mainGrid = PanelSessionDerived::mainGridGeometry(settings, state_.mainGridViewportSize);
    pass.isEditing = editing;
    pass.hasPresentedSystemModal = hasPresentedSystemModal();
    pass.galleryApplicationTitleFontSize = galleryApplicationTitleFontSize();
    // Not divided by the layout scale, because the dialogs lie outside the canvas.
    pass.dialogAreaHeight = bounds().size.height;
    pass.editing.onMoveApplication = [weak](const ApplicationDragPayload& payload, const ApplicationDropDestination& destination) {
        auto self = weak.lock();
        return self && self->moveApplication(payload, destination);
    };
    pass.editing.onRemove = [weak](const DashboardRemovalTarget& target) {
        auto self = weak.lock();
        return self && self->removeDashboardItem(target);
    };
    pass.editing.finishEditing = [weak] {
        if (auto self = weak.lock()) self->finishEditing();
    };
    pass.onLaunch = callbacks_.onLaunch;
    pass.onRevealInFinder = callbacks_.onRevealInFinder;
    pass.openURL = callbacks_.openURL;
    pass.onExpandedBlockCoverChanged = [weak](bool coversPage) {
        auto self = weak.lock();
        if (!self) return;
        // Kept apart from picturesCoveredPage_, which follows one turn of the main queue later
        // when covering. If the page is uncovered before the posted block runs, the block sees
        // false here and leaves the content live. Uncovering takes effect at once.
        self->isPageCovered_ = coversPage;
        if (!coversPage) {
            self->setPicturesCoveredPage(false);
            return;
        }
        // The page hides the opening block in the pass the opening asked for: pictured before
        // that, the page would be drawn again at the flight's second frame.
        foundation::MainQueue::post([weak] {
            if (auto self = weak.lock(); self && self->isPageCovered_) self->setPicturesCoveredPage(true);
        });
    };
    surfaces_->update(*flows_, pass);
}

void PanelSessionView::viewportReported(const MainGridViewport& viewport) {
    // Every value the grids report is kept, a lone unusable one included.
    if (state_.mainGridViewportSize == viewport.size && state_.mainGridViewportFrame == viewport.frame) return;
    auto& s = mutableState();
    // The size feeds the main grid's geometry and the gallery's title font, the frame places the
    // editing lattice. Until a frame that is not empty has been reported, the lattice stays
    // hidden.
    s.mainGridViewportSize = viewport.size;
    s.mainGridViewportFrame = viewport.frame;
}

// ---- Handlers -------------------------------------------------------------------------------

PanelSessionView::HandledValues PanelSessionView::currentHandledValues() const {
    const DashboardStore& store = model_->dashboardStore();
    // Copies of what runHandlers compares from one pass to the next; a new handler needs its value
    // here, or it can never see a change.
    HandledValues v;
    v.blocksEditingGesture = blocksEditingGesture();
    v.isEditing = store.interactionMode() == DashboardInteractionMode::editing;
    v.chromeDimming = chromeDimmingTarget();
    v.dismissalID = model_->dismissalID.value();
    v.presentationID = model_->presentationID.value();
    v.historyRestorationRevision = store.historyRestorationRevision();
    v.lastHistoryError = store.lastHistoryError();
    v.lastPersistenceError = store.lastPersistenceError();
    v.shouldOpenSettings = model_->shouldOpenSettings.value();
    v.presentsKeyTakingSurface = PanelSessionDerived::presentsKeyTakingSurface(state_);
    return v;
}

void PanelSessionView::runHandlers(bool initial) {
    const HandledValues now = currentHandledValues();
    const HandledValues before = handled_;
    // Stored before any handler runs, so that a pass started from inside a handler compares with
    // the new values and does not fire the same handler twice. What a handler changes itself is
    // noticed by the next pass.
    handled_ = now;
    if (initial || now.blocksEditingGesture != before.blocksEditingGesture)
        model_->isEditingGestureBlocked.set(now.blocksEditingGesture);
    if (initial || now.presentsKeyTakingSurface != before.presentsKeyTakingSurface)
        model_->isPresentingDialog.set(now.presentsKeyTakingSurface);
    if ((initial || now.isEditing != before.isEditing) && callbacks_.onEditingChanged)
        callbacks_.onEditingChanged(now.isEditing);
    // Outside any animation: the shell animates the chrome itself.
    if ((initial || now.chromeDimming != before.chromeDimming) && callbacks_.onChromeDimmingChanged)
        callbacks_.onChromeDimmingChanged(now.chromeDimming);
    // The first values are no change of dismissal, presentation or history, so those handlers are
    // skipped. Only a request for the settings that is still standing must be served.
    if (initial) {
        if (now.shouldOpenSettings) settingsRequestStep();
        return;
    }
    if (now.dismissalID != before.dismissalID) resetTransientPresentation();
    // A new presentation starts on the first page with nothing left open, whatever the last one
    // showed.
    if (now.presentationID != before.presentationID) {
        mutableState().visiblePage = 0;
        resetTransientPresentation();
    }
    if (now.historyRestorationRevision != before.historyRestorationRevision) repairAfterHistoryRestoration();
    // Only a change to a message is routed. When the store clears its error, the message on show
    // stays, because the view keeps its own copy.
    if (now.lastHistoryError != before.lastHistoryError && now.lastHistoryError) routeError(*now.lastHistoryError);
    // A failed save is no quieter than a failed undo: its message takes the same way.
    if (now.lastPersistenceError != before.lastPersistenceError && now.lastPersistenceError)
        routeError(*now.lastPersistenceError);
    if (now.shouldOpenSettings != before.shouldOpenSettings && now.shouldOpenSettings) settingsRequestStep();
}

// While the settings are open the message goes to their own error, otherwise to the editing error,
// which the content receives with its inputs.
void PanelSessionView::routeError(const std::string& message) {
    if (state_.isShowingSettings) mutableState().settingsError = message;
    else mutableState().editingError = message;
}

void PanelSessionView::settingsRequestStep() {
    // Consumes the request first. The next pass sees true turn to false, which the handler
    // ignores, and a later request is again a change to true.
    model_->shouldOpenSettings.set(false);
    auto& s = mutableState();
    s.expandedBlockID.reset();
    s.settingsBlockID.reset();
    s.isAddingBlock = false;
    s.settingsError.reset();
    // With the settings already open, the steps above have only closed what else was open and
    // cleared the old error.
    if (!state_.isShowingSettings) presentSettings();
}

// Joining counts once. A move from one window to another does nothing here, and a view that has
// left its window is not revived by joining again.
void PanelSessionView::viewDidMoveToWindow() {
    if (window() && !hasJoinedWindow_) {
        // The first showing: the pass, then the handlers marked initial with the first values.
        hasJoinedWindow_ = true;
        updateNow();
        // The pass above has already stored the current values, so comparing would find no
        // difference. The initial run sends the gesture block, the dialog flag, the editing mode
        // and the dimming regardless, so that the model and the shell start from this view's
        // values.
        runHandlers(true);
        return;
    }
    if (!window() && hasJoinedWindow_) disappear();
}

void PanelSessionView::disappear() {
    if (hasDisappeared_) return;
    hasDisappeared_ = true;
    DashboardStore& store = model_->dashboardStore();
    store.endSettingsSession();
    // The handler goes first, so a cancelled palette drag does not bring the picker back.
    state_.paletteDragBridge->onCancelled = nullptr;
    if (auto pager = panelPager(*state_.paletteDragBridge)) pager->cancelPaletteBlockDrag();
    // The model can outlive the view, and no handler will run again to lower these flags: left up,
    // they would go on reporting a blocked gesture and an open dialog. The dimming is taken back
    // to 0 below for the same reason.
    model_->isEditingGestureBlocked.set(false);
    model_->isPresentingDialog.set(false);
    store.cancelSettingsPreview();
    if (callbacks_.onChromeDimmingChanged) callbacks_.onChromeDimmingChanged(0);
    // The destructor calls this a second time, so the content's disappear must bear being
    // repeated.
    if (content_) content_->disappear();
}

// ---- Progress and layout --------------------------------------------------------------------

namespace {
// Inside an animation group (a surface presenting) the change animates; a progress tick sets it.
void setAlpha(ui::View& view, double alpha) {
    // An unchanged alpha returns early, so a pass that runs inside an animation group starts no
    // animation for it.
    if (view.alphaValue() == alpha) return;
    if (ui::AnimationContext::isInGroup() && ui::AnimationContext::current().animates()) view.animator().setAlphaValue(alpha);
    else view.setAlphaValue(alpha);
}
}  // namespace

void PanelSessionView::applyProgress() {
    // Runs on every tick and at the end of each pass and canvas layout. It must therefore stay
    // cheap and give the same result when repeated with the same state.
    const double progress = model_->progress.value();
    if (content_) {
        // The content scales about the canvas's middle as drawn and as hit; its frame and
        // layout stay, so a tick lays nothing out.
        content_->setAlphaValue(progress);
        content_->setPresentationScale(PanelSessionDerived::contentScale(progress));
        updateContentPicture(progress);
    }
    editingGridLayer_->setAlphaValue(progress);
    // The layer follows the launcher's progress only while a block is open. Closing the block
    // inside an animation group fades it from there to 0.
    setAlpha(*expandedBlockLayer_, state_.expandedBlockID ? progress : 0);
    const bool picker = state_.isBlockCreationPresented;
    setAlpha(*pickerDimmerLayer_, picker ? progress : 0);
    pickerDimmerLayer_->setAllowsHitTesting(picker);
    // The picker's layer keeps taking events through a palette drag even when the picker is no
    // longer presented. The dimmer stops taking them as soon as the picker goes.
    pickerLayer_->setAllowsHitTesting(picker || state_.isPaletteDragActive);
    {
        const double pickerAlpha = picker ? progress : 0;
        auto& pickerLayer = *pickerLayer_->layer();
        // The picker grows from 96 % as it presents, about its centre.
        const auto scale = graphics::Transform3D::scale(picker ? 1 : 0.96, picker ? 1 : 0.96);
        const bool animates = ui::AnimationContext::isInGroup() && ui::AnimationContext::current().animates();
        // Its fade runs in a transaction of its own, whose end says when the picker is at rest.
        std::optional<layers::ScopedTransaction> motion;
        // Only a real change opens a transaction; a repeated call with the same alpha and scale
        // must not count as a new motion. The optional lives to the end of this block, so the fade
        // and the scaling below both fall inside it.
        if (animates && (pickerLayer_->alphaValue() != pickerAlpha || pickerLayer.transform() != scale)) {
            motion.emplace();
            // The number tells a finished motion from one that was overtaken. If the picker opens
            // as motion 1 and closes halfway as motion 2, the end of 1 finds 2 here and returns,
            // and pickerMoving_ stays true until 2 ends.
            const std::uint64_t id = ++pickerMotion_;
            pickerMoving_ = true;
            std::weak_ptr<PanelSessionView> weak = sharedAs<PanelSessionView>();
            motion->setCompletionBlock([weak, id] {
                auto self = weak.lock();
                if (!self || self->pickerMotion_ != id) return;
                self->pickerMoving_ = false;
                if (self->model_) self->updatePickerPicture(self->model_->progress.value());
            });
        }
        setAlpha(*pickerLayer_, pickerAlpha);
        if (pickerLayer.transform() != scale) {
            if (animates) ui::ViewAnimator::animateLayerChange(pickerLayer, "transform", [&] { pickerLayer.setTransform(scale); });
            else pickerLayer.setTransform(scale);
        }
    }
    // Called after pickerMoving_ has been raised, so the picker is told of the motion in the same
    // call that starts it.
    updatePickerPicture(progress);
    backdropLayer_->setAlphaValue(progress);
    dialogLayer_->setAlphaValue(progress);
}

// While the launcher shows, hides or waits hidden, its content is drawn as one picture of it
// at rest (its glass over the backdrop at rest), which a tick only scales and fades; the
// controller has the window make that picture with everything laid out as at rest before a
// motion starts. A block opened, or flying between its page and its panel, lies over the same
// picture, since the page beneath it holds still. A change inside makes the picture again;
// at rest and uncovered the content is live.
void PanelSessionView::updateContentPicture(double progress) {
    auto& layer = *content_->layer();
    const bool pictured = progress < 1 || model_->isPresentationMoving.value() || picturesCoveredPage_;
    // Pixels per canvas unit on the screen. With a backing scale of 2 and a layout scale of 0.5
    // the picture needs 1 pixel per unit; more would be wasted and less would look blurred.
    const double scale = backingScaleFactor() * layoutScale();
    // Ticks arrive here constantly, so the layer is touched only when the wanted state differs.
    // The scale counts only while the content is pictured; live content may keep an old one.
    if (pictured == layer.shouldRasterize() && (!pictured || layer.rasterizationScale() == scale)) return;
    layers::ScopedTransaction transaction(true);
    if (pictured) layer.setRasterizationScale(scale);
    layer.setShouldRasterize(pictured);
}

void PanelSessionView::setPicturesCoveredPage(bool pictures) {
    if (picturesCoveredPage_ == pictures) return;
    picturesCoveredPage_ = pictures;
    // Uncovering does not by itself make the content live: while progress is below 1 or a motion
    // runs, it stays a picture.
    if (content_) updateContentPicture(model_->progress.value());
}

// The picker is drawn as one picture while it fades in or out on its own or with the launcher,
// so that a step of the fade blurs nothing again.
void PanelSessionView::updatePickerPicture(double progress) {
    const bool presenting = pickerMoving_ || progress < 1 || model_->isPresentationMoving.value();
    // The layer holds its children as plain views, so the picker is found by its type and others
    // are passed over. updateNow updates the surfaces before it calls applyProgress, so a picker
    // added in a pass learns its state in that same pass.
    for (const auto& view : pickerLayer_->subviews())
        if (auto picker = std::dynamic_pointer_cast<BlockCreationOverlay>(view)) picker->setPresenting(presenting);
}

void PanelSessionView::layoutCanvas() {
    const graphics::Size window = bounds().size;
    const double s = layoutScale();
    // The canvas fills the window but counts in its own units. A window of 1000 by 600 at a scale
    // of 0.5 gives a canvas of 2000 by 1200, and the difference between frame and bounds does the
    // scaling for everything inside.
    const graphics::Size canvas{window.width / s, window.height / s};
    canvas_->setFrame({0, 0, window.width, window.height});
    canvas_->setBounds({0, 0, canvas.width, canvas.height});
    const graphics::Rect all{0, 0, canvas.width, canvas.height};
    if (content_) {
        content_->setFrame(all);
        content_->setBounds(all);
    }
    tapCatcher_->setFrame(all);
    editingGridLayer_->setFrame(all);
    expandedBlockLayer_->setFrame(all);
    pickerDimmerLayer_->setFrame(all);
    pickerLayer_->setFrame(all);
    // The surfaces inside these layers cover the whole canvas too, so their frames are set along
    // with their holders'.
    for (const auto& layer : {editingGridLayer_, expandedBlockLayer_, pickerDimmerLayer_, pickerLayer_})
        for (const auto& child : layer->subviews()) child->setFrame(all);
    // A new height changes the scale at which the content's picture is made, and content just
    // created has no alpha or scale yet; both are settled here.
    applyProgress();
}

void PanelSessionView::layout() {
    // Read back from the canvas before layoutCanvas overwrites it: a frame height of 600 over a
    // bounds height of 1200 was a scale of 0.5. Before the first layout the bounds are empty and
    // the 0 differs from a real scale, so a pass is asked for.
    const double oldScale = canvas_->bounds().size.height > 0 ? canvas_->frame().size.height / canvas_->bounds().size.height : 0;
    layoutCanvas();
    // Window units again, for the layers that lie outside the canvas.
    const graphics::Rect all{{0, 0}, bounds().size};
    backdropLayer_->setFrame(all);
    backdrop_->setFrame(all);
    dialogLayer_->setFrame(all);
    for (const auto& slot : dialogSlots_) {
        slot->setFrame(all);
        for (const auto& child : slot->subviews()) child->setFrame(all);
    }
    // The pagers take the canvas scale from their values: a new scale needs a pass.
    if (oldScale != layoutScale()) setNeedsUpdate();
}

}  // namespace vintrel
