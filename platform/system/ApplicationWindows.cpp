/*
 * Finds the windows belonging to a set of processes and sends them requests to close. askToClose()
 * looks up the atoms once, learns whether the window manager handles closing, then walks
 * topLevelWindows() and matches process ids read with values(). Requests go out through
 * sendClientMessage(), and a final round trip pushes them to the server before the connection goes
 * away. Nothing waits for a window to close.
 */
#include "platform/system/ApplicationWindows.h"

#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "platform/system/XScreenConnection.h"

namespace vintrel::system::ApplicationWindows {

namespace {

template <class Reply>
using ReplyPointer = std::unique_ptr<Reply, decltype(&std::free)>;

xcb_atom_t atom(xcb_connection_t* c, const char* name) {
    // The 0 lets the server create a missing atom, so NONE here means that the request itself
    // failed.
    ReplyPointer<xcb_intern_atom_reply_t> reply(
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, std::uint16_t(std::strlen(name)), name), nullptr), &std::free);
    return reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
}

// The 32-bit values of a property (windows, atoms, cardinals); empty when it is missing.
std::vector<std::uint32_t> values(xcb_connection_t* c, xcb_window_t window, xcb_atom_t property, xcb_atom_t type) {
    ReplyPointer<xcb_get_property_reply_t> reply(
        xcb_get_property_reply(c, xcb_get_property(c, 0, window, property, type, 0, 4096), nullptr), &std::free);
    // A missing property is reported with format 0, so this test covers it too.
    if (!reply || reply->format != 32) return {};
    const auto* data = static_cast<const std::uint32_t*>(xcb_get_property_value(reply.get()));
    return std::vector<std::uint32_t>(data, data + xcb_get_property_value_length(reply.get()) / 4);
}

bool containsValue(const std::vector<std::uint32_t>& list, std::uint32_t value) {
    for (auto v : list)
        if (v == value) return true;
    return false;
}

// The top-level windows: the window manager's client list, or without one the root's children.
std::vector<xcb_window_t> topLevelWindows(xcb_connection_t* c, xcb_window_t root) {
    auto clients = values(c, root, atom(c, "_NET_CLIENT_LIST"), XCB_ATOM_WINDOW);
    // An empty list is treated like a missing one and leads to the root's children.
    if (!clients.empty()) return clients;
    ReplyPointer<xcb_query_tree_reply_t> tree(xcb_query_tree_reply(c, xcb_query_tree(c, root), nullptr), &std::free);
    if (!tree) return {};
    const xcb_window_t* children = xcb_query_tree_children(tree.get());
    return std::vector<xcb_window_t>(children, children + xcb_query_tree_children_length(tree.get()));
}

void sendClientMessage(xcb_connection_t* c, xcb_window_t destination, xcb_window_t window, xcb_atom_t type,
                       std::uint32_t mask, std::uint32_t data0, std::uint32_t data1) {
    // Zeroed so that the data words not set below go out as 0.
    xcb_client_message_event_t event{};
    event.response_type = XCB_CLIENT_MESSAGE;
    event.format = 32;
    event.window = window;
    event.type = type;
    event.data.data32[0] = data0;
    event.data.data32[1] = data1;
    // The event goes to `destination`, while event.window names the window it is about; the two
    // differ when the window manager is asked.
    xcb_send_event(c, 0, destination, mask, reinterpret_cast<const char*>(&event));
}

}  // namespace

int askToClose(const std::set<pid_t>& pids) {
    if (pids.empty()) return 0;
    XScreenConnection x;
    if (!x.connect()) return 0;
    xcb_connection_t* c = x.connection();
    const xcb_window_t root = x.screen()->root;
    const xcb_atom_t wmPid = atom(c, "_NET_WM_PID");
    const xcb_atom_t closeWindow = atom(c, "_NET_CLOSE_WINDOW");
    const xcb_atom_t protocols = atom(c, "WM_PROTOCOLS");
    const xcb_atom_t deleteWindow = atom(c, "WM_DELETE_WINDOW");
    const bool managerCloses = containsValue(values(c, root, atom(c, "_NET_SUPPORTED"), XCB_ATOM_ATOM), closeWindow);

    int found = 0;
    for (xcb_window_t window : topLevelWindows(c, root)) {
        const auto pid = values(c, window, wmPid, XCB_ATOM_CARDINAL);
        // Windows that publish no process id cannot be matched and are left out of the count.
        if (pid.empty() || !pids.contains(pid_t(pid[0]))) continue;
        // Counted before a way to ask is chosen, so a window that supports neither way still adds
        // to the result.
        ++found;
        // Sent to the root with the substructure masks, because that is where a window manager
        // listens. The data words are the time and the source.
        if (managerCloses) {
            // Source 2: a pager or task list, which is what we are to the window manager.
            sendClientMessage(c, root, window, closeWindow,
                              XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY, XCB_CURRENT_TIME, 2);
        } else if (containsValue(values(c, window, protocols, XCB_ATOM_ATOM), deleteWindow)) {
            // With an empty mask the server delivers the event to the client that created the
            // window. The data order differs from the case above: first the protocol atom, then
            // the time.
            sendClientMessage(c, window, window, protocols, XCB_EVENT_MASK_NO_EVENT, deleteWindow, XCB_CURRENT_TIME);
        }
    }
    // A round trip before the connection closes: a server may drop what a client wrote just
    // before hanging up.
    std::free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
    return found;
}

}  // namespace vintrel::system::ApplicationWindows
