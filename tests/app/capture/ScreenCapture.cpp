// vintrel_capture: waits until a window covers the whole X screen (the launcher, opened) and
// writes the screen to a PNG once what it shows has settled. A tool for scripts/run
// --screenshot, built with the tests.
//
//   vintrel_capture --wait-for-launcher FILE
//   vintrel_capture --covered SECONDS      exits 0 once the screen is covered within SECONDS
#include <xcb/xcb.h>

#include <QGuiApplication>
#include <QImage>
#include <chrono>
#include <cstdio>
#include <cstdlib>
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

QImage grab(xcb_connection_t* c, xcb_screen_t* screen) {
    const int w = screen->width_in_pixels, h = screen->height_in_pixels;
    QImage image(w, h, QImage::Format_RGB32);
    // Row bands keep each request under the server's size limit.
    for (int y = 0; y < h; y += 64) {
        const int band = std::min(64, h - y);
        Reply<xcb_get_image_reply_t> reply(
            xcb_get_image_reply(c, xcb_get_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, screen->root, 0, std::int16_t(y), std::uint16_t(w), std::uint16_t(band), ~0u),
                                nullptr),
            &std::free);
        if (!reply || xcb_get_image_data_length(reply.get()) < w * band * 4) return QImage();
        for (int row = 0; row < band; ++row)
            std::memcpy(image.scanLine(y + row), xcb_get_image_data(reply.get()) + row * w * 4, std::size_t(w) * 4);
    }
    return image;
}

// Nearly every pixel black: the launcher has not drawn its backdrop yet.
bool isBlank(const QImage& image) {
    const QImage small = image.scaled(64, 40);
    for (int y = 0; y < small.height(); ++y)
        for (int x = 0; x < small.width(); ++x)
            if (qGray(small.pixel(x, y)) > 8) return false;
    return true;
}

bool awaitCovered(xcb_connection_t* c, xcb_screen_t* screen, std::chrono::seconds limit) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (!coversScreen(c, screen)) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    const bool coveredMode = argc == 3 && std::strcmp(argv[1], "--covered") == 0;
    if (argc != 3 || (!coveredMode && std::strcmp(argv[1], "--wait-for-launcher") != 0)) {
        std::fprintf(stderr, "usage: vintrel_capture --wait-for-launcher FILE | --covered SECONDS\n");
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
    if (coveredMode) {
        const bool covered = awaitCovered(c, it.data, std::chrono::seconds(std::atoi(argv[2])));
        xcb_disconnect(c);
        return covered ? 0 : 1;
    }
    if (!awaitCovered(c, it.data, std::chrono::seconds(60))) {
        std::fprintf(stderr, "vintrel_capture: the launcher did not open\n");
        return 1;
    }
    // The opening spring and the desktop picture's first blur take their time (longer on a
    // busy machine): take the screen once two looks half a second apart agree and show more
    // than black, or what it shows after twenty seconds.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    QImage previous = grab(c, it.data);
    for (;;) {
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        QImage now = grab(c, it.data);
        const bool settled = !now.isNull() && now == previous && !isBlank(now);
        previous = std::move(now);
        if (settled || std::chrono::steady_clock::now() > deadline) break;
    }
    xcb_disconnect(c);
    const bool written = !previous.isNull() && previous.save(QString::fromLocal8Bit(argv[2]), "PNG");
    if (!written) std::fprintf(stderr, "vintrel_capture: could not write %s\n", argv[2]);
    return written ? 0 : 1;
}
