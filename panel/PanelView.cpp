/*
 * Builds the launcher's root view around a single session view and keeps that session filling its
 * bounds.
 */
#include "panel/PanelView.h"

namespace vintrel {

std::shared_ptr<PanelView> PanelView::create(std::shared_ptr<PanelModel> model, PanelViewCallbacks callbacks,
                                             PanelSessionView::Options options) {
    // Passes copies, since the originals are moved into the session on the next line.
    auto view = make<PanelView>(model, callbacks);
    view->session_ = PanelSessionView::create(std::move(model), std::move(callbacks), std::move(options));
    view->session_->setAutoresizingMask(ui::AutoresizingMask::width | ui::AutoresizingMask::height);
    view->addSubview(view->session_);
    return view;
}

// Needs `session_`, which create sets before the view is handed out.
void PanelView::layout() { session_->setFrame(bounds()); }

std::shared_ptr<ui::View> makePanelView(const std::shared_ptr<PanelModel>& model, PanelViewCallbacks callbacks) {
    return PanelView::create(model, std::move(callbacks));
}

}  // namespace vintrel
