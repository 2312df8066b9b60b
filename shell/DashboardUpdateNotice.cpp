/*
 * Holds one update offer at a time and hands its actions out once: both button methods take their
 * action, withdraw the whole offer and only then call it.
 */
#include "shell/DashboardUpdateNotice.h"

namespace vintrel {

void DashboardUpdateNotice::present(std::string version, Action onUpdate, Action onPostpone) {
    version_.set(std::move(version));
    updateAction_ = std::move(onUpdate);
    actionsDidChange_.notify();
    postponeAction_ = std::move(onPostpone);
    actionsDidChange_.notify();
}

void DashboardUpdateNotice::clear() {
    version_.set(std::nullopt);
    updateAction_ = nullptr;
    actionsDidChange_.notify();
    postponeAction_ = nullptr;
    actionsDidChange_.notify();
}

void DashboardUpdateNotice::update() {
    // Taken first: the action may present a new offer, which must survive.
    Action action = std::move(updateAction_);
    clear();
    if (action) action();
}

void DashboardUpdateNotice::postpone() {
    // clear() sets both actions to null, so this one has to be moved out before.
    Action action = std::move(postponeAction_);
    clear();
    if (action) action();
}

}  // namespace vintrel
