// vintrel_capture: waits until a window covers the whole X screen (the launcher, opened) and
// writes the screen to a PNG. A tool for scripts/run --screenshot, built with the tests.
//
//   vintrel_capture --wait-for-launcher FILE
#include <xcb/xcb.h>

#include <QGuiApplication>
#include <QImage>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <thread>

namespace {

template <typename T>
using Reply = std::unique_ptr<T, decltype(&std::free)>;

bool coversScreen(xcb_connection_t* c, xcb_screen_t* screen) {
    Reply<xcb_query_tree_reply_t> tree(xcb_query_tree_reply(c, xcb_query_tree(c, screen->root), nullptr), &std::free);
    if (!tree) return false;
    const xcb_window_t* children = xcb_query_tree_children(tree.get());
    for (int i = 0; i < xcb_query_tree_children_length(tree.get()); ++i) {
        Reply<xcb_get_window_attributes_reply_t> attributes(
            xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, children[i]), nullptr), &std::free);
        if (!attributes || attributes->map_state != XCB_MAP_STATE_VIEWABLE) continue;
        Reply<xcb_get_geometry_reply_t> geometry(xcb_get_geometry_reply(c, xcb_get_geometry(c, children[i]), nullptr), &std::free);
        if (geometry && geometry->x <= 0 && geometry->y <= 0 && geometry->width >= screen->width_in_pixels &&
            geometry->height >= screen->height_in_pixels)
            return true;
    }
    return false;
}

bool capture(xcb_connection_t* c, xcb_screen_t* screen, const char* file) {
    const int w = screen->width_in_pixels, h = screen->height_in_pixels;
    QImage image(w, h, QImage::Format_RGB32);
    // Row bands keep each request under the server's size limit.
    for (int y = 0; y < h; y += 64) {
        const int band = std::min(64, h - y);
        Reply<xcb_get_image_reply_t> reply(
            xcb_get_image_reply(c, xcb_get_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, screen->root, 0, std::int16_t(y), std::uint16_t(w), std::uint16_t(band), ~0u),
                                nullptr),
            &std::free);
        if (!reply || xcb_get_image_data_length(reply.get()) < w * band * 4) return false;
        for (int row = 0; row < band; ++row)
            std::memcpy(image.scanLine(y + row), xcb_get_image_data(reply.get()) + row * w * 4, std::size_t(w) * 4);
    }
    return image.save(QString::fromLocal8Bit(file), "PNG");
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3 || std::strcmp(argv[1], "--wait-for-launcher") != 0) {
        std::fprintf(stderr, "usage: vintrel_capture --wait-for-launcher FILE\n");
        return 2;
    }
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication application(argc, argv);  // image encoders
    int screenNumber = 0;
    xcb_connection_t* c = xcb_connect(nullptr, &screenNumber);
    if (xcb_connection_has_error(c)) {
        std::fprintf(stderr, "vintrel_capture: no X display\n");
        return 1;
    }
    xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(c));
    for (int i = 0; i < screenNumber; ++i) xcb_screen_next(&it);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!coversScreen(c, it.data)) {
        if (std::chrono::steady_clock::now() > deadline) {
            std::fprintf(stderr, "vintrel_capture: the launcher did not open\n");
            return 1;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    // The opening spring settles well within a second.
    std::this_thread::sleep_for(std::chrono::milliseconds(1200));
    const bool written = capture(c, it.data, argv[2]);
    xcb_disconnect(c);
    if (!written) std::fprintf(stderr, "vintrel_capture: could not write %s\n", argv[2]);
    return written ? 0 : 1;
}
