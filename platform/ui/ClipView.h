#pragma once
#include <memory>

#include "platform/foundation/Signal.h"
#include "platform/ui/View.h"

namespace vintrel::ui {

class ScrollView;

// The visible window onto a scroll view's document: its bounds origin is the scroll position.
// It is flipped when the document view is, and tells observers whenever its bounds change.
class ClipView : public View {
public:
    bool isFlipped() const override;
    const std::shared_ptr<View>& documentView() const { return document_; }
    // Raised after every change of the bounds (scrolling included).
    foundation::Signal<>& boundsDidChangeSignal() { return boundsChanged_; }
    // The nearest origin that keeps the document covering the clip view.
    graphics::Point constrainBoundsOrigin(graphics::Point origin) const;

protected:
    explicit ClipView(const graphics::Rect& frame) : View(frame) { setClipsToBounds(true); }
    friend class View;
    friend class ScrollView;
    void boundsDidChange() override { boundsChanged_.notify(); }

private:
    std::shared_ptr<View> document_;
    foundation::Signal<> boundsChanged_;
};

}  // namespace vintrel::ui
