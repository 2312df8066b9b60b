/*
 * Builds the launcher's shared state and guards its changes of mode. Creation scans the
 * applications, hands them to a new store and wraps that store in the model, which then consults
 * it before editing starts and resets it when a hide begins.
 */
#include "shell/PanelModel.h"

#include "catalog/ApplicationCatalog.h"
#include "document/DashboardPersistence.h"
#include "platform/foundation/Date.h"

namespace vintrel {

std::shared_ptr<PanelModel> PanelModel::create() {
    // Start-up waits for this: the launcher is not shown before its tiles exist.
    auto applications = ApplicationCatalog::installedApplications(ApplicationCatalog::installedApplicationDescriptors(),
                                                                  {}, {}, std::nullopt, foundation::Date::now());
    auto store = DashboardStore::create(std::move(applications), DashboardPersistence::applicationSupport(),
                                        DashboardLoginItemService::system());
    return std::make_shared<PanelModel>(std::move(store));
}

PanelModel::PanelModel(std::shared_ptr<DashboardStore> store) : store_(std::move(store)) {}

bool PanelModel::acceptsEditingPress() const {
    return !isEditingGestureBlocked.value() && store_->interactionMode() != DashboardInteractionMode::editing &&
           !store_->isInitialSetup();
}

void PanelModel::beginDismissal() {
    store_->cancelSettingsPreview();
    // Only editing is switched to browsing; a store in another mode is left as it is.
    if (store_->interactionMode() == DashboardInteractionMode::editing)
        store_->setInteractionMode(DashboardInteractionMode::browsing);
    searchQuery.set(std::string());
    // Raised last, so whoever reacts to the counter finds the preview, mode and search already
    // reset.
    dismissalID.set(dismissalID.value() + 1);
}

}  // namespace vintrel
