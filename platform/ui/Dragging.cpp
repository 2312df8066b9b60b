/*
 * Backs both ends of a drag: the dragged items with their images, and the info object a
 * destination reads. update() refreshes the pointer, window and mask, and enumeration then places
 * each item by its stored offset from that pointer. A frame the callback changes is kept as the
 * landing place until beginDrop() clears it.
 */
#include "platform/ui/Dragging.h"

#include "platform/ui/View.h"
#include "platform/ui/Window.h"

namespace vintrel::ui {

void DraggingItem::setDraggingFrame(const graphics::Rect& frame, graphics::Image contents) {
    draggingFrame = frame;
    // Made once and then changed in place, so code already holding the component sees the new
    // picture.
    if (!contentsComponent_) contentsComponent_ = DraggingImageComponent::create(std::string(DraggingImageComponent::iconKey));
    contentsComponent_->contents = std::move(contents);
    contentsComponent_->frame = {{0, 0}, frame.size};
}

// A set provider wins even when it returns nothing; a null image yields no components.
std::vector<std::shared_ptr<DraggingImageComponent>> DraggingItem::imageComponents() const {
    if (imageComponentsProvider) return imageComponentsProvider();
    if (contentsComponent_ && !contentsComponent_->contents.isNull()) return {contentsComponent_};
    return {};
}

DraggingInfo::DraggingInfo(State state)
    : pasteboard_(std::move(state.pasteboard)),
      source_(std::move(state.source)),
      sourceMask_(state.sourceMask),
      location_(state.location),
      window_(std::move(state.window)),
      sequenceNumber_(state.sequenceNumber),
      formation_(state.formation),
      items_(std::move(state.items)),
      screenPointer_(state.screenPointer),
      offsets_(std::move(state.offsets)) {}

void DraggingInfo::update(graphics::Point location, std::weak_ptr<Window> window, DragOperation mask,
                          graphics::Point screenPointer) {
    location_ = location;
    window_ = std::move(window);
    sourceMask_ = mask;
    screenPointer_ = screenPointer;
}

void DraggingInfo::enumerateDraggingItems(const View& view,
                                          const std::function<void(DraggingItem& item, std::size_t index)>& fn) {
    // Checked here because the lambda below is never empty: the other overload would accept it,
    // and calling an empty fn throws.
    if (!fn) return;
    enumerateDraggingItems(view, [&](const std::shared_ptr<DraggingItem>& item, std::size_t i) { fn(*item, i); });
}

void DraggingInfo::enumerateDraggingItems(
    const View& view, const std::function<void(const std::shared_ptr<DraggingItem>& item, std::size_t index)>& fn) {
    auto window = view.window();
    if (!window || !fn) return;
    for (std::size_t i = 0; i < items_.size() && i < offsets_.size(); ++i) {
        // With the pointer at (200, 300), an offset origin of (-10, -5) lands at (190, 295) on
        // screen.
        const graphics::Rect onScreen = offsets_[i].offsetBy(screenPointer_.x, screenPointer_.y);
        const graphics::Rect inView = view.convertRectFrom(window->convertRectFromScreen(onScreen), nullptr);
        const auto& item = items_[i];
        item->draggingFrame = inView;
        fn(item, i);
        // Only a frame that differs from inView counts as a landing wish, and the first one wins.
        if (item->draggingFrame != inView && !landingFrame_)
            landingFrame_ = window->convertRectToScreen(view.convertRectTo(item->draggingFrame, nullptr));
    }
}

}  // namespace vintrel::ui
