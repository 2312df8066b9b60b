/*
 * Reports the launcher's state as JSON for a test that waits on it. A question first waits for the
 * window system's pending input; then one call reads the panel, the store, the session and the
 * view tree together, so the fields belong to the same moment. The small helpers reduce several
 * flags to one word each, and the order of their checks decides which word wins.
 */
#include "LauncherTestState.h"

#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>

#include "expansion/ExpandedBlockOverlay.h"
#include "panel/PanelSessionDerived.h"
#include "panel/PanelView.h"
#include "platform/foundation/JsonValue.h"
#include "platform/foundation/MainQueue.h"
#include "platform/layers/FrameTicker.h"
#include "platform/ui/Application.h"
#include "shell/ApplicationPagerInterface.h"
#include "shell/BlockApplicationSlotInterface.h"
#include "shell/LaunchPanel.h"
#include "shell/LaunchPanelController.h"
#include "shell/PanelModel.h"
#include "store/DashboardStore.h"

namespace vintrel {

namespace {

// The checks run from the strongest to the weakest. A spring heading for 0 means "hiding" even
// when no dismissal is flagged, so that check precedes the one for any spring; a target of 1 gives
// "showing", and no spring at all gives "shown".
std::string panelState(const LaunchPanelController& controller) {
    if (!controller.isWindowVisible()) return "hidden";
    if (controller.isDismissing() || (controller.spring() && controller.spring()->target == 0)) return "hiding";
    if (controller.spring()) return "showing";
    return "shown";
}

// What the view tree holds that a test waits on: the opened block's overlay, and whether an
// item drag runs or lands anywhere in it.
struct TreeState {
    const ExpandedBlockOverlay* overlay = nullptr;
    bool dropPending = false;
};

// Walks the whole tree depth first. `dropPending` is only ever switched on, so one active drag
// anywhere is enough, and the last overlay visited is the one kept. A null view is passed over,
// which leaves the defaults for a panel without content.
void collect(const std::shared_ptr<ui::View>& view, TreeState& state) {
    if (!view) return;
    if (const auto* pager = dynamic_cast<const ApplicationPagerInterface*>(view.get()); pager && pager->hasActiveItemDrag())
        state.dropPending = true;
    // A cell counts while it is dragged and also while it still has a drag scene, so the drop
    // stays pending through the landing.
    if (const auto* cell = dynamic_cast<const BlockApplicationSlotInterface*>(view.get());
        cell && (cell->isDragging() || cell->hasDragScene()))
        state.dropPending = true;
    if (const auto* overlay = dynamic_cast<const ExpandedBlockOverlay*>(view.get())) state.overlay = overlay;
    for (const auto& child : view->subviews()) collect(child, state);
}

// "open" once the panel stands in front of the pages at rest; "closing" from the moment an
// opened panel was asked to go (or gave way to an application dragged out of it) until the
// compact block is back.
std::string openedBlockPhase(const PanelSessionState& session, const ExpandedBlockOverlay* overlay) {
    // Without an overlay the block counts as unmoving at progress 0, so a block just presented
    // reads "opening" until its overlay is in the tree.
    const bool moving = overlay && overlay->orchestration().isAnimating();
    const double progress = overlay ? overlay->orchestration().progress() : 0;
    // Both conditions are needed: at progress 1 while the animation still runs the answer is
    // "opening", and only at rest does it become "open".
    if (session.isExpandedBlockPresented) return !moving && progress >= 1 ? "open" : "opening";
    // A block no longer presented is "closing" only if its transition had started. One that has an
    // identifier but has not begun to move is still on its way in.
    const bool hasOpened = overlay && overlay->orchestration().transition().hasStarted().value();
    return hasOpened ? "closing" : "opening";
}

}  // namespace

bool LauncherTestState::isEnabled() {
    const char* value = std::getenv("VINTREL_TEST_STATE_QUERY");
    // Exactly "1" switches the answers on; "true" or "10" does not.
    return value && std::strcmp(value, "1") == 0;
}

std::string LauncherTestState::describe(LaunchPanelController& controller, Description description) {
    const DashboardStore& store = controller.model().dashboardStore();
    foundation::Json answer = foundation::Json::object();
    answer["panel"] = panelState(controller);
    answer["mode"] = store.interactionMode() == DashboardInteractionMode::editing ? "editing" : "browsing";
    answer["revision"] = store.documentRevision();
    answer["search"] = controller.model().searchQuery.value();
    answer["catalogRevision"] = store.catalogRevision();
    // Written before the session is looked at, so both fields are in the answer even when the root
    // view is of another kind or has no session yet.
    answer["openedBlock"] = nullptr;
    answer["settings"] = false;

    // Holds a bare pointer into the view tree, so it must not be kept beyond this call.
    TreeState tree;
    collect(controller.panel().contentView(), tree);
    answer["dropPending"] = tree.dropPending;
    if (const auto root = std::dynamic_pointer_cast<PanelView>(controller.rootView()); root && root->session()) {
        const PanelSessionState& session = root->session()->state();
        answer["settings"] = PanelSessionDerived::presentsSettingsWindow(session);
        // The identifier decides whether a block is reported at all; the presented flag only
        // affects its phase. A closing block is thus reported for as long as the session keeps its
        // identifier.
        if (session.expandedBlockID)
            answer["openedBlock"] = {{"id", session.expandedBlockID->uuidString()},
                                     {"phase", openedBlockPhase(session, tree.overlay)}};
    }
    // Nothing left to animate or draw: what the screen shows is this state.
    answer["still"] = description.caughtUp && layers::FrameTicker::shared().isAtRest() && foundation::MainQueue::secondsUntilNextDue() != 0;
    return foundation::writeJson(answer, {.prettyPrinted = false});
}

void LauncherTestState::answerOnceCaughtUp(std::weak_ptr<LaunchPanelController> controller,
                                           std::function<void(std::string)> reply) {
    // The callback holds the controller weakly, so a waiting question does not prolong its life.
    ui::Application::shared().catchUpWithWindowSystem(
        [controller = std::move(controller), reply = std::move(reply)](bool caughtUp) {
            // The lock keeps the controller alive while it is described. A failed catch-up is
            // still answered, with "still" false, so the asker can ask again.
            if (const auto shown = controller.lock()) reply(describe(*shown, {.caughtUp = caughtUp}));
        });
}

}  // namespace vintrel
