#pragma once
#include <functional>
#include <optional>
#include <string>

#include "platform/foundation/Observable.h"
#include "platform/foundation/Signal.h"

namespace vintrel {

// The update offer the toolbar banner shows: a version while an update is offered, and what
// its two buttons do. One instance, owned by the panel model. Main thread only.
class DashboardUpdateNotice {
public:
    using Action = std::function<void()>;

    DashboardUpdateNotice() = default;
    DashboardUpdateNotice(const DashboardUpdateNotice&) = delete;
    DashboardUpdateNotice& operator=(const DashboardUpdateNotice&) = delete;

    const std::optional<std::string>& version() const { return version_.value(); }
    foundation::Observable<std::optional<std::string>>& versionProperty() { return version_; }
    // Heard at every change of either action (actions have no equality of their own).
    foundation::Signal<>& actionsDidChange() { return actionsDidChange_; }
    bool hasUpdateAction() const { return static_cast<bool>(updateAction_); }
    bool hasPostponeAction() const { return static_cast<bool>(postponeAction_); }

    // Offers `version`: its observers hear it only when it differs; each action notifies.
    void present(std::string version, Action onUpdate, Action onPostpone);
    // No offer: the version (notifying only when there was one), then both actions.
    void clear();
    // The banner's buttons: clear the offer, then run what the offer asked for.
    void update();
    void postpone();

private:
    foundation::Observable<std::optional<std::string>> version_;
    Action updateAction_;
    Action postponeAction_;
    foundation::Signal<> actionsDidChange_;
};

}  // namespace vintrel
