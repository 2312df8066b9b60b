#pragma once
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/graphics/Color.h"
#include "platform/graphics/Geometry.h"
#include "platform/graphics/Image.h"
#include "platform/layers/Layer.h"
#include "platform/layers/LayerDelegate.h"
#include "platform/ui/Accessibility.h"
#include "platform/ui/Application.h"
#include "platform/ui/Cursor.h"
#include "platform/ui/Dragging.h"
#include "platform/ui/Responder.h"
#include "platform/ui/TrackingArea.h"

namespace vintrel::graphics {
class Painter;
}

namespace vintrel::ui {

class Window;
class Menu;
class ScrollView;
class ViewAnimator;
class GestureRecognizer;

// How a subview follows its superview's size changes (bits).
namespace AutoresizingMask {
inline constexpr std::uint32_t none = 0;
inline constexpr std::uint32_t minXMargin = 1 << 0;
inline constexpr std::uint32_t width = 1 << 1;
inline constexpr std::uint32_t maxXMargin = 1 << 2;
inline constexpr std::uint32_t minYMargin = 1 << 3;
inline constexpr std::uint32_t height = 1 << 4;
inline constexpr std::uint32_t maxYMargin = 1 << 5;
}  // namespace AutoresizingMask

enum class WindowOrderingMode { above, below };

// A rectangle of a window's content: geometry, subviews, a layer it owns, events through the
// responder chain. The frame is in the superview's bounds space; the bounds are the view's
// own space (bottom-up unless the view is flipped) and may differ in size from the frame,
// which scales the content. Views are owned by their superview; moving a view to another
// superview keeps it alive. Hit testing follows subview order; drawing follows the layers'
// z-positions. Main thread only.
class View : public Responder, public layers::LayerDelegate {
public:
    static std::shared_ptr<View> create(const graphics::Rect& frame = {}) {
        return make<View>(frame);
    }
    // Makes any view type whose constructor View may reach (public, or View a friend), then
    // runs its viewDidCreate(). Views that build subviews of their own must be made this way.
    template <class T, class... Args>
    static std::shared_ptr<T> make(Args&&... args) {
        auto view = std::shared_ptr<T>(new T(std::forward<Args>(args)...));
        view->viewDidCreate();
        return view;
    }
    ~View() override;

    // ---- Geometry
    const graphics::Rect& frame() const { return frame_; }
    void setFrame(const graphics::Rect& frame);
    void setFrameOrigin(graphics::Point origin) { setFrame({origin, frame_.size}); }
    void setFrameSize(graphics::Size size) { setFrame({frame_.origin, size}); }
    const graphics::Rect& bounds() const { return bounds_; }
    void setBounds(const graphics::Rect& bounds);
    void setBoundsOrigin(graphics::Point origin) { setBounds({origin, bounds_.size}); }
    // Draws the content scaled: the bounds keep their size in points of the frame divided by it.
    void setBoundsSize(graphics::Size size) { setBounds({bounds_.origin, size}); }
    virtual bool isFlipped() const { return flipped_; }
    void setFlipped(bool flipped);
    // The part of the bounds not clipped away by an ancestor (and the window); null when none.
    graphics::Rect visibleRect() const;

    // ---- Tree
    std::shared_ptr<View> superview() const { return superview_.lock(); }
    const std::vector<std::shared_ptr<View>>& subviews() const { return subviews_; }
    std::shared_ptr<Window> window() const { return window_.lock(); }
    // Takes the view from its former superview first; the view itself or an ancestor is refused.
    void addSubview(const std::shared_ptr<View>& view);
    // Above or below `relativeTo` (a subview of this view), or on top / at the bottom when null.
    void addSubview(const std::shared_ptr<View>& view, WindowOrderingMode place, const std::shared_ptr<View>& relativeTo);
    void removeFromSuperview();
    void replaceSubview(const std::shared_ptr<View>& old, const std::shared_ptr<View>& replacement);
    void setSubviews(const std::vector<std::shared_ptr<View>>& views);
    bool isDescendantOf(const View& other) const;

    // ---- Appearance
    // The view's layer, owned by it; its sublayers are the subviews' layers (plus any the view
    // adds itself).
    const std::shared_ptr<layers::Layer>& layer() const { return layer_; }
    bool isHidden() const { return hidden_; }
    void setHidden(bool hidden);
    // True when this view or an ancestor is hidden.
    bool isHiddenOrHasHiddenAncestor() const;
    double alphaValue() const { return alpha_; }
    void setAlphaValue(double alpha);
    // Off by default: subviews may draw outside their superview.
    bool clipsToBounds() const { return clipsToBounds_; }
    void setClipsToBounds(bool clips);
    std::uint32_t autoresizingMask() const { return autoresizingMask_; }
    void setAutoresizingMask(std::uint32_t mask) { autoresizingMask_ = mask; }
    bool autoresizesSubviews() const { return autoresizesSubviews_; }
    void setAutoresizesSubviews(bool value) { autoresizesSubviews_ = value; }
    // Re-runs draw() before the next frame (for views that draw their own content).
    void setNeedsDisplay();
    bool needsDisplay() const { return needsDisplay_; }
    void displayIfNeeded();
    // The view and its subviews as drawn now, in `rect` (bounds space); null for an empty rect.
    graphics::Image cacheDisplay(const graphics::Rect& rect);
    // Pixels per point of the window (1 without one).
    double backingScaleFactor() const;
    // Draws this subtree in `appearance` whatever the application's (nullopt: as the
    // superview); the subtree hears viewDidChangeEffectiveAppearance.
    const std::optional<Appearance>& appearance() const { return appearance_; }
    void setAppearance(std::optional<Appearance> appearance);
    // The nearest appearance set on this view or an ancestor, else the application's.
    Appearance effectiveAppearance() const;

    // Animated changes: the proxy animates alpha and frame with the current animation context.
    ViewAnimator animator();

    // ---- Layout
    bool needsLayout() const { return needsLayout_; }
    void setNeedsLayout(bool needs = true);
    // Runs layout() here and below wherever it is needed, parents before children.
    void layoutSubtreeIfNeeded();
    // The size the view would like; views without content report none (-1 in both).
    virtual graphics::Size intrinsicContentSize() const { return {-1, -1}; }
    // The smallest size that shows the content; the intrinsic size where there is one.
    virtual graphics::Size fittingSize() const;
    // The height the view needs when it is `width` wide (text that wraps grows taller as it
    // gets narrower); the fitting height for views whose height does not depend on it.
    virtual double heightForWidth(double width) const;

    // ---- Enabled state of a subtree
    // A container that is not enabled disables every control inside it: they draw and act
    // as disabled, whatever their own setting, until it is enabled again.
    bool isSubtreeEnabled() const { return subtreeEnabled_; }
    void setSubtreeEnabled(bool enabled);
    // False when this view or an ancestor has disabled its subtree.
    bool isEnabledByAncestors() const;

    // ---- Conversions (a null view stands for the window's base space)
    graphics::Point convertPointFrom(graphics::Point point, const View* view) const;
    graphics::Point convertPointTo(graphics::Point point, const View* view) const;
    graphics::Rect convertRectFrom(const graphics::Rect& rect, const View* view) const;
    graphics::Rect convertRectTo(const graphics::Rect& rect, const View* view) const;
    // Bounds space → window base space.
    graphics::AffineTransform transformToWindow() const;

    // ---- Events
    // The deepest visible view under `point`, given in the superview's bounds space; null when
    // the point is outside the frame. Later subviews are tried first.
    virtual std::shared_ptr<View> hitTest(graphics::Point point);
    // True to take the click that also makes the window key.
    virtual bool acceptsFirstMouse(const Event&) { return false; }
    std::shared_ptr<Responder> nextResponder() const override;
    // Shows menu(for:) for a right click; passes the click on when there is no menu.
    void rightMouseDown(const Event& event) override;
    virtual std::shared_ptr<Menu> menuForEvent(const Event&) { return nullptr; }
    // Key equivalents (Return/Escape on buttons, shortcuts): offered to the whole view tree
    // before the key reaches the first responder, frontmost subviews first (as hit testing
    // goes); true when taken.
    virtual bool performKeyEquivalent(const Event& event);
    // A subtree that refuses key equivalents is skipped by them (a dialog on its way out).
    bool refusesKeyEquivalents() const { return refusesKeyEquivalents_; }
    void setRefusesKeyEquivalents(bool refuses) { refusesKeyEquivalents_ = refuses; }
    // The mouse sequence that began on this view was taken over (by a drag recogniser): no
    // further drags or the mouse-up come; drop any pressed state.
    virtual void mouseCancelled(const Event&) {}

    // ---- Keyboard focus: the key view loop (Tab and Shift+Tab; see Window::selectNextKeyView)
    // Whether the loop stops here and gives the view the keyboard: by default the views that
    // accept first responder.
    virtual bool canBecomeKeyView() const { return acceptsFirstResponder(); }
    // Takes the keyboard as the loop gives it (Tab reached the view): by default it becomes its
    // window's first responder. A view that takes the keyboard only when asked (a field focused
    // on request) takes it here as asked. True when it has the keyboard.
    virtual bool takeKeyboardFromLoop();
    // Whether a click gives the view the keyboard (when it accepts it). Controls take it only
    // from the loop, so a click on a button leaves the keyboard where it was.
    virtual bool focusesOnClick() const { return true; }
    // A dialog drawn inside its window: while it is shown and takes key equivalents, the loop
    // runs among its views only (the frontmost such view when several are).
    bool isKeyViewLoopScope() const { return keyViewLoopScope_; }
    void setKeyViewLoopScope(bool scope) { keyViewLoopScope_ = scope; }
    // A row of controls of which one is chosen (the segments of a choice, drawn as buttons): the
    // arrow keys move the keyboard from the control that has it to its neighbour among the
    // view's subviews (Left and Up back, Right and Down on, no further than the ends) and press
    // it, as a click on it would.
    bool isSegmentGroup() const { return segmentGroup_; }
    void setSegmentGroup(bool group) { segmentGroup_ = group; }
    // The ring drawn around the view while it has the keyboard from the loop (bounds space);
    // nothing for a view that shows its focus itself (a field's caret) or not at all.
    struct FocusRingShape {
        graphics::Rect rect;
        double cornerRadius = 0;
    };
    virtual std::optional<FocusRingShape> focusRingShape() const { return std::nullopt; }
    // The nearest scroll view around the view (not the view itself); null when none.
    std::shared_ptr<ScrollView> enclosingScrollView() const;
    // Scrolls the scroll views around the view, innermost first, until `rect` (bounds space)
    // shows or they can go no further; true when one moved.
    bool scrollRectToVisible(const graphics::Rect& rect);

    void addTrackingArea(const std::shared_ptr<TrackingArea>& area);
    void removeTrackingArea(const std::shared_ptr<TrackingArea>& area);
    const std::vector<std::shared_ptr<TrackingArea>>& trackingAreas() const { return trackingAreas_; }
    // Called when the geometry may have changed the areas' meaning: rebuild them here.
    virtual void updateTrackingAreas() {}

    // Cursor rects are rebuilt by resetCursorRects() after the window invalidates them.
    virtual void resetCursorRects() {}
    void addCursorRect(const graphics::Rect& rect, const Cursor& cursor);
    void discardCursorRects();
    struct CursorRect {
        graphics::Rect rect;
        Cursor cursor;
    };
    const std::vector<CursorRect>& cursorRects() const { return cursorRects_; }

    void addGestureRecognizer(const std::shared_ptr<GestureRecognizer>& recognizer);
    void removeGestureRecognizer(const std::shared_ptr<GestureRecognizer>& recognizer);
    const std::vector<std::shared_ptr<GestureRecognizer>>& gestureRecognizers() const { return recognizers_; }

    // ---- Drag and drop
    // Starts a drag of `items` from this view; `event` must be a left-button press or drag of
    // this view's window. The source is held weakly and hears the drag's course. Null when
    // another drag runs or the event does not qualify.
    std::shared_ptr<DraggingSession> beginDraggingSession(std::vector<std::shared_ptr<DraggingItem>> items,
                                                          const Event& event,
                                                          const std::shared_ptr<DraggingSource>& source);
    // Drags whose pasteboard holds one of these types find this view as their destination.
    void registerForDraggedTypes(const std::vector<std::string>& types);
    void unregisterDraggedTypes() { draggedTypes_.clear(); }
    const std::vector<std::string>& registeredDraggedTypes() const { return draggedTypes_; }
    // Destination callbacks, in the order a drag makes them.
    virtual DragOperation draggingEntered(DraggingInfo&) { return DragOperations::none; }
    virtual bool wantsPeriodicDraggingUpdates() { return true; }
    virtual DragOperation draggingUpdated(DraggingInfo&) { return DragOperations::none; }
    virtual void draggingExited(DraggingInfo&) {}
    virtual bool prepareForDragOperation(DraggingInfo&) { return true; }
    virtual bool performDragOperation(DraggingInfo&) { return false; }
    virtual void concludeDragOperation(DraggingInfo&) {}
    virtual void draggingEnded(DraggingInfo&) {}

    // ---- Descriptive properties
    const std::string& toolTip() const { return toolTip_; }
    void setToolTip(std::string tip) { toolTip_ = std::move(tip); }
    const std::string& accessibilityLabel() const { return axLabel_; }
    void setAccessibilityLabel(std::string label) { axLabel_ = std::move(label); }
    const std::string& accessibilityRole() const { return axRole_; }
    void setAccessibilityRole(std::string role) { axRole_ = std::move(role); }
    const std::string& accessibilityIdentifier() const { return axIdentifier_; }
    void setAccessibilityIdentifier(std::string identifier) { axIdentifier_ = std::move(identifier); }
    const std::string& accessibilityValue() const { return axValue_; }
    void setAccessibilityValue(std::string value) { axValue_ = std::move(value); }
    // Left out of what an accessibility reader hears (decoration, dividers).
    bool isAccessibilityHidden() const { return axHidden_; }
    void setAccessibilityHidden(bool hidden) { axHidden_ = hidden; }
    // Whether a reader meets this view as one element of its own; a view that is not one is
    // a container its reader walks through (its role then names the group it forms).
    bool isAccessibilityElement() const { return axElement_; }
    void setAccessibilityElement(bool element) { axElement_ = element; }
    // The trait "selected" (a chosen segment or tab).
    bool isAccessibilitySelected() const { return axSelected_; }
    void setAccessibilitySelected(bool selected) { axSelected_ = selected; }
    // One element for a reader: what the subviews say is not read on its own (a row of dots
    // read as "Page 2 of 3").
    bool accessibilityChildrenIgnored() const { return axChildrenIgnored_; }
    void setAccessibilityChildrenIgnored(bool ignored) { axChildrenIgnored_ = ignored; }
    // The trait "button": read as something to press, whatever the view's role.
    bool hasAccessibilityButtonTrait() const { return axButtonTrait_; }
    void setAccessibilityButtonTrait(bool button) { axButtonTrait_ = button; }
    // A longer description read on request; the tooltip, unless set apart.
    const std::string& accessibilityHelp() const { return axHelp_.empty() ? toolTip_ : axHelp_; }
    // A change is told to readers (a shortcut a recorder shows, said as it is recorded).
    void setAccessibilityHelp(std::string help);
    // The accessibility "press" action; false when the view has none.
    virtual bool accessibilityPerformPress() { return false; }
    // What the view draws itself that a reader meets as things of their own (tiles on a page),
    // read before its subviews. Asked only while a reader walks the tree; the view keeps them,
    // so the same thing is the same element each time.
    virtual std::vector<std::shared_ptr<AccessibilityElement>> accessibilityElements() { return {}; }
    // While this view has the keyboard, the thing a reader hears as the focus when the view
    // draws it rather than being it (a block drawn on a page); null: the view itself.
    virtual std::shared_ptr<AccessibilityElement> accessibilityFocusElement() { return nullptr; }
    // Depth-first, this view first; null when none has the identifier.
    std::shared_ptr<View> viewWithAccessibilityIdentifier(std::string_view identifier);

    // ---- Hooks for subclasses
    // Runs once after construction, when the view has its shared pointer: build subviews here.
    virtual void viewDidCreate() {}
    virtual void layout() {}
    // Draws the view's own content in bounds space (flipped views draw top-down).
    virtual void draw(graphics::Painter& painter, const graphics::Rect& dirtyRect);
    virtual void viewWillMoveToWindow(const std::shared_ptr<Window>&) {}
    virtual void viewDidMoveToWindow() {}
    virtual void viewWillMoveToSuperview(const std::shared_ptr<View>&) {}
    virtual void viewDidMoveToSuperview() {}
    virtual void viewDidChangeBackingProperties() {}
    virtual void viewDidChangeEffectiveAppearance() {}
    // An ancestor's setSubtreeEnabled changed what isEnabledByAncestors() answers here.
    virtual void ancestorEnabledStateDidChange() {}
    virtual void didAddSubview(const std::shared_ptr<View>&) {}
    virtual void willRemoveSubview(const std::shared_ptr<View>&) {}
    // The frame changed (origin or size).
    virtual void frameDidChange() {}
    virtual void boundsDidChange() {}

    // For the window: the tree is about to join or leave `window`, and has.
    void setWindowRecursivelyPrepare(const std::shared_ptr<Window>& window);
    void setWindowRecursively(const std::shared_ptr<Window>& window);
    void notifyBackingPropertiesRecursively();
    void notifyAppearanceRecursively();

    // LayerDelegate: runs draw() in bounds space.
    void drawLayer(layers::Layer& layer, graphics::Painter& painter) override;

protected:
    explicit View(const graphics::Rect& frame = {});
    // Views that draw their own content say so; the others never get a backing image.
    virtual bool drawsOwnContent() const { return false; }
    // Resizes subviews by their autoresizing masks after a size change.
    virtual void resizeSubviews(graphics::Size oldSize);

private:
    void insertSubviewAt(const std::shared_ptr<View>& view, std::size_t index);
    void detachFromSuperview();
    void updateLayerGeometry();
    // Puts the layer of the subview at `index` among this view's sublayers.
    void placeSublayerOf(std::size_t index);
    // Bounds space → this view's layer space.
    graphics::AffineTransform boundsToLayer() const;
    // Bounds space → the space of this view's sublayers: bounds units, so a layer a view adds
    // itself lines up with its subviews when the bounds are scaled against the frame.
    graphics::AffineTransform boundsToSublayers() const;
    // Sets the layer's sublayer transform that takes sublayer space to layer space.
    void updateSublayerScale();
    // Layer points per bounds point that the ancestors' scaled bounds add.
    double ancestorsLayerScale() const;
    // Bounds space → superview bounds space (window base space for the root).
    graphics::AffineTransform boundsToSuperview() const;
    void markWindowNeedsUpdate();
    // The window's record of where views with tracking areas or cursor rects are is stale.
    void markPointerTargetsStale();
    // Sets `flag` (a "this view or one beneath" mark) here and up the superview chain, so that
    // the window's passes skip subtrees where nothing is to be done.
    void markSubtree(bool View::*flag);
    void markTrackingAreasNeedUpdate();
    void updateTrackingAreasIfNeeded();

    graphics::Rect frame_;
    graphics::Rect bounds_;
    bool flipped_ = false;
    std::weak_ptr<View> superview_;
    std::vector<std::shared_ptr<View>> subviews_;
    std::weak_ptr<Window> window_;
    std::shared_ptr<layers::Layer> layer_;
    bool hidden_ = false;
    double alpha_ = 1;
    bool clipsToBounds_ = false;
    std::uint32_t autoresizingMask_ = AutoresizingMask::none;
    bool autoresizesSubviews_ = true;
    bool needsDisplay_ = false;
    bool needsLayout_ = true;
    bool trackingAreasNeedUpdate_ = true;
    // This view or one beneath needs layout, display or a tracking-area update.
    bool subtreeNeedsLayout_ = true;
    bool subtreeNeedsDisplay_ = false;
    bool subtreeNeedsTrackingUpdate_ = true;
    std::vector<std::shared_ptr<TrackingArea>> trackingAreas_;
    std::vector<CursorRect> cursorRects_;
    std::vector<std::shared_ptr<GestureRecognizer>> recognizers_;
    std::string toolTip_, axLabel_, axRole_, axIdentifier_, axValue_, axHelp_;
    bool axHidden_ = false;
    bool axElement_ = true;
    bool axSelected_ = false;
    bool axChildrenIgnored_ = false;
    bool axButtonTrait_ = false;
    std::optional<Appearance> appearance_;
    bool subtreeEnabled_ = true;
    bool refusesKeyEquivalents_ = false;
    bool keyViewLoopScope_ = false;
    bool segmentGroup_ = false;
    std::vector<std::string> draggedTypes_;

    friend class Window;
    friend class ViewAnimator;
};

}  // namespace vintrel::ui
