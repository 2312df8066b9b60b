#include "pager/ExpandedApplicationDragScene.h"

#include "platform/ui/View.h"
#include "platform/ui/Window.h"

namespace vintrel {

std::shared_ptr<ExpandedApplicationDragScene> ExpandedApplicationDragScene::create(
    const std::shared_ptr<ui::Window>& owner, bool keepsArtworkInOwnerWindow) {
    std::shared_ptr<ExpandedApplicationDragScene> scene(new ExpandedApplicationDragScene());
    scene->setUp(owner, keepsArtworkInOwnerWindow);
    return scene;
}

ExpandedApplicationDragScene::~ExpandedApplicationDragScene() = default;

void ExpandedApplicationDragScene::setUp(const std::shared_ptr<ui::Window>& owner, bool) {
    panel_ = owner;
    host_ = ui::View::create();
}

void ExpandedApplicationDragScene::pickUp(const std::shared_ptr<layers::Layer>&, const graphics::Rect&) {}

void ExpandedApplicationDragScene::land(const graphics::Rect&, std::function<void()> completion) {
    if (completion) completion();
}

void ExpandedApplicationDragScene::landNativeDrag(const NativeLanding&, std::function<void()> completion) {
    if (completion) completion();
}

void ExpandedApplicationDragScene::resume(const graphics::Rect&) {}
void ExpandedApplicationDragScene::hide() {}
void ExpandedApplicationDragScene::restore() {}
bool ExpandedApplicationDragScene::isVisible() const { return false; }
void ExpandedApplicationDragScene::show() {}

std::function<void()> ExpandedApplicationDragScene::guardedCompletion(std::function<void()> completion) {
    return completion;
}

graphics::Rect ExpandedApplicationDragScene::toPanel(const graphics::Rect& screenRect) const { return screenRect; }

}  // namespace vintrel
