#pragma once
#include <memory>

#include "panel/PanelSessionView.h"
#include "platform/ui/View.h"
#include "shell/PanelRootView.h"

namespace vintrel {

class PanelModel;

// The launcher's root view: the shared panel model and the controller's callbacks (with the
// open-URL action every link inside uses), handed unchanged to the one PanelSessionView that
// fills it. The controller makes it once and keeps it for the life of the process.
class PanelView : public ui::View {
public:
    static std::shared_ptr<PanelView> create(std::shared_ptr<PanelModel> model, PanelViewCallbacks callbacks,
                                             PanelSessionView::Options options = {});

    const std::shared_ptr<PanelModel>& model() const { return model_; }
    const PanelViewCallbacks& callbacks() const { return callbacks_; }
    const std::shared_ptr<PanelSessionView>& session() const { return session_; }

    void layout() override;

protected:
    PanelView(std::shared_ptr<PanelModel> model, PanelViewCallbacks callbacks)
        : ui::View(graphics::Rect{}), model_(std::move(model)), callbacks_(std::move(callbacks)) {}
    friend class ui::View;

private:
    std::shared_ptr<PanelModel> model_;
    PanelViewCallbacks callbacks_;
    std::shared_ptr<PanelSessionView> session_;
};

// The factory the launcher controller is given for its root view.
std::shared_ptr<ui::View> makePanelView(const std::shared_ptr<PanelModel>& model, PanelViewCallbacks callbacks);

}  // namespace vintrel
