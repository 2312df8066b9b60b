/*
 * Provides the steps by which the panel's surfaces open and close, and carries out the context
 * menu's actions with them. Opening records what is wanted, waits for a later main-queue turn,
 * checks that it is still wanted and raises the surface's flag in a transition. Closing lowers the
 * flag first and clears the recorded request when the transition has finished. Document changes go
 * through the store, while animation, clock and event access come through hooks that may be
 * absent. Deferred work holds the object weakly and does nothing once it is gone.
 */
#include "panel/PanelFlows.h"

#include "panel/PanelBlockDeletion.h"

#include "platform/foundation/Clock.h"
#include "platform/foundation/MainQueue.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/ui/AnimationContext.h"
#include "platform/ui/Event.h"
#include "shell/PanelModel.h"
#include "store/DashboardStore.h"
#include "store/LocalizedErrorDescription.h"
#include "ui-kit/DashboardSystemWindowAppearance.h"

namespace vintrel {

// Connects the hooks to the real platform. The two update functions come from the caller, because
// only the hosting view knows how to redraw.
PanelFlows::Environment PanelFlows::Environment::standard(std::function<void()> setNeedsUpdate,
                                                          std::function<void()> updateNow) {
    Environment environment;
    environment.setNeedsUpdate = std::move(setNeedsUpdate);
    environment.updateNow = std::move(updateNow);
    environment.modalTransition = [](const std::function<void()>& changes, std::function<void()> completion) {
        DashboardSystemWindowAppearance::animate(changes, std::move(completion));
    };
    environment.openingSpring = [](double speed, const std::function<void()>& changes) {
        // The changes are made inside the animation group so that they take on its spring. The
        // closure captures by reference, so the group must run it before returning.
        ui::AnimationContext::runAnimationGroup([&](ui::AnimationContext& context) {
            context.setSpring(ui::SpringTiming{openingSpringResponse, openingSpringDamping, speed});
            changes();
        });
    };
    environment.pagerOf = [](const BlockPaletteDragBridge& bridge) { return panelPager(bridge); };
    environment.uptime = [] { return foundation::Clock::shared()->uptime(); };
    environment.doubleClickInterval = [] { return ui::Event::doubleClickInterval(); };
    environment.modifierFlags = [] { return ui::Event::currentModifierFlags(); };
    environment.inputTime = [] { return ui::Event::currentInputTime(); };
    return environment;
}

std::shared_ptr<PanelFlows> PanelFlows::create(PanelSessionState& state, std::shared_ptr<PanelModel> model,
                                               PanelViewCallbacks callbacks, Environment environment,
                                               const PanelServices& services) {
    // The object must be owned by a shared pointer from the start: the deferred steps use
    // weak_from_this, which yields an empty pointer otherwise, and they would silently do nothing.
    return std::shared_ptr<PanelFlows>(
        new PanelFlows(state, std::move(model), std::move(callbacks), std::move(environment), services));
}

PanelFlows::PanelFlows(PanelSessionState& state, std::shared_ptr<PanelModel> model, PanelViewCallbacks callbacks,
                       Environment environment, const PanelServices& services)
    : state_(state), model_(std::move(model)), callbacks_(std::move(callbacks)), environment_(std::move(environment)),
      services_(services) {}

DashboardStore& PanelFlows::store() const { return model_->dashboardStore(); }

bool PanelFlows::slowsBlockAnimations() {
    // A preference that was never set counts as off.
    return foundation::UserDefaults::standard()->boolean("SlowBlockAnimations").value_or(false);
}

std::shared_ptr<PanelPager> PanelFlows::mainPager() const {
    // The result is null without a pager hook, so callers test it before use.
    return environment_.pagerOf ? environment_.pagerOf(*state_.paletteDragBridge) : nullptr;
}

std::shared_ptr<PanelPager> PanelFlows::visiblePager() const {
    // Any search text switches to the search results' pager. Work that must land on the ordinary
    // pages uses mainPager instead.
    if (!model_->searchQuery.value().empty())
        return environment_.pagerOf ? environment_.pagerOf(*state_.searchPagerBridge) : nullptr;
    return mainPager();
}

void PanelFlows::changed() const {
    // This only asks for an update. Steps that must appear in the same frame also call updateNow.
    if (environment_.setNeedsUpdate) environment_.setNeedsUpdate();
}

// State can change before the step runs, so a step has to check again whatever it depends on.
void PanelFlows::nextTurn(std::function<void(PanelFlows&)> step) {
    std::weak_ptr<PanelFlows> weak = weak_from_this();
    foundation::MainQueue::post([weak, step = std::move(step)] {
        if (auto self = weak.lock()) step(*self);
    });
}

// Applies the changes and redraws within one animated transition, then runs the completion if
// there is one.
void PanelFlows::transition(const std::function<void()>& changes, std::function<void(PanelFlows&)> completion) {
    std::weak_ptr<PanelFlows> weak = weak_from_this();
    std::function<void()> done;
    // Without a completion, the closure stays empty and is passed on as such.
    if (completion)
        done = [weak, completion = std::move(completion)] {
            if (auto self = weak.lock()) completion(*self);
        };
    const auto apply = [this, &changes] {
        changes();
        changed();
        // The views take the new state inside the transition, so their animations belong to it.
        if (environment_.updateNow) environment_.updateNow();
    };
    // The closure refers to the caller's changes by reference, so the hook must call it before
    // returning. Without a hook, the changes and the completion run one after the other,
    // unanimated.
    if (environment_.modalTransition) environment_.modalTransition(apply, std::move(done));
    else {
        apply();
        if (done) done();
    }
}

void PanelFlows::presentOnNextTurn(bool PanelSessionState::*flag,
                                   std::function<bool(const PanelSessionState&)> stillWanted) {
    // Lowering the flag first lets the surface be built unpresented, which gives the opening
    // transition a state to start from.
    state_.*flag = false;
    changed();
    nextTurn([flag, stillWanted = std::move(stillWanted)](PanelFlows& self) {
        // A request withdrawn in the meantime ends here with the flag still down.
        if (!stillWanted(self.state_)) return;
        self.transition([&self, flag] { self.state_.*flag = true; });
    });
}

void PanelFlows::dismissSurface(bool PanelSessionState::*flag, std::function<void(PanelFlows&)> whenGone) {
    transition([this, flag] { state_.*flag = false; },
               [flag, whenGone = std::move(whenGone)](PanelFlows& self) {
                   // Presented again during the fade-out: the surface stays, the chained work is dropped.
                   if (self.state_.*flag) return;
                   // The surface's content is cleared only now, so it stays available throughout
                   // the fade-out.
                   whenGone(self);
                   self.changed();
               });
}

std::int64_t PanelFlows::renderedPageCount() const { return std::int64_t(store().renderSnapshot().pages.size()); }

void PanelFlows::clampVisiblePage(std::int64_t pages) {
    // The lower bound covers an empty layout: 0 pages would give index -1, which becomes 0. With 3
    // pages, index 4 becomes 2 and index 1 stays.
    state_.visiblePage = std::min(state_.visiblePage, std::max<std::int64_t>(pages - 1, 0));
}

// ---- Context actions

void PanelFlows::handleContextAction(const DashboardContextAction& action) {
    using Case = DashboardContextAction::Case;
    // The subject's type has to match the action's kind, since std::get throws when they disagree.
    const auto& subject = action.subject();
    switch (action.kind()) {
    case Case::renameApplication: {
        const auto& id = std::get<ApplicationID>(subject);
        // An application that has left the store since the menu opened is ignored. The name is
        // read now, so the dialog starts from the current one.
        if (auto application = store().application(id))
            presentRename(DashboardRenameTarget::application(id, application->name));
        return;
    }
    case Case::hideApplication:
        hideApplicationPlacement(std::get<PlacementID>(subject));
        return;
    case Case::hideAutomaticBlockApplication: {
        const auto& block = std::get<BlockID>(subject);
        const ApplicationID application = *action.applicationID();
        // If this block is open, its overlay gets the request and plays the hide. Otherwise the
        // store is changed directly.
        if (state_.expandedBlockID == block && state_.isExpandedBlockPresented) {
            // The store names an automatic block's cells by their application's identifier.
            state_.expandedApplicationToHide = PlacementID(application.rawValue);
            state_.expandedApplicationHideRequest = foundation::Uuid::random();
            changed();
            return;
        }
        hideAutomaticBlockApplication(application, block);
        return;
    }
    case Case::deleteApplication:
        presentApplicationDeletion(std::get<ApplicationID>(subject));
        return;
    case Case::renameBlock: {
        const auto& id = std::get<BlockID>(subject);
        if (auto block = store().blockSnapshot(id)) presentRename(DashboardRenameTarget::block(id, block->displayTitle()));
        return;
    }
    case Case::resizeBlock:
        resizeFromContextMenu(std::get<BlockID>(subject));
        return;
    case Case::settingsBlock:
        presentBlockSettings(std::get<BlockID>(subject));
        return;
    case Case::deleteBlock: {
        const auto& id = std::get<BlockID>(subject);
        auto block = store().blockSnapshot(id);
        // A block that has already gone needs neither a confirmation nor a removal. The false
        // passed below means that no settings sheet returns after a cancel or a failure.
        if (!block) return;
        if (PanelBlockDeletion::applicationCount(*block) > 0) presentBlockDeletion(id, false);
        else animateBlockDeletion(id, false);
        return;
    }
    }
}

// An open overlay takes the request first, then the visible pager. If neither plays it, the
// placement is hidden without animation.
void PanelFlows::hideApplicationPlacement(const PlacementID& placement) {
    if (state_.expandedBlockID && state_.isExpandedBlockPresented) {
        state_.expandedApplicationToHide = placement;
        state_.expandedApplicationHideRequest = foundation::Uuid::random();
        changed();
        return;
    }
    if (auto pager = visiblePager()) {
        std::weak_ptr<PanelFlows> weak = weak_from_this();
        const bool animates = pager->animateApplicationHide(placement, [weak, placement] {
            auto self = weak.lock();
            return self && self->commitApplicationHide(placement);
        });
        // The pager now holds the commit closure, so committing here too would hide the placement
        // twice.
        if (animates) return;
    }
    commitApplicationHide(placement);
}

// Returns whether the store accepted the hide, which also tells the animation that called it how
// it went.
bool PanelFlows::commitApplicationHide(const PlacementID& placement) {
    try {
        store().hideApplicationPlacement(placement);
    } catch (...) {
        state_.editingError = localizedErrorDescription(std::current_exception());
        changed();
        return false;
    }
    // A hide leaves an older editing error where it is.
    changed();
    return true;
}

void PanelFlows::resizeFromContextMenu(const BlockID& block) {
    if (state_.expandedBlockID) {
        std::weak_ptr<PanelFlows> weak = weak_from_this();
        // The handles wait for the overlay to close. If it is still opening or already closing,
        // dismissExpandedBlock drops the completion and no handles appear.
        dismissExpandedBlock([weak, block] {
            if (auto self = weak.lock()) self->showResizeHandles(block);
        });
        return;
    }
    showResizeHandles(block);
}

void PanelFlows::showResizeHandles(const BlockID& block) {
    // The handles are pinned on the main pager, so a search has to end first for its pages to be
    // the visible ones.
    if (!model_->searchQuery.value().empty()) model_->searchQuery.set("");
    state_.editingError.reset();
    // The initial setup keeps its own mode, and a panel already in editing mode isn't switched
    // again.
    if (!store().isInitialSetup() && store().interactionMode() != DashboardInteractionMode::editing)
        store().setInteractionMode(DashboardInteractionMode::editing);
    if (auto pager = mainPager()) pager->pinResizeHandles(block);
    changed();
}

}  // namespace vintrel
