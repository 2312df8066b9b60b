#include "platform/ui/XWindowSystemPrivate.h"

#include <sys/ipc.h>
#include <sys/shm.h>
#include <xcb/shm.h>
#include <xcb/xcb.h>

#include <QAbstractNativeEventFilter>
#include <QDeadlineTimer>
#include <QGuiApplication>
#include <QImage>
#include <QScreen>
#include <QWindow>
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/MainQueue.h"
#include "platform/graphics/ImagePrivate.h"
#include "platform/ui/Window.h"
#include "platform/ui/WindowBackend.h"
#include "platform/ui/WindowRegistry.h"

namespace vintrel::ui::xwindow {

namespace {

struct FreeDeleter {
    void operator()(void* p) const { std::free(p); }
};
template <typename T>
using Reply = std::unique_ptr<T, FreeDeleter>;

xcb_connection_t* connection() {
    auto* app = qGuiApp;
    if (!app) return nullptr;
    auto* x11 = app->nativeInterface<QNativeInterface::QX11Application>();
    return x11 ? x11->connection() : nullptr;
}

xcb_screen_t* firstScreen(xcb_connection_t* c) {
    auto it = xcb_setup_roots_iterator(xcb_get_setup(c));
    return it.rem ? it.data : nullptr;
}

xcb_atom_t atom(xcb_connection_t* c, const char* name) {
    Reply<xcb_intern_atom_reply_t> reply(
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, std::uint16_t(std::strlen(name)), name), nullptr));
    return reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
}

xcb_window_t nativeWindow(Window& window) {
    auto* backend = window.backend();
    auto* qwindow = backend ? static_cast<QWindow*>(backend->nativeHandle()) : nullptr;
    return qwindow && qwindow->handle() ? xcb_window_t(qwindow->winId()) : xcb_window_t(XCB_WINDOW_NONE);
}

// Rows of 32-bit pixels as the server sends them for a 24- or 32-bit TrueColor root: blue,
// green, red, padding (little-endian), `stride` bytes apart.
struct ServerPixels {
    const std::uint8_t* data;
    int width, height;
    std::size_t stride;
    const std::uint32_t* row(int y) const { return reinterpret_cast<const std::uint32_t*>(data + std::size_t(y) * stride); }
};

// Whether `image` (opaque, in the native format) shows `pixels`: the server's padding byte is
// not compared. Read in place, so that a capture of an unchanged screen makes no new picture
// (fresh memory costs a page fault per page, which on a virtual machine can take longer than
// the whole comparison).
bool showsServerPixels(const graphics::Image& image, const ServerPixels& server) {
    const QImage pixels = graphics::qImageOf(image);
    const int w = server.width, h = server.height;
    if (pixels.width() != w || pixels.height() != h || pixels.format() != graphics::nativeImageFormat) return false;
    for (int y = 0; y < h; ++y) {
        const auto* a = reinterpret_cast<const std::uint32_t*>(pixels.constScanLine(y));
        const auto* b = server.row(y);
        std::uint32_t differs = 0;
        for (int x = 0; x < w; ++x) differs |= (a[x] ^ (b[x] | 0xff000000u));
        if (differs) return false;
    }
    return true;
}

// The shared memory the server writes captures into, made once and kept: the server's first
// capture into a fresh segment faults in every page of it (about 20 ms for a 1512 × 982 screen),
// a capture into pages it has written before takes half a millisecond, and a plain GetImage,
// which sends the pixels through the socket, 3 to 30 ms.
struct CaptureSegment {
    xcb_connection_t* connection = nullptr;  // the connection the segment is attached on
    xcb_shm_seg_t id = 0;
    const std::uint8_t* memory = nullptr;
    std::size_t size = 0;
    xcb_connection_t* refusedBy = nullptr;  // a server that cannot share memory with us
};
std::mutex segmentMutex;
CaptureSegment segment;
std::uint64_t sharedCaptures = 0;
// The picture the last capture was made into, kept with the segment: once every picture made
// of that capture is gone (the window stayed hidden and gave back what it kept), the next
// capture is made into the same pages instead of fresh ones.
QImage spare;

// Lets go of the kept segment; the server detaches it too while `c` is the connection it is
// attached on (one that Qt has closed since is not touched).
void forgetSegment(xcb_connection_t* c) {
    if (segment.memory) {
        if (segment.connection == c) {
            xcb_shm_detach(c, segment.id);
            xcb_flush(c);
        }
        ::shmdt(segment.memory);
    }
    segment.connection = nullptr;
    segment.memory = nullptr;
    segment.size = 0;
}

// A segment of at least `size` bytes attached on `c`; false when the server cannot share
// memory with this process (a server on another machine, or one without the extension).
bool ensureSegment(xcb_connection_t* c, std::size_t size) {
    if (segment.connection != c) forgetSegment(c);
    if (segment.refusedBy == c) return false;
    if (segment.memory && segment.size >= size) return true;
    forgetSegment(c);
    const xcb_query_extension_reply_t* shm = xcb_get_extension_data(c, &xcb_shm_id);
    if (!shm || !shm->present) {
        segment.refusedBy = c;
        return false;
    }
    const int id = ::shmget(IPC_PRIVATE, size, IPC_CREAT | 0600);
    if (id < 0) return false;
    // This process only reads the pixels; the server attaches it writable to put them there.
    void* memory = ::shmat(id, nullptr, SHM_RDONLY);
    const xcb_shm_seg_t seg = xcb_generate_id(c);
    Reply<xcb_generic_error_t> error(
        memory == reinterpret_cast<void*>(-1) ? nullptr
                                              : xcb_request_check(c, xcb_shm_attach_checked(c, seg, std::uint32_t(id), 0)));
    // Removed at once: the segment goes when the last process lets go of it.
    ::shmctl(id, IPC_RMID, nullptr);
    if (memory == reinterpret_cast<void*>(-1)) return false;
    if (error) {
        ::shmdt(memory);
        segment.refusedBy = c;
        return false;
    }
    segment.connection = c;
    segment.id = seg;
    segment.memory = static_cast<const std::uint8_t*>(memory);
    segment.size = size;
    return true;
}

// The server's pixels as a picture: `previous` when it shows them already, else made in the
// spare picture's memory when nothing else holds it any more. Call with segmentMutex held.
graphics::Image pictureOf(const ServerPixels& server, const graphics::Image& previous) {
    if (showsServerPixels(previous, server)) return previous;
    const int w = server.width, h = server.height;
    if (spare.width() != w || spare.height() != h || !spare.isDetached()) spare = QImage(w, h, graphics::nativeImageFormat);
    if (spare.isNull()) return {};
    for (int y = 0; y < h; ++y) {
        const auto* in = server.row(y);
        auto* out = reinterpret_cast<std::uint32_t*>(spare.scanLine(y));
        // The padding byte becomes opaque alpha, as a conversion from RGB32 makes it.
        for (int x = 0; x < w; ++x) out[x] = in[x] | 0xff000000u;
    }
    return graphics::imageFromQImage(spare);
}

// The pixels of the root's `w` × `h` rectangle at (x, y) in the kept segment, rows of `w`
// pixels; null when the server cannot put them there. Call with segmentMutex held.
const std::uint8_t* readIntoSegment(xcb_connection_t* c, xcb_window_t root, int x, int y, int w, int h) {
    const std::size_t size = std::size_t(w) * h * 4;
    if (!ensureSegment(c, size)) return nullptr;
    Reply<xcb_shm_get_image_reply_t> reply(xcb_shm_get_image_reply(
        c,
        xcb_shm_get_image(c, root, std::int16_t(x), std::int16_t(y), std::uint16_t(w), std::uint16_t(h), ~0u,
                          XCB_IMAGE_FORMAT_Z_PIXMAP, segment.id, 0),
        nullptr));
    if (reply && reply->size >= size) return segment.memory;
    // Made again by the next capture, in case the server has let go of it.
    forgetSegment(c);
    return nullptr;
}

// The part of the root window inside `pixelRect`, on whole pixels; empty when none is, or
// when the root's pixels are not 32-bit TrueColor.
struct RootArea {
    xcb_window_t root = XCB_WINDOW_NONE;
    int x = 0, y = 0, w = 0, h = 0;
};
std::optional<RootArea> rootArea(xcb_connection_t* c, const graphics::Rect& pixelRect) {
    xcb_screen_t* screen = c ? firstScreen(c) : nullptr;
    if (!screen || (screen->root_depth != 24 && screen->root_depth != 32)) return std::nullopt;
    const int x0 = std::max(0, int(std::floor(pixelRect.minX())));
    const int y0 = std::max(0, int(std::floor(pixelRect.minY())));
    const int x1 = std::min(int(screen->width_in_pixels), int(std::ceil(pixelRect.maxX())));
    const int y1 = std::min(int(screen->height_in_pixels), int(std::ceil(pixelRect.maxY())));
    if (x1 <= x0 || y1 <= y0) return std::nullopt;
    return RootArea{screen->root, x0, y0, x1 - x0, y1 - y0};
}

}  // namespace

bool available() { return connection() != nullptr; }

graphics::Image captureRoot(const graphics::Rect& pixelRect, const graphics::Image& previous) {
    xcb_connection_t* c = connection();
    // Only what lies on the root window can be read.
    const auto area = rootArea(c, pixelRect);
    if (!area) return {};
    const auto [root, x, y, w, h] = *area;
    std::lock_guard lock(segmentMutex);
    if (const std::uint8_t* pixels = readIntoSegment(c, root, x, y, w, h)) {
        ++sharedCaptures;
        return pictureOf({pixels, w, h, std::size_t(w) * 4}, previous);
    }
    Reply<xcb_get_image_reply_t> reply(xcb_get_image_reply(
        c, xcb_get_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, root, std::int16_t(x), std::int16_t(y), std::uint16_t(w), std::uint16_t(h), ~0u),
        nullptr));
    if (!reply) return {};
    const int length = xcb_get_image_data_length(reply.get());
    if (length < w * h * 4) return {};
    return pictureOf({xcb_get_image_data(reply.get()), w, h, std::size_t(length) / h}, previous);
}

void prepareCapture(const graphics::Rect& pixelRect) {
    xcb_connection_t* c = connection();
    const auto area = rootArea(c, pixelRect);
    if (!area) return;
    std::lock_guard lock(segmentMutex);
    // One capture into the segment, and into the picture the next capture is made in, faults
    // their pages in off the show's path (the first touch of a page is what a screen-sized
    // picture costs most); both are kept from then on.
    if (const std::uint8_t* pixels = readIntoSegment(c, area->root, area->x, area->y, area->w, area->h))
        pictureOf({pixels, area->w, area->h, std::size_t(area->w) * 4}, {});
}

std::uint64_t capturesThroughSharedMemory() {
    std::lock_guard lock(segmentMutex);
    return sharedCaptures;
}

namespace {

// A viewable window typed _NET_WM_WINDOW_TYPE_DOCK: the child of the root that holds it (the
// window manager's frame around it, or the dock itself where no manager runs) and the dock's
// own rectangle in root pixels.
struct DockWindow {
    xcb_window_t topLevel = XCB_WINDOW_NONE;
    graphics::Rect pixels;
};

// The docks among the root's children and among the clients a window manager lists
// (_NET_CLIENT_LIST), which it keeps inside frames of its own, so their type is not on any
// child of the root. Questions go out in batches, a round trip each.
std::vector<DockWindow> dockWindows(xcb_connection_t* c, xcb_window_t root, const std::vector<xcb_window_t>& children) {
    const xcb_atom_t type = atom(c, "_NET_WM_WINDOW_TYPE"), dock = atom(c, "_NET_WM_WINDOW_TYPE_DOCK"),
                     clientList = atom(c, "_NET_CLIENT_LIST");
    if (type == XCB_ATOM_NONE || dock == XCB_ATOM_NONE) return {};
    std::vector<xcb_window_t> candidates = children;
    if (clientList != XCB_ATOM_NONE) {
        Reply<xcb_get_property_reply_t> clients(
            xcb_get_property_reply(c, xcb_get_property(c, 0, root, clientList, XCB_ATOM_WINDOW, 0, 4096), nullptr));
        if (clients && clients->format == 32) {
            const auto* listed = static_cast<const xcb_window_t*>(xcb_get_property_value(clients.get()));
            const int count = xcb_get_property_value_length(clients.get()) / 4;
            for (int i = 0; i < count; ++i)
                if (std::find(candidates.begin(), candidates.end(), listed[i]) == candidates.end())
                    candidates.push_back(listed[i]);
        }
    }
    struct Asked {
        xcb_get_property_cookie_t type;
        xcb_get_window_attributes_cookie_t attributes;
        xcb_get_geometry_cookie_t geometry;
        xcb_translate_coordinates_cookie_t origin;
    };
    std::vector<Asked> asked;
    asked.reserve(candidates.size());
    for (const xcb_window_t window : candidates)
        asked.push_back({xcb_get_property(c, 0, window, type, XCB_ATOM_ATOM, 0, 32), xcb_get_window_attributes(c, window),
                         xcb_get_geometry(c, window), xcb_translate_coordinates(c, window, root, 0, 0)});
    std::vector<DockWindow> docks;
    for (std::size_t i = 0; i < candidates.size(); ++i) {
        // Every reply is read, or xcb would keep it.
        Reply<xcb_get_property_reply_t> types(xcb_get_property_reply(c, asked[i].type, nullptr));
        Reply<xcb_get_window_attributes_reply_t> attributes(xcb_get_window_attributes_reply(c, asked[i].attributes, nullptr));
        Reply<xcb_get_geometry_reply_t> geometry(xcb_get_geometry_reply(c, asked[i].geometry, nullptr));
        Reply<xcb_translate_coordinates_reply_t> origin(xcb_translate_coordinates_reply(c, asked[i].origin, nullptr));
        if (!types || types->format != 32 || !attributes || attributes->map_state != XCB_MAP_STATE_VIEWABLE || !geometry ||
            !origin)
            continue;
        const auto* atoms = static_cast<const xcb_atom_t*>(xcb_get_property_value(types.get()));
        const int count = xcb_get_property_value_length(types.get()) / 4;
        if (std::find(atoms, atoms + count, dock) == atoms + count) continue;
        docks.push_back({candidates[i], graphics::Rect{double(origin->dst_x), double(origin->dst_y), double(geometry->width),
                                                       double(geometry->height)}});
    }
    // A managed dock's top-level window is the frame its manager reparented it into.
    for (DockWindow& found : docks) {
        for (int depth = 0; depth < 8 && std::find(children.begin(), children.end(), found.topLevel) == children.end(); ++depth) {
            Reply<xcb_query_tree_reply_t> tree(xcb_query_tree_reply(c, xcb_query_tree(c, found.topLevel), nullptr));
            if (!tree || tree->parent == XCB_WINDOW_NONE) break;
            found.topLevel = tree->parent;
        }
    }
    std::erase_if(docks, [&](const DockWindow& found) {
        return std::find(children.begin(), children.end(), found.topLevel) == children.end();
    });
    return docks;
}

// The root's children, bottom to top.
std::vector<xcb_window_t> rootChildren(xcb_connection_t* c, xcb_window_t root) {
    Reply<xcb_query_tree_reply_t> tree(xcb_query_tree_reply(c, xcb_query_tree(c, root), nullptr));
    if (!tree) return {};
    const xcb_window_t* children = xcb_query_tree_children(tree.get());
    return {children, children + xcb_query_tree_children_length(tree.get())};
}

}  // namespace

bool restackBelowLowestDock(Window& window) {
    xcb_connection_t* c = connection();
    xcb_screen_t* screen = c ? firstScreen(c) : nullptr;
    const xcb_window_t self = nativeWindow(window);
    if (!screen || self == XCB_WINDOW_NONE) return false;
    const std::vector<xcb_window_t> children = rootChildren(c, screen->root);
    const std::vector<DockWindow> docks = dockWindows(c, screen->root, children);
    // Children come bottom to top: the first dock met is the lowest.
    for (const xcb_window_t child : children) {
        if (child == self) continue;
        if (std::none_of(docks.begin(), docks.end(), [&](const DockWindow& dock) { return dock.topLevel == child; })) continue;
        const std::uint32_t values[] = {child, XCB_STACK_MODE_BELOW};
        xcb_configure_window(c, self, XCB_CONFIG_WINDOW_SIBLING | XCB_CONFIG_WINDOW_STACK_MODE, values);
        xcb_flush(c);
        return true;
    }
    return false;
}

std::optional<std::vector<graphics::Rect>> dockFrames() {
    xcb_connection_t* c = connection();
    xcb_screen_t* screen = c ? firstScreen(c) : nullptr;
    if (!screen) return std::nullopt;
    std::vector<graphics::Rect> frames;
    for (const DockWindow& dock : dockWindows(c, screen->root, rootChildren(c, screen->root))) frames.push_back(dock.pixels);
    return frames;
}

std::uint32_t foreignFocus(Window& window) {
    xcb_connection_t* c = connection();
    if (!c) return 0;
    Reply<xcb_get_input_focus_reply_t> reply(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
    if (!reply || reply->focus == XCB_WINDOW_NONE || reply->focus == XCB_INPUT_FOCUS_POINTER_ROOT) return 0;
    xcb_screen_t* screen = firstScreen(c);
    if (screen && reply->focus == screen->root) return 0;
    if (reply->focus == nativeWindow(window)) return 0;
    for (QWindow* own : QGuiApplication::allWindows())
        if (own->handle() && xcb_window_t(own->winId()) == reply->focus) return 0;
    return reply->focus;
}

bool isViewable(std::uint32_t xWindow) {
    xcb_connection_t* c = connection();
    if (!c || xWindow == 0) return false;
    Reply<xcb_get_window_attributes_reply_t> attributes(
        xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, xWindow), nullptr));
    return attributes && attributes->map_state == XCB_MAP_STATE_VIEWABLE;
}

namespace {

// The window the markers are set on, the property they change, and the last marker's notice:
// the connection is Qt's, so its notices reach us through a filter of Qt's event stream, in
// the order the server sent them.
struct CatchUpMarker final : QAbstractNativeEventFilter {
    xcb_window_t window = XCB_WINDOW_NONE;
    xcb_atom_t property = XCB_ATOM_NONE;
    // Markers sent and notices heard; notices come in the order the markers went, so a catch-up
    // nested in another's waiting (its event handling may ask for one) ends both in turn.
    std::uint64_t sent = 0;
    std::uint64_t noticed = 0;
    // Catch-ups answered once their notice comes, by whichever loop handles it (catchUpLater).
    struct Waiting {
        std::function<void(bool)> then;
        foundation::MainQueue::Token timeout = 0;
    };
    std::map<std::uint64_t, Waiting> waiting;

    bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override {
        if (type != "xcb_generic_event_t") return false;
        const auto* event = static_cast<const xcb_generic_event_t*>(message);
        if ((event->response_type & 0x7f) != XCB_PROPERTY_NOTIFY) return false;
        const auto* notice = reinterpret_cast<const xcb_property_notify_event_t*>(event);
        if (notice->window != window || notice->atom != property) return false;
        ++noticed;
        // Answered on the main queue's next turn: not from inside the event handling, and after
        // the input the notice's predecessors were turned into, which Qt has queued by now.
        while (!waiting.empty() && waiting.begin()->first <= noticed) {
            auto answered = std::move(waiting.begin()->second);
            waiting.erase(waiting.begin());
            foundation::MainQueue::cancel(answered.timeout);
            foundation::MainQueue::post([then = std::move(answered.then)] { then(true); });
        }
        return true;
    }
};

CatchUpMarker* catchUpMarker(xcb_connection_t* c) {
    static CatchUpMarker* marker = nullptr;
    if (marker) return marker;
    xcb_screen_t* screen = firstScreen(c);
    if (!screen) return nullptr;
    marker = new CatchUpMarker;  // kept for the process: Qt holds the filter
    marker->property = atom(c, "_VINTREL_CATCH_UP");
    marker->window = xcb_generate_id(c);
    const std::uint32_t events = XCB_EVENT_MASK_PROPERTY_CHANGE;
    xcb_create_window(c, XCB_COPY_FROM_PARENT, marker->window, screen->root, -1, -1, 1, 1, 0,
                      XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, XCB_CW_EVENT_MASK, &events);
    QCoreApplication::instance()->installNativeEventFilter(marker);
    return marker;
}

int& systemDragLoops() {
    static int depth = 0;
    return depth;
}

// Sends the next marker; its number.
std::uint64_t sendMarker(xcb_connection_t* c, CatchUpMarker& marker) {
    const std::uint64_t mine = ++marker.sent;
    const std::uint32_t value = 0;
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, marker.window, marker.property, XCB_ATOM_CARDINAL, 32, 1, &value);
    xcb_flush(c);
    return mine;
}

}  // namespace

namespace {

// Qt takes up the latest time any event names as the time of its own requests (a selection
// claimed, a pointer grabbed, an input focus asked for), and only ever moves it forward. Other
// programs name times of their own: a GTK file manager taking a drop asks for the files at a
// time of its own clock (seconds since 1970), weeks ahead of the server's. X ignores every later
// request that names a time ahead of its own: the next drag's claim of the dragged data, its
// pointer grab, a claim of the clipboard. Whenever Qt's time has run
// ahead of the server's, this brings it back: the server is asked for its time (a property
// appended to, which changes nothing, on a window of our own), and Qt is then shown selection
// notices on that window whose times go forward round the clock (less than half of it each, so
// Qt takes each up) until they reach the server's.
//
// Never while a system drag runs: the file manager asks for the data at its own time and then
// again at the same time, and the drag answers the second request only because its positions
// carried that time meanwhile.
struct ServerTimeKeeper final : QAbstractNativeEventFilter {
    xcb_connection_t* c = nullptr;
    xcb_window_t window = XCB_WINDOW_NONE;
    xcb_atom_t clockProperty = XCB_ATOM_NONE;
    xcb_atom_t stepSelection = XCB_ATOM_NONE;
    // The time Qt holds, as far as the events it took times from tell; the latest time the
    // server itself stamped an event with.
    xcb_timestamp_t adopted = XCB_CURRENT_TIME;
    xcb_timestamp_t server = XCB_CURRENT_TIME;
    bool asked = false;
    // The input extension's events, which Qt reads the pointer, keys and touches from (and takes
    // their times up) in place of the core ones; 0 where the server has none.
    std::uint8_t inputExtension = 0;

    // Ahead by more than this and the time is not the server's (a clock of another program's).
    static constexpr std::int32_t margin = 60 * 1000;

    static bool later(xcb_timestamp_t a, xcb_timestamp_t b) {
        return std::int32_t(a - b) > 0 || b == XCB_CURRENT_TIME;
    }
    bool ahead() const {
        return adopted != XCB_CURRENT_TIME && server != XCB_CURRENT_TIME && std::int32_t(adopted - server) > margin;
    }
    void adopt(xcb_timestamp_t time) {
        if (time != XCB_CURRENT_TIME && later(time, adopted)) adopted = time;
    }
    void askServerTime() {
        if (asked || SystemDragLoop::isRunning()) return;
        asked = true;
        xcb_change_property(c, XCB_PROP_MODE_APPEND, window, clockProperty, XCB_ATOM_CARDINAL, 32, 0, nullptr);
        xcb_flush(c);
    }
    void stepTo(xcb_timestamp_t now) {
        const xcb_timestamp_t distance = now - adopted;  // forward, round the clock
        for (const xcb_timestamp_t time : {xcb_timestamp_t(adopted + distance / 3), xcb_timestamp_t(adopted + distance / 3 * 2), now}) {
            xcb_selection_notify_event_t notice{};
            notice.response_type = XCB_SELECTION_NOTIFY;
            notice.time = time;
            notice.requestor = window;
            notice.selection = stepSelection;
            xcb_send_event(c, 0, window, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&notice));
        }
        xcb_flush(c);
    }

    // The input extension's key, button, motion, crossing, focus and touch events.
    static bool isTimedInput(std::uint16_t type) { return (type >= 2 && type <= 10) || (type >= 18 && type <= 20); }

    bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override {
        if (type != "xcb_generic_event_t") return false;
        const auto* event = static_cast<const xcb_generic_event_t*>(message);
        const bool sent = (event->response_type & 0x80) != 0;
        switch (event->response_type & 0x7f) {
        case XCB_KEY_PRESS:
        case XCB_KEY_RELEASE:
        case XCB_BUTTON_PRESS:
        case XCB_BUTTON_RELEASE:
        case XCB_MOTION_NOTIFY:
        case XCB_ENTER_NOTIFY:
        case XCB_LEAVE_NOTIFY: {
            const xcb_timestamp_t time = reinterpret_cast<const xcb_key_press_event_t*>(event)->time;
            if (!sent) server = time;
            adopt(time);
            break;
        }
        case XCB_PROPERTY_NOTIFY: {
            const auto* notice = reinterpret_cast<const xcb_property_notify_event_t*>(event);
            if (!sent) server = notice->time;
            if (!sent && notice->window == window && notice->atom == clockProperty) {
                asked = false;
                if (ahead() && !SystemDragLoop::isRunning()) stepTo(notice->time);
                return true;
            }
            adopt(notice->time);
            break;
        }
        case XCB_SELECTION_CLEAR:
            adopt(reinterpret_cast<const xcb_selection_clear_event_t*>(event)->time);
            break;
        case XCB_SELECTION_REQUEST:
            adopt(reinterpret_cast<const xcb_selection_request_event_t*>(event)->time);
            break;
        case XCB_SELECTION_NOTIFY: {
            const auto* notice = reinterpret_cast<const xcb_selection_notify_event_t*>(event);
            // Our own steps go on to Qt, which takes up their times.
            if (notice->requestor == window && notice->selection == stepSelection) {
                adopted = notice->time;
                return false;
            }
            adopt(notice->time);
            break;
        }
        case XCB_GE_GENERIC: {
            // Missing these, the time Qt holds was lost sight of: a release brought Qt back from
            // a time past half the clock's round ahead (which reads as behind), unseen here, and
            // a time of another program's taken up after it was never set right, so that X
            // ignored the next drag's claim of its data.
            const auto* generic = reinterpret_cast<const xcb_ge_generic_event_t*>(event);
            if (inputExtension == 0 || generic->extension != inputExtension || !isTimedInput(generic->event_type)) return false;
            // Each of them names its time after its type and device, 12 bytes in.
            xcb_timestamp_t time;
            std::memcpy(&time, reinterpret_cast<const std::uint8_t*>(event) + 12, sizeof time);
            if (!sent) server = time;
            adopt(time);
            break;
        }
        default:
            return false;
        }
        if (ahead()) askServerTime();
        return false;
    }
};

ServerTimeKeeper*& serverTimeKeeper() {
    static ServerTimeKeeper* keeper = nullptr;
    return keeper;
}

}  // namespace

void keepTimeWithServer() {
    xcb_connection_t* c = connection();
    xcb_screen_t* screen = c ? firstScreen(c) : nullptr;
    if (!screen || serverTimeKeeper()) return;
    auto* keeper = new ServerTimeKeeper;  // kept for the process: Qt holds the filter
    keeper->c = c;
    keeper->clockProperty = atom(c, "_VINTREL_SERVER_TIME");
    keeper->stepSelection = atom(c, "_VINTREL_TIME_STEP");
    keeper->window = xcb_generate_id(c);
    constexpr char inputName[] = "XInputExtension";
    Reply<xcb_query_extension_reply_t> input(
        xcb_query_extension_reply(c, xcb_query_extension(c, sizeof inputName - 1, inputName), nullptr));
    if (input && input->present) keeper->inputExtension = input->major_opcode;
    const std::uint32_t events = XCB_EVENT_MASK_PROPERTY_CHANGE;
    xcb_create_window(c, XCB_COPY_FROM_PARENT, keeper->window, screen->root, -1, -1, 1, 1, 0, XCB_WINDOW_CLASS_INPUT_ONLY,
                      XCB_COPY_FROM_PARENT, XCB_CW_EVENT_MASK, &events);
    xcb_flush(c);
    serverTimeKeeper() = keeper;
    QCoreApplication::instance()->installNativeEventFilter(keeper);
}

SystemDragLoop::SystemDragLoop() { ++systemDragLoops(); }
SystemDragLoop::~SystemDragLoop() {
    // The drag is over: a time a drop target named meanwhile is set right before the next one.
    if (--systemDragLoops() == 0 && serverTimeKeeper() && serverTimeKeeper()->ahead()) serverTimeKeeper()->askServerTime();
}
bool SystemDragLoop::isRunning() { return systemDragLoops() > 0; }

void catchUpLater(double timeoutSeconds, std::function<void(bool)> then) {
    xcb_connection_t* c = connection();
    CatchUpMarker* marker = c ? catchUpMarker(c) : nullptr;
    if (!marker) {
        foundation::MainQueue::post([then = std::move(then)] { then(false); });
        return;
    }
    const std::uint64_t mine = sendMarker(c, *marker);
    const auto timeout = foundation::MainQueue::postAfter(timeoutSeconds, [marker, mine] {
        const auto found = marker->waiting.find(mine);
        if (found == marker->waiting.end()) return;
        auto late = std::move(found->second.then);
        marker->waiting.erase(found);
        late(false);
    });
    marker->waiting.emplace(mine, CatchUpMarker::Waiting{std::move(then), timeout});
}

void roundTrip() {
    xcb_connection_t* c = connection();
    if (!c) return;
    Reply<xcb_get_input_focus_reply_t> reply(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
}

bool catchUp(double timeoutSeconds) {
    if (SystemDragLoop::isRunning()) return false;
    xcb_connection_t* c = connection();
    CatchUpMarker* marker = c ? catchUpMarker(c) : nullptr;
    if (!marker) return false;
    const std::uint64_t mine = sendMarker(c, *marker);
    QDeadlineTimer deadline(std::int64_t(timeoutSeconds * 1000));
    while (marker->noticed < mine && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, int(std::clamp<std::int64_t>(deadline.remainingTime(), 1, 100)));
    // What the notice's predecessors were turned into (pointer and key input), which Qt queues
    // for its next turn, is delivered now.
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    return marker->noticed >= mine;
}

void setFocus(std::uint32_t xWindow) {
    xcb_connection_t* c = connection();
    if (!isViewable(xWindow)) return;
    xcb_set_input_focus(c, XCB_INPUT_FOCUS_PARENT, xWindow, XCB_CURRENT_TIME);
    xcb_flush(c);
}

bool takeKeyboardFocus(Window& window) {
    xcb_connection_t* c = connection();
    const xcb_window_t xWindow = c ? nativeWindow(window) : xcb_window_t{XCB_WINDOW_NONE};
    if (xWindow == XCB_WINDOW_NONE) return true;
    if (!isViewable(xWindow)) return false;
    // Qt asks for the focus with the latest time any event brought it, another program's
    // included: a file manager that took a drop asks for the files with a time of its own clock,
    // weeks ahead of the server's, and X ignores every later request naming such a time, so the
    // keys would go on to the other program beneath us. A show is the user's own request (a
    // shortcut, a second start, the tray), so the focus is set at the server's time.
    xcb_set_input_focus(c, XCB_INPUT_FOCUS_PARENT, xWindow, XCB_CURRENT_TIME);
    Reply<xcb_get_input_focus_reply_t> reply(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
    return reply && reply->focus == xWindow;
}

bool isXWayland(const XServerTraits& server) {
    return server.hasXWaylandExtension ||
           std::any_of(server.outputNames.begin(), server.outputNames.end(),
                       [](const std::string& name) { return name.starts_with("XWAYLAND"); });
}

bool isXWayland() {
    xcb_connection_t* c = connection();
    if (!c) return false;
    // A server stays what it is: asked once per connection.
    static xcb_connection_t* asked = nullptr;
    static bool answer = false;
    if (c != asked) {
        static constexpr char name[] = "XWAYLAND";
        Reply<xcb_query_extension_reply_t> reply(
            xcb_query_extension_reply(c, xcb_query_extension(c, sizeof name - 1, name), nullptr));
        XServerTraits server;
        server.hasXWaylandExtension = reply && reply->present;
        // Qt names an X screen after its RandR output.
        for (const QScreen* screen : QGuiApplication::screens()) server.outputNames.push_back(screen->name().toStdString());
        answer = isXWayland(server);
        asked = c;
    }
    return answer;
}

namespace {

// Far off any screen, where the compositor draws nothing of it (X coordinates are 16-bit).
constexpr std::int16_t repaintCompanionPosition = -10000;

// The window manager puts a companion into a frame of its own at the top of the X stacking
// order, at the top left of the screen, where weston draws nothing of it but X still finds it
// under the pointer: the clicks there went to the frame instead of the window beneath. Once
// the frame is there (the companion's reparent notice), our windows are raised above it again.
// Weston itself may still route a click in that corner to the frame now and then.
struct CompanionFrames final : QAbstractNativeEventFilter {
    std::vector<xcb_window_t> companions;

    bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override {
        if (type != "xcb_generic_event_t") return false;
        const auto* event = static_cast<const xcb_generic_event_t*>(message);
        if ((event->response_type & 0x7f) != XCB_REPARENT_NOTIFY) return false;
        const auto* notice = reinterpret_cast<const xcb_reparent_notify_event_t*>(event);
        if (std::find(companions.begin(), companions.end(), notice->window) == companions.end()) return false;
        // Not from inside the event handling.
        foundation::MainQueue::post([] { WindowRegistry::shared().restack(); });
        return true;
    }
};

CompanionFrames& companionFrames() {
    static CompanionFrames* frames = [] {
        auto* made = new CompanionFrames;
        QCoreApplication::instance()->installNativeEventFilter(made);
        return made;
    }();
    return *frames;
}

xcb_window_t makeRepaintCompanion(xcb_connection_t* c) {
    xcb_screen_t* screen = firstScreen(c);
    if (!screen) return XCB_WINDOW_NONE;
    const xcb_window_t companion = xcb_generate_id(c);
    const std::uint32_t values[] = {screen->black_pixel, XCB_EVENT_MASK_STRUCTURE_NOTIFY};
    xcb_create_window(c, XCB_COPY_FROM_PARENT, companion, screen->root, repaintCompanionPosition,
                      repaintCompanionPosition, 1, 1, 0, XCB_WINDOW_CLASS_INPUT_OUTPUT, XCB_COPY_FROM_PARENT,
                      XCB_CW_BACK_PIXEL | XCB_CW_EVENT_MASK, values);
    companionFrames().companions.push_back(companion);
    // A tooltip that names its window (WM_TRANSIENT_FOR, set at each map) is one weston maps
    // without activating it: the keyboard stays where it was.
    const xcb_atom_t tooltip = atom(c, "_NET_WM_WINDOW_TYPE_TOOLTIP");
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, companion, atom(c, "_NET_WM_WINDOW_TYPE"), XCB_ATOM_ATOM, 32, 1,
                        &tooltip);
    return companion;
}

}  // namespace

RepaintCompanion::~RepaintCompanion() {
    auto* c = static_cast<xcb_connection_t*>(connection_);
    if (window_ == XCB_WINDOW_NONE || c != connection()) return;
    std::erase(companionFrames().companions, xcb_window_t(window_));
    xcb_destroy_window(c, window_);
    xcb_flush(c);
}

void RepaintCompanion::frameSent(Window& window) {
    if (mapped_ || !isXWayland()) return;
    xcb_connection_t* c = connection();
    const xcb_window_t shown = nativeWindow(window);
    if (shown == XCB_WINDOW_NONE) return;
    if (window_ == XCB_WINDOW_NONE || connection_ != c) {
        window_ = makeRepaintCompanion(c);
        connection_ = c;
        if (window_ == XCB_WINDOW_NONE) return;
    }
    // The window's native one may have been made anew since the last show.
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, window_, XCB_ATOM_WM_TRANSIENT_FOR, XCB_ATOM_WINDOW, 32, 1, &shown);
    // Sent after the frame on the same connection, so the server has the window's pixels first.
    xcb_map_window(c, window_);
    xcb_flush(c);
    mapped_ = true;
}

void RepaintCompanion::windowHidden() {
    if (!mapped_) return;
    mapped_ = false;
    auto* c = static_cast<xcb_connection_t*>(connection_);
    if (c != connection()) return;
    xcb_unmap_window(c, window_);
    xcb_flush(c);
}

namespace {
std::optional<bool>& compositingManagerOverride() {
    static std::optional<bool> present;
    return present;
}
}  // namespace

void overrideCompositingManager(std::optional<bool> present) { compositingManagerOverride() = present; }

namespace {
std::optional<bool>& primaryButtonOverride() {
    static std::optional<bool> held;
    return held;
}
}  // namespace

void overridePrimaryButtonHeld(std::optional<bool> held) { primaryButtonOverride() = held; }

std::optional<bool> primaryButtonHeld() {
    if (const auto held = primaryButtonOverride()) return held;
    xcb_connection_t* c = connection();
    if (!c) return std::nullopt;
    Reply<xcb_query_pointer_reply_t> reply(xcb_query_pointer_reply(c, xcb_query_pointer(c, firstScreen(c)->root), nullptr));
    if (!reply) return std::nullopt;
    return (reply->mask & XCB_BUTTON_MASK_1) != 0;
}

bool hasCompositingManager() {
    if (const auto present = compositingManagerOverride()) return *present;
    xcb_connection_t* c = connection();
    if (!c) return false;
    // The screen Qt's connection was opened for; screen 0 unless DISPLAY says otherwise.
    const std::string name = "_NET_WM_CM_S0";
    const xcb_atom_t selection = atom(c, name.c_str());
    if (selection == XCB_ATOM_NONE) return false;
    Reply<xcb_get_selection_owner_reply_t> reply(
        xcb_get_selection_owner_reply(c, xcb_get_selection_owner(c, selection), nullptr));
    return reply && reply->owner != XCB_WINDOW_NONE;
}

}  // namespace vintrel::ui::xwindow
