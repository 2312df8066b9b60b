/*
 * Gives the panel an empty root view: once created, it watches the store's interaction mode and
 * the model's settings request, and turns a short press into a dismissal.
 */
#include "shell/PlaceholderPanelView.h"

#include "platform/ui/Event.h"
#include "shell/PanelModel.h"

namespace vintrel {

std::shared_ptr<ui::View> makePlaceholderPanelView(const std::shared_ptr<PanelModel>& model, PanelViewCallbacks callbacks) {
    return PlaceholderPanelView::create(model, std::move(callbacks));
}

std::shared_ptr<PlaceholderPanelView> PlaceholderPanelView::create(const std::shared_ptr<PanelModel>& model,
                                                                   PanelViewCallbacks callbacks) {
    return make<PlaceholderPanelView>(model, std::move(callbacks));
}

void PlaceholderPanelView::viewDidCreate() {
    // The observers capture the view weakly. The view holds the model, and the model holds the
    // settings observer, so a strong capture there would keep both alive and the destructor would
    // never run.
    std::weak_ptr<PlaceholderPanelView> weak = sharedAs<PlaceholderPanelView>();
    modeToken_ = model_->dashboardStore().interactionModeProperty().observe([weak](const DashboardInteractionMode& mode) {
        auto self = weak.lock();
        if (self && self->callbacks_.onEditingChanged) self->callbacks_.onEditingChanged(mode == DashboardInteractionMode::editing);
    });
    settingsToken_ = model_->shouldOpenSettings.observe([weak](const bool& open) {
        if (auto self = weak.lock(); self && open) self->model_->shouldOpenSettings.set(false);
    });
    // Drops a request that was raised before the observer was registered.
    model_->shouldOpenSettings.set(false);
}

PlaceholderPanelView::~PlaceholderPanelView() {
    model_->dashboardStore().interactionModeProperty().removeObserver(modeToken_);
    model_->shouldOpenSettings.removeObserver(settingsToken_);
}

void PlaceholderPanelView::mouseDown(const ui::Event& event) { pressTime_ = event.timestamp(); }

void PlaceholderPanelView::mouseUp(const ui::Event& event) {
    // A release 0.3 s after the press is a click; one at exactly 0.5 s is not. A pressTime_ of -1
    // means no press is pending.
    const bool click = pressTime_ >= 0 && event.timestamp() - pressTime_ < longPressDuration;
    pressTime_ = -1;
    if (click && callbacks_.onDismiss) callbacks_.onDismiss();
}

}  // namespace vintrel
