#pragma once
#include <memory>

#include "platform/ui/ClipView.h"
#include "platform/ui/View.h"

namespace vintrel::ui {

// Scrolls a document view inside a clip view. Trackpad scrolling (precise, with phases) may pull
// past the edges and springs back when the gesture or its momentum ends; a legacy wheel scrolls
// by lines and stops at the edges. Overlay scrollers show while scrolling.
class ScrollView : public View {
public:
    enum class Elasticity { automatic, none, allowed };

    static std::shared_ptr<ScrollView> create(const graphics::Rect& frame = {}) { return make<ScrollView>(frame); }

    const std::shared_ptr<ClipView>& contentView() const { return clip_; }
    const std::shared_ptr<View>& documentView() const { return clip_->document_; }
    void setDocumentView(const std::shared_ptr<View>& view);
    bool hasVerticalScroller() const { return vertical_; }
    void setHasVerticalScroller(bool has) { vertical_ = has; }
    bool hasHorizontalScroller() const { return horizontal_; }
    void setHasHorizontalScroller(bool has) { horizontal_ = has; }
    Elasticity verticalScrollElasticity() const { return verticalElasticity_; }
    void setVerticalScrollElasticity(Elasticity e) { verticalElasticity_ = e; }
    Elasticity horizontalScrollElasticity() const { return horizontalElasticity_; }
    void setHorizontalScrollElasticity(Elasticity e) { horizontalElasticity_ = e; }
    // Points per line of a legacy wheel.
    double lineScroll() const { return lineScroll_; }
    void setLineScroll(double points) { lineScroll_ = points; }

    // The visible part of the document, in the document's space.
    graphics::Rect documentVisibleRect() const;
    // Scrolls the clip view to `origin` (constrained to the document).
    void scrollToPoint(graphics::Point origin);
    // True while the overlay scrollers show after a scroll or a flash.
    bool scrollersVisible() const { return scrollersVisible_; }
    void flashScrollers();
    // Whether the vertical scroller also shows at rest while the document is taller than the
    // view, so the reader sees there is more (off by default: overlay scrollers).
    bool showsScrollersAtRest() const { return showsAtRest_; }
    void setShowsScrollersAtRest(bool shows);
    // True while the vertical scroller is on screen.
    bool isVerticalScrollerShown() const;

    void scrollWheel(const Event& event) override;
    void layout() override;

protected:
    explicit ScrollView(const graphics::Rect& frame) : View(frame) {}
    friend class View;
    void viewDidCreate() override;
    void frameDidChange() override { layout(); }

private:
    void springBack();
    std::shared_ptr<ClipView> clip_;
    std::shared_ptr<View> scroller_;
    bool vertical_ = true, horizontal_ = false;
    Elasticity verticalElasticity_ = Elasticity::automatic, horizontalElasticity_ = Elasticity::automatic;
    double lineScroll_ = 10;
    bool scrollersVisible_ = false;
    bool showsAtRest_ = false;
    std::uint64_t hideToken_ = 0;
};

}  // namespace vintrel::ui
