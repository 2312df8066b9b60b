/*
 * Follows two X root-window properties, the active window and the current desktop, and turns their
 * changes into handler calls on the main thread. Setting a handler stores it and, the first time,
 * connects and starts an event thread. That thread compares each change with the last value it saw
 * and posts a notice to the main queue. When the notice runs there, it looks the handler up again
 * and gives up if a handler has been set in the meantime. A lock guards the handlers, because both
 * threads use them.
 */
#include "platform/system/WorkspaceNotices.h"

#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>
#include <mutex>
#include <vector>

#include "platform/foundation/Bundle.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/MainQueue.h"
#include "platform/system/DesktopEntries.h"
#include "platform/system/RunningApplications.h"
#include "platform/system/XEventThread.h"
#include "platform/system/XScreenConnection.h"

namespace vintrel::system {

namespace {

// What the event thread and the main thread share: the handlers, with a generation each so a
// notice posted before a handler was replaced does not reach the new one.
struct Handlers {
    std::mutex lock;
    // One counter covers both handlers, so setting either one also drops notices of the other kind
    // still waiting in the queue.
    std::uint64_t generation = 0;
    std::function<void(const ActivatedApplication&)> onActivated;
    std::function<void()> onSpaceChanged;
};

// Which application a process is: its bundle, else the desktop entry it came from.
void identify(ActivatedApplication& application) {
    const auto running = RunningApplications::ofProcess(application.processIdentifier);
    // A process that is not found leaves both optional fields empty; the notice still goes out
    // with its process identifier.
    if (!running)
        return;
    if (!running->bundlePath.empty()) {
        application.bundleURL = foundation::FileUrl::fromPath(running->bundlePath, true);
        // The URL is already set at this point, so a bundle that cannot be opened costs only the
        // identifier.
        if (auto bundle = foundation::Bundle::open(running->bundlePath))
            application.bundleIdentifier = bundle->bundleIdentifier();
        return;
    }
    // Reached only without a bundle. The entries are scanned again for each such application, on
    // the event thread, which keeps the file reading off the main thread.
    const auto entries = DesktopEntries::scan(DesktopEntries::dataDirectories());
    const auto path = RunningApplications::desktopEntryOfProcess(application.processIdentifier, entries);
    if (!path)
        return;
    application.bundleURL = foundation::FileUrl::fromPath(*path);
    for (const auto& entry : entries)
        if (entry.path == *path)
            application.bundleIdentifier = entry.desktopID;
}

class X11WorkspaceNotices final : public WorkspaceNotices {
public:
    explicit X11WorkspaceNotices(std::optional<std::string> displayName) : display_(std::move(displayName)) {}

    // The event thread's callback uses this object's fields, so the thread has to end before any
    // of them is destroyed.
    ~X11WorkspaceNotices() override { events_.stop(); }

    void setOnApplicationActivated(std::function<void(const ActivatedApplication&)> handler) override {
        {
            std::lock_guard guard(handlers_->lock);
            handlers_->generation += 1;
            handlers_->onActivated = std::move(handler);
        }
        // The handler is stored before the event thread can exist, so the first change that thread
        // reads already finds it.
        start();
    }

    void setOnActiveSpaceChanged(std::function<void()> handler) override {
        {
            std::lock_guard guard(handlers_->lock);
            handlers_->generation += 1;
            handlers_->onSpaceChanged = std::move(handler);
        }
        start();
    }

private:
    void start() {
        if (connection_ || triedToStart_)
            return;
        // Set before connecting, so a failed attempt is final: handlers set later are stored, but
        // the display is not tried again.
        triedToStart_ = true;
        if (!display_.connect()) {
            foundation::log("No display: activation and desktop changes are not followed");
            return;
        }
        xcb_connection_t* c = display_.connection();
        root_ = display_.screen()->root;
        activeWindowAtom_ = atom(c, "_NET_ACTIVE_WINDOW");
        currentDesktopAtom_ = atom(c, "_NET_CURRENT_DESKTOP");
        pidAtom_ = atom(c, "_NET_WM_PID");
        windowTypeAtom_ = atom(c, "_NET_WM_WINDOW_TYPE");
        normalTypeAtom_ = atom(c, "_NET_WM_WINDOW_TYPE_NORMAL");
        // Other clients' root properties reach us only through a property-change mask on the
        // root; an X server lets every client select that alongside the others.
        const std::uint32_t mask = XCB_EVENT_MASK_PROPERTY_CHANGE;
        xcb_change_window_attributes(c, root_, XCB_CW_EVENT_MASK, &mask);
        // What holds now is where changes are measured from; it is no notice itself.
        lastDesktop_ = cardinal(c, root_, currentDesktopAtom_);
        // Read after the event mask is set: a change made in between is queued as an event and
        // compared with these values, instead of being missed.
        if (auto window = cardinal(c, root_, activeWindowAtom_); window && *window)
            lastPid_ = cardinal(c, *window, pidAtom_).value_or(0);
        connection_ = c;
        events_.start(c, root_, [this](const xcb_generic_event_t& event) {
            // The top bit of the response type only marks events sent by another client, so it is
            // masked off before comparing.
            if ((event.response_type & 0x7f) != XCB_PROPERTY_NOTIFY)
                return;
            const auto& change = reinterpret_cast<const xcb_property_notify_event_t&>(event);
            if (change.window == root_ && change.atom == activeWindowAtom_)
                activeWindowChanged();
            else if (change.window == root_ && change.atom == currentDesktopAtom_)
                desktopChanged();
        });
    }

    static xcb_atom_t atom(xcb_connection_t* c, const char* name) {
        // The 0 asks the server to create the atom if it does not exist yet, so the atoms are
        // valid even when no window manager has used these names before.
        auto* reply = xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, std::uint16_t(std::strlen(name)), name), nullptr);
        const xcb_atom_t result = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
        std::free(reply);
        return result;
    }

    // The first 32-bit value of a window's property (CARDINAL or WINDOW), when it has one.
    static std::optional<std::uint32_t> cardinal(xcb_connection_t* c, xcb_window_t window, xcb_atom_t property) {
        // Length 1 asks for a single 32-bit unit. Errors are discarded, so a window that has
        // already been destroyed gives a null reply and the result is nullopt.
        auto* reply = xcb_get_property_reply(c, xcb_get_property(c, 0, window, property, XCB_ATOM_ANY, 0, 1), nullptr);
        std::optional<std::uint32_t> result;
        if (reply && reply->format == 32 && xcb_get_property_value_length(reply) >= 4)
            result = *static_cast<const std::uint32_t*>(xcb_get_property_value(reply));
        std::free(reply);
        return result;
    }

    // A window without a type counts as normal, as the window managers treat it.
    bool isNormalWindow(xcb_window_t window) const {
        auto* reply = xcb_get_property_reply(connection_,
                                             xcb_get_property(connection_, 0, window, windowTypeAtom_, XCB_ATOM_ATOM, 0, 32),
                                             nullptr);
        bool normal = true;
        // A failed request keeps the default too, so a window that vanished counts as normal. For
        // a list of dock then normal, the first entry decides and the result is false.
        if (reply && reply->format == 32 && xcb_get_property_value_length(reply) >= 4) {
            const auto* types = static_cast<const xcb_atom_t*>(xcb_get_property_value(reply));
            // The first type the window lists is the one it prefers.
            normal = types[0] == normalTypeAtom_;
        }
        std::free(reply);
        return normal;
    }

    void activeWindowChanged() {
        const auto window = cardinal(connection_, root_, activeWindowAtom_).value_or(XCB_WINDOW_NONE);
        if (window == XCB_WINDOW_NONE) {
            lastPid_ = 0;  // nothing active: the next window activates its application again
            return;
        }
        const auto pid = cardinal(connection_, window, pidAtom_);
        // With process 100 active, another window of 100 gives no notice, and a window without a
        // process leaves 100 remembered. After a moment with no active window the value is 0, so
        // 100 is announced again.
        if (!pid || *pid == 0 || *pid == lastPid_)
            return;  // no process to tell, or another window of the same application
        lastPid_ = *pid;
        ActivatedApplication application;
        application.processIdentifier = pid_t(*pid);
        application.isRegular = isNormalWindow(window);
        identify(application);
        std::uint64_t generation;
        {
            std::lock_guard guard(handlers_->lock);
            if (!handlers_->onActivated)
                return;
            generation = handlers_->generation;
        }
        // The closure holds the shared handlers and not this object, so it can still run after the
        // object is gone.
        foundation::MainQueue::post([handlers = handlers_, generation, application] {
            std::function<void(const ActivatedApplication&)> handler;
            {
                std::lock_guard guard(handlers->lock);
                if (handlers->generation != generation)
                    return;
                handler = handlers->onActivated;
            }
            // Called on a copy with the lock released, so the handler may itself set a new handler
            // without deadlocking.
            if (handler)
                handler(application);
        });
    }

    void desktopChanged() {
        const auto desktop = cardinal(connection_, root_, currentDesktopAtom_);
        // Going from desktop 0 to 1 gives a notice, and writing 1 again gives none. If the
        // property was missing at the start, its first value counts as a change; if it disappears,
        // the last value is kept.
        if (!desktop || desktop == lastDesktop_)
            return;
        lastDesktop_ = desktop;
        std::uint64_t generation;
        {
            std::lock_guard guard(handlers_->lock);
            if (!handlers_->onSpaceChanged)
                return;
            generation = handlers_->generation;
        }
        foundation::MainQueue::post([handlers = handlers_, generation] {
            std::function<void()> handler;
            {
                std::lock_guard guard(handlers->lock);
                if (handlers->generation != generation)
                    return;
                handler = handlers->onSpaceChanged;
            }
            if (handler)
                handler();
        });
    }

    XScreenConnection display_;  // closed last, once the event thread has stopped
    bool triedToStart_ = false;
    xcb_connection_t* connection_ = nullptr;
    xcb_window_t root_ = XCB_WINDOW_NONE;
    xcb_atom_t activeWindowAtom_ = XCB_ATOM_NONE, currentDesktopAtom_ = XCB_ATOM_NONE, pidAtom_ = XCB_ATOM_NONE;
    xcb_atom_t windowTypeAtom_ = XCB_ATOM_NONE, normalTypeAtom_ = XCB_ATOM_NONE;
    // The event thread's own after start.
    std::uint32_t lastPid_ = 0;
    std::optional<std::uint32_t> lastDesktop_;
    // Shared ownership lets notices still in the main queue outlive this object.
    std::shared_ptr<Handlers> handlers_ = std::make_shared<Handlers>();
    XEventThread events_;
};

}  // namespace

std::shared_ptr<WorkspaceNotices> WorkspaceNotices::system() {
    return std::make_shared<X11WorkspaceNotices>(std::nullopt);
}

std::shared_ptr<WorkspaceNotices> WorkspaceNotices::onDisplay(const std::string& displayName) {
    return std::make_shared<X11WorkspaceNotices>(displayName);
}

}  // namespace vintrel::system
