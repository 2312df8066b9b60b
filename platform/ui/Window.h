#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/Signal.h"
#include "platform/graphics/Color.h"
#include "platform/graphics/Geometry.h"
#include "platform/graphics/Image.h"
#include "platform/ui/Cursor.h"
#include "platform/ui/Responder.h"
#include "platform/ui/Screen.h"
#include "platform/ui/ScreenCapture.h"

namespace vintrel::layers {
class Layer;
}

namespace vintrel::ui {

class View;
class WindowBackend;
class FieldEditor;
class ScreenBeneath;
class Timer;

namespace WindowLevel {
inline constexpr int normal = 0;
inline constexpr int floating = 3;
}  // namespace WindowLevel

// How a window behaves across desktops (bits, stored as given).
namespace CollectionBehavior {
inline constexpr std::uint32_t canJoinAllSpaces = 1 << 0;
inline constexpr std::uint32_t moveToActiveSpace = 1 << 1;
inline constexpr std::uint32_t transient = 1 << 3;
inline constexpr std::uint32_t stationary = 1 << 4;
inline constexpr std::uint32_t ignoresCycle = 1 << 6;
inline constexpr std::uint32_t fullScreenAuxiliary = 1 << 8;
}  // namespace CollectionBehavior

// A frameless top-level window: a frame view filling it and a content view inside, a frame in
// global bottom-up points, a level among the other windows (kept in order by our own registry,
// since X has no levels), key and main status, a first responder and the event dispatch that
// turns window-system input into responder calls. Views draw into their layers; the window
// composites the frame view's layer tree into its native surface once per frame. Reference
// objects; main thread only. A window stays alive while it is on screen.
class Window : public Responder {
public:
    static std::shared_ptr<Window> create(const graphics::Rect& contentRect);
    ~Window() override;

    // ---- Geometry (global bottom-up points)
    const graphics::Rect& frame() const { return frame_; }
    // `display` paints the new size at once rather than with the next frame.
    void setFrame(const graphics::Rect& frame, bool display = true);
    void setFrameOrigin(graphics::Point origin) { setFrame({origin, frame_.size}, true); }
    graphics::Point convertPointToScreen(graphics::Point point) const;
    graphics::Point convertPointFromScreen(graphics::Point point) const;
    graphics::Rect convertRectToScreen(const graphics::Rect& rect) const;
    graphics::Rect convertRectFromScreen(const graphics::Rect& rect) const;
    // The screen holding most of the window; nothing when no screen is attached.
    std::optional<Screen> screen() const;
    double backingScaleFactor() const;
    int windowNumber() const { return number_; }

    // The name the desktop knows the window by (readers say it); empty by default.
    const std::string& title() const { return title_; }
    void setTitle(std::string title) { title_ = std::move(title); }

    // ---- Views
    const std::shared_ptr<View>& contentView() const { return contentView_; }
    // The content view is sized to fill the window and follows its size.
    void setContentView(const std::shared_ptr<View>& view);
    const std::shared_ptr<View>& frameView() const { return frameView_; }
    bool isRootView(const View& view) const;

    // ---- Ordering and levels
    void orderFront();
    void orderFrontRegardless() { orderFront(); }
    void makeKeyAndOrderFront();
    // Takes the window off screen; it resigns key. Subclasses may override and call through.
    virtual void orderOut();
    bool isVisible() const { return visible_; }
    int level() const { return level_; }
    // A visible window goes to the front of its new level. The floating level (3) sits just
    // below the desktop's own panels (the lowest dock window) where there are any, else above
    // ordinary windows.
    void setLevel(int level);
    std::uint32_t collectionBehavior() const { return collectionBehavior_; }
    void setCollectionBehavior(std::uint32_t behavior);

    // ---- Key and main status
    virtual bool canBecomeKey() const { return true; }
    virtual bool canBecomeMain() const { return true; }
    bool isKeyWindow() const;
    bool isMainWindow() const;
    // Takes the keyboard focus without activating the application (a non-activating panel).
    // Does nothing when the window cannot become key or is not on screen.
    void makeKeyWindow();
    void makeMainWindow();
    void resignKeyWindow();
    // Whether controls and materials inside should draw as in the key window and the active
    // application. A panel that never activates the application but must look active (its
    // materials and controls in their active state) answers true.
    virtual bool hasKeyAppearance() const { return isKeyWindow(); }
    virtual bool hasActiveAppearance() const;
    foundation::Signal<>& didBecomeKey() { return didBecomeKey_; }
    foundation::Signal<>& didResignKey() { return didResignKey_; }

    // ---- Appearance and input
    bool ignoresMouseEvents() const { return ignoresMouseEvents_; }
    void setIgnoresMouseEvents(bool ignores);
    // Fades our own content (a window opacity needs a compositing manager to mean anything).
    double alphaValue() const { return alpha_; }
    void setAlphaValue(double alpha);
    bool isOpaque() const { return opaque_; }
    void setOpaque(bool opaque);
    const graphics::Color& backgroundColor() const { return backgroundColor_; }
    void setBackgroundColor(const graphics::Color& color);
    bool hasShadow() const { return hasShadow_; }
    void setHasShadow(bool shadow) { hasShadow_ = shadow; }
    bool acceptsMouseMovedEvents() const { return acceptsMouseMoved_; }
    void setAcceptsMouseMovedEvents(bool accepts) { acceptsMouseMoved_ = accepts; }
    // A window that is clear but for what it draws: without a compositing manager (see
    // WindowSystem::hasCompositingManager) X paints its clear pixels black, so after each
    // frame its shape is cut to the points it drew with alpha of at least one half, looked
    // at again where the frame painted (a drawing of nothing leaves one point). With a
    // compositing manager the window is left whole. Off by default.
    bool showsOnlyWhatItDraws() const { return showsOnlyWhatItDraws_; }
    void setShowsOnlyWhatItDraws(bool shows);

    // ---- What lies beneath (X shows nothing beneath a window without a compositing manager)
    // A window that captures the screen beneath its frame each time it goes on screen from off
    // screen paints that capture beneath its content, blurred by its background blur radius
    // (points); the capture is dropped when it leaves the screen. Where there is no capture,
    // the fallback picture (laid over `frame`, global points, filling it) stands in.
    bool capturesScreenBeneath() const { return capturesBeneath_; }
    void setCapturesScreenBeneath(bool captures);
    std::optional<ScreenCapture> screenCaptureBeneath() const;
    // Readies, off the path of a show, what the window's first show would make: the window
    // system's window and the memory it is drawn in, and the capture of the screen beneath
    // its frame. The first show then costs what later ones do.
    void prepareToShow();
    void setScreenBeneathFallback(graphics::Image picture, const graphics::Rect& frame);
    int backgroundBlurRadius() const { return backgroundBlurRadius_; }
    void setBackgroundBlurRadius(int radius);
    // Starts blurring, on workers, the pictures of the screen beneath that radii from 0 to
    // `radius` show (a motion that grows or shrinks the blur then blurs nothing on its frames);
    // they are kept until the window leaves the screen or the picture beneath changes, and
    // those of each later capture start when it is taken, until this is called with 0.
    void prepareBackgroundBlur(int radius);

    // ---- Responders
    // The window itself when no view has it.
    std::shared_ptr<Responder> firstResponder() const;
    // Null makes the window the first responder. False when the current one refuses to resign
    // or the new one refuses to become; the chain is then unchanged.
    bool makeFirstResponder(const std::shared_ptr<Responder>& responder);
    // The shared text editor of this window's text fields.
    FieldEditor& fieldEditor();
    // Raised after every change of the first responder, whoever made it (a click, the key view
    // loop, code, a view leaving): the one place to hear where the keyboard went.
    foundation::Signal<>& firstResponderDidChange() { return firstResponderDidChange_; }

    // ---- Key view loop (Tab and Shift+Tab reach these through keyDown)
    // The views Tab stops at, in reading order: those that can become key view, shown and
    // not clipped away (a scroll view's hidden part counts as shown), within the frontmost
    // dialog that is shown (View::setKeyViewLoopScope), else within the whole window. Rows
    // of views read left to right, rows top to bottom, each container's views together.
    std::vector<std::shared_ptr<View>> keyViewLoop();
    // The stops within `scope` (a view of this window), in the same order.
    std::vector<std::shared_ptr<View>> keyViewsWithin(const std::shared_ptr<View>& scope);
    // Gives the keyboard to the view after (before) the first responder in the loop, the
    // first (last) one when the first responder is not in it; wraps around. The view is
    // scrolled into sight and shows its focus ring. False when no view took the keyboard.
    bool selectNextKeyView();
    bool selectPreviousKeyView();
    // Gives the keyboard to `view` as the loop does (the arrows moving along a segment group,
    // a dialog's field on open): it shows its ring and is scrolled into sight. False when it
    // refused the keyboard.
    bool selectKeyView(const std::shared_ptr<View>& view);
    // True while the first responder has the keyboard from the key view loop: its focus ring
    // shows. A click or code giving the keyboard elsewhere ends it.
    bool showsKeyboardFocus() const { return keyboardFocusShown_; }

    // ---- Pointer
    void invalidateCursorRectsForView(const View& view);
    // The cursor the pointer shows over the window now.
    const Cursor& currentCursor() const { return cursor_; }
    // Shows `cursor` at once and keeps it until the window next evaluates its cursor rects: a
    // pointer move, a release or a rebuild of the rects. Drags do not evaluate them, so a
    // view that tracks a press sets its cursor here on every drag event.
    void setCursor(const Cursor& cursor);
    // The pointer in window coordinates, from the last event seen.
    graphics::Point mouseLocationOutsideOfEventStream() const;

    // ---- Events
    // Delivers an event that already went past the local monitors.
    virtual void sendEvent(const Event& event);
    void keyDown(const Event& event) override;
    // Input-method text for the first responder: `commit` is typed for good, then `preedit`
    // (empty: none) becomes the marked text with the caret at `preeditCursor` (UTF-16 units).
    // Ignored when the first responder takes no text.
    void handleInputMethod(const std::string& commit, const std::string& preedit, std::size_t preeditCursor);
    // True when the first responder takes text (the input method is on for this window).
    bool acceptsTextInput() const;

    // ---- Update cycle
    // Layout, tracking areas, cursor rects, drawing and compositing run once before the next
    // frame; tests drain the main queue or call displayIfNeeded().
    void setNeedsUpdate();
    void displayIfNeeded();
    // What the window shows, composited now.
    graphics::Image snapshot();
    // Runs `action` once, just after the window next puts a frame on screen (a window shown but
    // not yet exposed puts none until it is): what stands in for this window's drawing elsewhere
    // can go in the same moment it appears. Dropped when the window is ordered out first.
    void afterNextFrameOnScreen(std::function<void()> action);
    // A change waits for the window's next update, which is on its way.
    bool hasUpdatePending() const { return updatePosted_; }
    // Shown, and no frame of it on screen yet: X exposes a window it maps a round trip or more
    // later, and only then does the window put its first frame there.
    bool awaitsFirstFrameOnScreen() const;

    // For views and the backend.
    void setNeedsTrackingUpdate() { trackingDirty_ = true; setNeedsUpdate(); }
    // A view moved, was shown or hidden, or changed its tracking areas or cursor rects.
    void invalidatePointerTargets() { pointerTargetsStale_ = true; }
    // How many layout passes one update runs at most before it shows what it has.
    static constexpr int maximumLayoutPasses = 16;
    void viewLeftWindow(const View& view);
    void viewWasHidden(const View& view);
    void backendDidChangeScale();
    void backendDidMove(const graphics::Rect& frame);
    void backendDidPutFrameOnScreen();
    // The window no longer covers `topDownRects` (window points): X leaves what it showed there
    // until the windows beneath paint again, so they put their last frames back at once.
    void backendDidUncover(const std::vector<graphics::Rect>& topDownRects);
    void backendFocusChanged(bool focused);
    void backendPointerLeft(double timestamp);
    WindowBackend* backend() { return backend_.get(); }

    // Makes a window of a subclass: windows are only made this way (setting up needs the
    // shared pointer). A subclass keeps its constructor protected and befriends Window.
    template <class T, class... Args>
    static std::shared_ptr<T> make(Args&&... args) {
        auto window = std::shared_ptr<T>(new T(std::forward<Args>(args)...));
        window->setUp();
        return window;
    }

protected:
    explicit Window(const graphics::Rect& contentRect);
    void setUp();

private:
    friend class WindowRegistry;
    void dispatchMouse(const Event& event);
    // The view that took the press, while it is in this window; forgets one that left.
    std::shared_ptr<View> capturingView(std::weak_ptr<View>& capture) const;
    void updateTracking(const Event& event, bool pointerInside);
    void updateCursor(graphics::Point location);
    void rebuildCursorRects();
    void keepForTheNextShow();
    void updateSurfaceAlpha();
    bool stepKeyViewLoop(int direction);
    // Places (or takes away) the focus ring over the first responder, after layout.
    void updateFocusRing();
    // PageUp, PageDown, Home and End that no responder took scroll the scroll view under the
    // pointer while no field has the keyboard; true when taken.
    bool scrollViewUnderPointer(const Event& event);
    // A click that gives no view the keyboard ends the editing of a field that asks for it.
    void endEditingForClickOn(const View& clicked);
    void releaseKeptMemory();
    void updateTrackingAreasIfNeeded();
    ScreenBeneath& screenBeneath();
    // A view with tracking areas or cursor rects, placed as the pointer meets it.
    struct PointerTarget {
        std::weak_ptr<View> view;
        graphics::AffineTransform fromWindow;  // window base space → the view's bounds space
        graphics::Rect visible;                // the view's visible rect, bounds space; null when none
    };
    // The views the pointer can meet, in drawing order (deeper and later last), rebuilt only
    // after something moved or changed.
    const std::vector<PointerTarget>& pointerTargets();
    static void collectPointerTargets(const std::shared_ptr<View>& view, const graphics::AffineTransform& parentToWindow,
                                      const graphics::Rect& clip, std::vector<PointerTarget>& out);

    graphics::Rect frame_;
    std::string title_;
    std::shared_ptr<View> frameView_;
    std::shared_ptr<View> contentView_;
    std::unique_ptr<WindowBackend> backend_;
    std::unique_ptr<FieldEditor> fieldEditor_;
    std::unique_ptr<ScreenBeneath> beneath_;
    std::shared_ptr<Timer> hiddenRelease_;  // gives back what was kept for the next show
    bool capturesBeneath_ = false;
    int backgroundBlurRadius_ = 0;
    std::uint32_t focusToReturn_ = 0;  // the X window that had the keyboard before this panel
    int number_;
    int level_ = WindowLevel::normal;
    std::uint32_t collectionBehavior_ = 0;
    bool visible_ = false;
    bool ignoresMouseEvents_ = false;
    double alpha_ = 1;
    bool opaque_ = true;
    bool showsOnlyWhatItDraws_ = false;
    graphics::Color backgroundColor_ = graphics::Color::white(0.93);
    bool hasShadow_ = true;
    bool acceptsMouseMoved_ = false;
    std::weak_ptr<Responder> firstResponder_;
    std::weak_ptr<View> mouseDownView_;
    std::weak_ptr<View> rightMouseDownView_;
    // A recogniser took the current left-button sequence over from mouseDownView_.
    bool mouseSequenceTaken_ = false;
    graphics::Point lastMouse_;
    bool pointerInside_ = false;
    struct Tracked {
        std::weak_ptr<TrackingArea> area;
        std::weak_ptr<View> view;
    };
    std::vector<Tracked> inside_;
    Cursor cursor_ = Cursor::arrow();
    bool cursorRectsDirty_ = true;
    bool trackingDirty_ = true;
    bool updatePosted_ = false;
    bool updating_ = false;
    bool pointerTargetsStale_ = true;
    std::vector<PointerTarget> pointerTargets_;
    std::vector<std::function<void()>> afterFrameOnScreen_;
    bool framePutOnScreenWhileUpdating_ = false;
    bool frameOnScreenSinceShown_ = false;
    std::uint64_t frameObserver_ = 0;
    std::uint64_t appearanceObserver_ = 0;
    foundation::Signal<> didBecomeKey_;
    foundation::Signal<> didResignKey_;
    foundation::Signal<> firstResponderDidChange_;
    bool keyboardFocusShown_ = false;
    std::shared_ptr<layers::Layer> focusRing_;
};

}  // namespace vintrel::ui
