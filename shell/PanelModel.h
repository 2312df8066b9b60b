#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include "platform/foundation/Observable.h"
#include "platform/graphics/Image.h"
#include "shell/DashboardUpdateNotice.h"
#include "store/DashboardStore.h"

namespace vintrel {

// The observable state of the running launcher that the controller and the panel's view tree
// share: presentation progress, the geometry the panel lays itself out by, the blurred desktop
// picture, a counter per show and per hide, the search text and six flags. It owns the one
// store and the one update notice of the process. A write of an equal value notifies nobody;
// the counters are only ever incremented, so every increment notifies. Main thread only.
class PanelModel {
public:
    // Scans the application folders synchronously (rendering every tile) and creates the
    // store over the document in Application Support with the system's login item.
    static std::shared_ptr<PanelModel> create();
    // Over a store built elsewhere (tests, or a controller that built it itself).
    explicit PanelModel(std::shared_ptr<DashboardStore> store);
    PanelModel(const PanelModel&) = delete;
    PanelModel& operator=(const PanelModel&) = delete;

    foundation::Observable<double> progress{0};
    foundation::Observable<double> safeAreaTop{0};
    foundation::Observable<double> dockClearance{0};
    foundation::Observable<double> dockCurtainHeight{0};
    foundation::Observable<graphics::Image> wallpaper;
    foundation::Observable<std::int64_t> presentationID{0};
    foundation::Observable<std::int64_t> dismissalID{0};
    foundation::Observable<std::string> searchQuery;
    foundation::Observable<bool> isEditingGestureBlocked{false};
    foundation::Observable<bool> shortcutRegistrationFailed{false};
    foundation::Observable<bool> shouldOpenSettings{false};
    foundation::Observable<bool> isRenamingExpandedBlock{false};
    // A show or hide is under way (from just before its first frame until a show settles):
    // the panel draws its content as one picture of it at rest meanwhile.
    foundation::Observable<bool> isPresentationMoving{false};
    // An in-panel dialog, sheet or the block picker is up: the key monitor leaves Escape and
    // Return to it, so leaving a dialog never closes the launcher behind it.
    foundation::Observable<bool> isPresentingDialog{false};

    DashboardUpdateNotice& updateNotice() { return *updateNotice_; }
    DashboardStore& dashboardStore() const { return *store_; }
    const std::shared_ptr<DashboardStore>& sharedDashboardStore() const { return store_; }

    // +1 when a show starts and when a hide completes.
    void incrementPresentationID() { presentationID.set(presentationID.value() + 1); }

    // A long press on the panel may enter edit mode: no view blocks it, the store is not
    // already editing and the first-launch onboarding is not running.
    bool acceptsEditingPress() const;

    // A hide starts: undoes a live settings preview, leaves edit mode, clears the search and
    // raises dismissalID (every call, even when nothing else changed).
    void beginDismissal();

private:
    std::unique_ptr<DashboardUpdateNotice> updateNotice_ = std::make_unique<DashboardUpdateNotice>();
    std::shared_ptr<DashboardStore> store_;
};

}  // namespace vintrel
