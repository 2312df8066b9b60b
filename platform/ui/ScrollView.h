#pragma once
#include <memory>
#include <optional>

#include "platform/ui/ClipView.h"
#include "platform/ui/View.h"

namespace vintrel::ui {

class Scroller;

// Scrolls a document view inside a clip view. Trackpad scrolling (precise, with phases) may pull
// past the edges and springs back when the gesture or its momentum ends; a mouse wheel scrolls
// by lines and stops at the edges. The vertical scroller shows while scrolling (or at rest when
// asked) and works as a scroll bar: its thumb drags, a click in its track pages. PageUp,
// PageDown, Home and End scroll the view when a view inside it has the keyboard (or, through
// the window, when it is under the pointer and no field has the keyboard).
class ScrollView : public View {
public:
    enum class Elasticity { automatic, none, allowed };
    // The shortest line, in points, of a scroll view that sets none of its own.
    static constexpr double minimumLineScroll = 20;
    // What a scroll view that sets no line of its own takes for one: this part of its height.
    static constexpr double automaticLineFraction = 1.0 / 16;

    static std::shared_ptr<ScrollView> create(const graphics::Rect& frame = {}) { return make<ScrollView>(frame); }

    const std::shared_ptr<ClipView>& contentView() const { return clip_; }
    const std::shared_ptr<View>& documentView() const { return clip_->document_; }
    void setDocumentView(const std::shared_ptr<View>& view);
    bool hasVerticalScroller() const { return vertical_; }
    void setHasVerticalScroller(bool has);
    bool hasHorizontalScroller() const { return horizontal_; }
    void setHasHorizontalScroller(bool has) { horizontal_ = has; }
    Elasticity verticalScrollElasticity() const { return verticalElasticity_; }
    void setVerticalScrollElasticity(Elasticity e) { verticalElasticity_ = e; }
    Elasticity horizontalScrollElasticity() const { return horizontalElasticity_; }
    void setHorizontalScrollElasticity(Elasticity e) { horizontalElasticity_ = e; }
    // Points per line: the line set, else a sixteenth of the view's height and at least 20
    // points, so a notch moves a like part of any view. One notch of a mouse wheel scrolls the
    // desktop's lines per notch (Application::wheelScrollLines) times this.
    double lineScroll() const;
    void setLineScroll(std::optional<double> points) { lineScroll_ = points; }
    // Points one notch of a mouse wheel scrolls.
    double wheelNotchScroll() const;
    // Points a page moves (PageUp, PageDown, a click in the track): the visible height less a
    // line, so the line the eye was on stays in sight; at least a line.
    double verticalPageScroll() const;

    // The visible part of the document, in the document's space.
    graphics::Rect documentVisibleRect() const;
    // Scrolls the clip view to `origin` (constrained to the document).
    void scrollToPoint(graphics::Point origin);
    // Scrolls vertically by `points` towards the document's end (negative: towards its start),
    // stopping at the edges; true when the view moved. The scroller flashes.
    bool scrollTowardsEnd(double points);
    // The document's start (top) and end (bottom).
    void scrollToBeginningOfDocument();
    void scrollToEndOfDocument();
    // Scrolls as little as shows `rect` (document space) whole, or its start when it is taller
    // than the view; true when the view moved.
    bool scrollDocumentRectToVisible(const graphics::Rect& rect);
    // True while the overlay scrollers show after a scroll or a flash.
    bool scrollersVisible() const { return scrollersVisible_; }
    void flashScrollers();
    // Whether the vertical scroller also shows at rest while the document is taller than the
    // view, so the reader sees there is more (off by default: overlay scrollers).
    bool showsScrollersAtRest() const { return showsAtRest_; }
    void setShowsScrollersAtRest(bool shows);
    // True while the vertical scroller is on screen.
    bool isVerticalScrollerShown() const;
    // The vertical scroller: its track along the right edge, its thumb inside (tests press them).
    const std::shared_ptr<Scroller>& verticalScroller() const { return scroller_; }

    void scrollWheel(const Event& event) override;
    // PageUp, PageDown, Home and End (without modifiers) scroll a page or to an end; true when
    // the key was one of them and there is somewhere to scroll.
    bool scrollForKey(const Event& event);
    // The keys of scrollForKey(); every other key goes on up the chain.
    void keyDown(const Event& event) override;
    void layout() override;

protected:
    explicit ScrollView(const graphics::Rect& frame) : View(frame) {}
    friend class View;
    void viewDidCreate() override;
    void frameDidChange() override { layout(); }

private:
    friend class Scroller;
    void springBack();
    // How far the vertical scroll has gone, 0 at the document's start and 1 at its end.
    double verticalFraction() const;
    void setVerticalFraction(double fraction);
    // Points the document can scroll vertically (0 when it fits).
    double verticalRange() const;
    std::shared_ptr<ClipView> clip_;
    std::shared_ptr<Scroller> scroller_;
    bool vertical_ = true, horizontal_ = false;
    Elasticity verticalElasticity_ = Elasticity::automatic, horizontalElasticity_ = Elasticity::automatic;
    std::optional<double> lineScroll_;
    bool scrollersVisible_ = false;
    bool showsAtRest_ = false;
    std::uint64_t hideToken_ = 0;
};

// The vertical scroll bar of a scroll view: a track along its right edge with a thumb that
// shows how much of the document is in view and where. It takes clicks only while it shows:
// a press on the thumb drags it, a press elsewhere in the track moves a page towards it.
class Scroller : public View {
public:
    static constexpr double trackWidth = 12;
    // The thumb's frame in the scroller's bounds.
    const graphics::Rect& thumbFrame() const { return thumb_; }
    bool isDraggingThumb() const { return grab_.has_value(); }

    std::shared_ptr<View> hitTest(graphics::Point point) override;
    bool acceptsFirstMouse(const Event&) override { return true; }
    void mouseDown(const Event& event) override;
    void mouseDragged(const Event& event) override;
    void mouseUp(const Event& event) override;
    void mouseCancelled(const Event&) override { grab_.reset(); }

protected:
    explicit Scroller(const graphics::Rect& frame) : View(frame) {}
    friend class View;
    friend class ScrollView;
    void viewDidCreate() override;

private:
    // Lays the thumb for what the scroll view shows; hides the scroller when it should not show.
    void update(bool shows);
    double localY(const Event& event) const;
    std::weak_ptr<ScrollView> scrollView_;
    std::shared_ptr<View> thumbView_;
    graphics::Rect thumb_;
    // Where in the thumb the pointer holds it (points from the thumb's top), while dragging.
    std::optional<double> grab_;
};

}  // namespace vintrel::ui
