#pragma once
#include <cstdint>
#include <memory>
#include <optional>

#include "document/Identifier.h"
#include "pager/NearPageRasters.h"
#include "pager/PageSwipe.h"
#include "platform/foundation/MainQueue.h"
#include "platform/graphics/Geometry.h"

namespace vintrel::layers {
class AnimationDelegate;
class BasicAnimation;
class Layer;
}  // namespace vintrel::layers

namespace vintrel::ui {
class Event;
class View;
}  // namespace vintrel::ui

namespace vintrel {

// Owns the page turns (a followed swipe, the settling spring, edge paging and its light) and which
// pages keep their rasters. It asks the pager only through Host: its pages, strip and held item.
class Paging : public std::enable_shared_from_this<Paging> {
public:
    enum class DragEdge { left, right };

    // What the paging may ask of the pager that drives it.
    class Host {
    public:
        virtual ~Host() = default;
        // The pager as a view (its bounds), and the strip of pages it slides.
        virtual const ui::View& view() const = 0;
        virtual ui::View& strip() = 0;
        virtual std::int64_t currentPage() const = 0;
        virtual void setCurrentPage(std::int64_t page) = 0;
        virtual std::int64_t pageCount() const = 0;
        // The snapshot's pages: the id at an index, and the index of an id.
        virtual std::optional<PageID> pageID(std::int64_t page) const = 0;
        virtual std::optional<std::int64_t> pageIndex(const PageID& id) const = 0;
        // A held item or a resized block: the strip follows no swipe meanwhile.
        virtual bool hasActiveItemDrag() const = 0;
        virtual bool isResizingBlock() const = 0;
        // The strip rests at `translation`, laid out and drawn for it.
        virtual void restStrip(double translation) = 0;
        virtual void positionGlassBackdrops() = 0;
        virtual void refreshGlassBackdrop() = 0;
        virtual void mirrorPageTurn(const layers::BasicAnimation& turn) = 0;
        virtual void renderSearchPage(std::int64_t page) = 0;
        virtual void drawPageRasters(std::int64_t page) = 0;
        virtual void dropPageRasters(std::int64_t page) = 0;
        virtual void releaseUnshownRasters() = 0;
        // `page` comes on screen, at rest or on the strip's way: what it shows is made current
        // before it can show.
        virtual void pageComesOnScreen(std::int64_t page) = 0;
        // Edit mode's hover gives way while the strip moves.
        virtual void hideEditingHover() = 0;
        // A turn has ended on the current page. True when the pager rebuilt its pages instead
        // (they came or went meanwhile), landing on `destination` when it is still there.
        virtual bool rebuildAfterTurn(const std::optional<PageID>& destination) = 0;
        // The strip rests on the current page after a turn.
        virtual void didSettleOnPage() = 0;
        // ---- Edge paging under a held item
        // The pages the held item may reach (the preview layout's, else the baseline's).
        virtual std::int64_t dragPageCount() const = 0;
        // The strip's canvas holds a page at `page`.
        virtual void ensurePageCanvas(std::int64_t page) = 0;
        // The held item turns the pages to `page` (one past the last adds an empty page).
        virtual void turnDraggedItem(std::int64_t page) = 0;
        virtual void forgetLatestDragPoint() = 0;
    };

    static std::shared_ptr<Paging> create(std::unique_ptr<Host> host);
    explicit Paging(std::unique_ptr<Host> host) : host_(std::move(host)) {}
    ~Paging();

    // A press that moves farther than this becomes a drag or mouse paging.
    static constexpr double kDragThreshold = 4;
    // Ends a wheel gesture that has no phases, this long after its last event.
    static constexpr double kLegacyGestureEndDelay = 0.08;
    // One line of a wheel without phases is this many points (one click per 15 pixels of
    // finger travel in the X touchpad driver).
    static constexpr double kWheelLinePoints = 15;
    static constexpr double kEdgeDwell = 0.45;

    // ---- The strip and its turns (Paging.cpp)
    // The strip's translation as shown now.
    double shownTranslation() const;
    void setTranslation(double translation);
    void animateToPage(std::int64_t page);
    // Springs the strip from translation `from` to `page`; `initialVelocity` in whole
    // distances a second.
    void startTurn(double from, std::int64_t page, double initialVelocity);
    void stopTurn();
    bool isAnimatingPage() const { return isAnimatingPage_; }
    bool isTrackingGesture() const { return isTrackingGesture_; }
    // A swipe is followed or a turn runs: the pages are not where they rest.
    bool isMoving() const { return isTrackingGesture_ || isAnimatingPage_; }
    // While suppressed a turn under way is dropped and swipes are ignored to their end.
    void setPagingSuppressed(bool suppressed);
    bool isPagingSuppressed() const { return isPagePagingSuppressed_; }
    // A scroll event: a touchpad's swipe is followed, a wheel's burst turns one page.
    void scroll(const ui::Event& event);
    // The pages' presentation ends: the strip stops and a discarded swipe is forgotten.
    void endPresentation();

    // ---- Mouse paging: a press on empty space dragged sideways
    void press(graphics::Point point, double timestamp);
    const std::optional<graphics::Point>& pressLocation() const { return mouseDownLocation_; }
    void forgetPress();
    // The press moved to `point`: once it moves mostly sideways the strip follows it.
    void followMouse(graphics::Point point, double timestamp);
    bool isMousePaging() const { return isMousePaging_; }
    // The press ended: a mouse paging settles the strip. False when none ran.
    bool finishMousePaging();
    void abandonMousePaging() { isMousePaging_ = false; }

    // ---- Rasters near the current page
    // Kept for the pages the strip at rest on the current page (at `translation`) can show
    // next, dropped for the others.
    void keepRastersAtRest(double translation);
    // A strip on its way keeps `pages` as well, drawn before they can show; nothing is dropped.
    void keepRastersOnTheWay(NearPageRasters::Pages pages);
    // Freshly built pages hold rasters only for `pages`; nothing is drawn or dropped here.
    void resetRasters(NearPageRasters::Pages pages) { nearPageRasters_.keepOnly({pages}); }
    bool holdsRasters(std::int64_t page) const { return nearPageRasters_.holds(page); }
    // The page shows at rest, or may show before the strip rests again (on a turn's way, under
    // a followed swipe). Pages kept only for what may come next do not.
    bool mayShow(std::int64_t page) const { return onScreen_.contains(page); }

    // ---- Edge paging during a drag (Paging+Edge.cpp)
    // Held in an edge zone for kEdgeDwell the pages turn once, past the last page onto a new
    // empty one; leaving the zones arms the next turn.
    void updateDragEdge(graphics::Point point);
    void resetDragEdge(bool removingIndicator);
    // A new drag: the next edge it reaches may turn the pages.
    void armEdgePaging();
    // A dwell under way never turns the pages.
    void cancelEdgeDwell();
    // The light, hidden, moved into `host` at `depth`.
    void mountEdgeIndicator(layers::Layer& host, double depth);
    const std::optional<DragEdge>& activeDragEdge() const { return activeDragEdge_; }
    bool isEdgePagingArmed() const { return isEdgePagingArmed_; }
    const std::shared_ptr<layers::Layer>& edgeIndicatorLayer() const { return edgeIndicatorLayer_; }

    // The end of a page turn's spring, told by its delegate.
    void turnDidStop(std::int64_t generation, std::int64_t destination, bool finished);

private:
    Host& host() const { return *host_; }
    double width() const;
    void beginGesture(double timestamp);
    void finishGesture(bool cancelled);
    void scheduleLegacyGestureEnd();
    void cancelLegacyGestureEnd();
    void finishTurn(std::int64_t page);
    void applyRasterChanges(const NearPageRasters::Changes& changes);
    // The pages on screen become `pages`, or the span from those on screen to `pages` when
    // `onTheWay`; each that was not on screen is told to the host.
    void bringOnScreen(NearPageRasters::Pages pages, bool onTheWay);
    void showEdgeIndicator(DragEdge edge);
    void setEdgeIndicatorVisible(bool visible, bool removingWhenHidden);

    std::unique_ptr<Host> host_;
    // The followed swipe's axis, travel and speed
    PageSwipe swipe_;
    bool isTrackingGesture_ = false;
    bool isAnimatingPage_ = false;
    bool isPagePagingSuppressed_ = false;
    bool discardsCurrentScrollGesture_ = false;
    std::int64_t pageAnimationGeneration_ = 0;
    std::optional<PageID> animatedDestinationPageID_;
    std::optional<foundation::MainQueue::Token> legacyGestureEnd_;
    std::shared_ptr<layers::AnimationDelegate> animationDelegate_;

    // Mouse
    std::optional<graphics::Point> mouseDownLocation_;
    std::optional<graphics::Point> lastMouseLocation_;
    double lastMouseTimestamp_ = 0;
    bool isMousePaging_ = false;

    NearPageRasters nearPageRasters_;
    NearPageRasters::Pages onScreen_;

    // Edge paging
    bool isEdgePagingArmed_ = true;
    std::optional<DragEdge> activeDragEdge_;
    foundation::MainQueue::Token edgeHoverWorkItem_ = 0;
    std::int64_t edgeIndicatorVisibilityGeneration_ = 0;
    std::shared_ptr<layers::Layer> edgeIndicatorLayer_;
};

}  // namespace vintrel
