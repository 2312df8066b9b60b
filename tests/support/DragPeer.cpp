// Another program for end-to-end tests: a plain X client window that takes drops (or refuses
// them), starts a drag of its own on a press, and can type itself as a dock at a rectangle.
// It prints what happens, one line each, for the test to read:
//   ready
//   enter                     (a drag came over it)
//   drop action=<copy|move|link> formats=<type,type,…>
//   data <type> <hex bytes>
//   drag                      (its drag starts now; later pointer moves are the drag's)
//   exec <copy|move|link|none>
//   key <text>                (a key came to it while it had the keyboard)
//
// vintrel_drag_peer --rect X,Y,W,H [--dock [--strut]] [--refuse] [--ask-ahead]
//                   [--offer TYPE=TEXT]… [--actions copy,move,link] [--take copy|move|link]
// The rectangle is in the server's top-down pixels; "\r\n" in an offered text is a line end.
// --ask-ahead also asks for a dragged file list at each position the drag reports and at the
// drop, with a time of its own clock far ahead of the server's, as GTK programs do.
// --strut reserves the rectangle's rows at the bottom edge as a bottom panel does, and, as the
// window manager would (none runs under the tests), takes them off the root's work area.
#include <xcb/xcb.h>

#include <QAbstractNativeEventFilter>
#include <QDrag>
#include <QDropEvent>
#include <QKeyEvent>
#include <QGuiApplication>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QRasterWindow>
#include <QScreen>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace {

const char* actionName(Qt::DropAction action) {
    switch (action) {
    case Qt::CopyAction: return "copy";
    case Qt::MoveAction: return "move";
    case Qt::LinkAction: return "link";
    default: return "none";
    }
}

void say(const std::string& line) {
    std::printf("%s\n", line.c_str());
    std::fflush(stdout);
}

struct Options {
    QRect geometry{600, 100, 300, 300};
    bool dock = false;
    bool strut = false;
    bool refuse = false;
    bool askAhead = false;
    std::vector<std::pair<QString, QByteArray>> offer;
    Qt::DropActions actions = Qt::CopyAction;
    // The action a drop is taken with; none: the one the source proposes.
    std::optional<Qt::DropAction> take;
};

class PeerWindow : public QRasterWindow {
public:
    explicit PeerWindow(Options options) : options_(std::move(options)) {}

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.fillRect(QRect(QPoint(0, 0), size()), options_.refuse ? QColor(160, 60, 60) : QColor(60, 140, 80));
    }
    void exposeEvent(QExposeEvent* e) override {
        QRasterWindow::exposeEvent(e);
        if (isExposed() && !announced_) {
            announced_ = true;
            say("ready");
        }
    }
    bool event(QEvent* e) override {
        switch (e->type()) {
        case QEvent::DragEnter:
            say("enter");
            [[fallthrough]];
        case QEvent::DragMove: {
            auto* move = static_cast<QDragMoveEvent*>(e);
            if (options_.refuse) {
                move->ignore();
            } else if (options_.take) {
                move->setDropAction(*options_.take);
                move->accept();
            } else {
                move->acceptProposedAction();
            }
            return true;
        }
        case QEvent::DragLeave:
            return true;
        case QEvent::Drop: {
            auto* drop = static_cast<QDropEvent*>(e);
            if (options_.refuse) {
                drop->ignore();
                return true;
            }
            if (options_.take) {
                drop->setDropAction(*options_.take);
                drop->accept();
            } else {
                drop->acceptProposedAction();
            }
            const QStringList formats = drop->mimeData()->formats();
            say(std::string("drop action=") + actionName(drop->dropAction()) + " formats=" +
                formats.join(',').toStdString());
            for (const QString& format : formats)
                say("data " + format.toStdString() + " " + drop->mimeData()->data(format).toHex().toStdString());
            return true;
        }
        default:
            return QRasterWindow::event(e);
        }
    }
    void mousePressEvent(QMouseEvent*) override {
        if (options_.offer.empty()) return;
        // From the event loop, as a drag source does.
        QTimer::singleShot(0, this, [this] {
            auto* mime = new QMimeData;
            for (const auto& [type, bytes] : options_.offer) mime->setData(type, bytes);
            QDrag drag(this);
            drag.setMimeData(mime);
            say("drag");
            const Qt::DropAction result = drag.exec(options_.actions);
            say(std::string("exec ") + actionName(result));
        });
    }

    void keyPressEvent(QKeyEvent* e) override { say("key " + e->text().toStdString()); }

private:
    Options options_;
    bool announced_ = false;
};

void typeAsDock(QWindow& window, bool reservesBottomRows) {
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    if (!x11) return;
    xcb_connection_t* c = x11->connection();
    auto intern = [c](const char* name) {
        auto* reply = xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, std::uint16_t(std::strlen(name)), name), nullptr);
        const xcb_atom_t atom = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
        std::free(reply);
        return atom;
    };
    const xcb_atom_t type = intern("_NET_WM_WINDOW_TYPE");
    const xcb_atom_t dock = intern("_NET_WM_WINDOW_TYPE_DOCK");
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, xcb_window_t(window.winId()), type, XCB_ATOM_ATOM, 32, 1, &dock);
    if (reservesBottomRows) {
        const QRect g = window.geometry();
        const QSize screen = window.screen()->geometry().size();
        const auto rows = std::uint32_t(std::max(0, screen.height() - g.y()));
        // left, right, top, bottom, then the start and end of each along its edge.
        const std::uint32_t strut[12] = {0, 0, 0, rows, 0, 0, 0, 0, 0, 0, std::uint32_t(g.x()), std::uint32_t(g.x() + g.width() - 1)};
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, xcb_window_t(window.winId()), intern("_NET_WM_STRUT_PARTIAL"),
                            XCB_ATOM_CARDINAL, 32, 12, strut);
        const std::uint32_t workArea[4] = {0, 0, std::uint32_t(screen.width()), std::uint32_t(screen.height()) - rows};
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, xcb_setup_roots_iterator(xcb_get_setup(c)).data->root,
                            intern("_NET_WORKAREA"), XCB_ATOM_CARDINAL, 32, 4, workArea);
    }
    xcb_flush(c);
}

xcb_atom_t internAtom(xcb_connection_t* c, const char* name) {
    auto* reply = xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, std::uint16_t(std::strlen(name)), name), nullptr);
    const xcb_atom_t atom = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    std::free(reply);
    return atom;
}

// The drag's data asked for at a time about three weeks past the one the drag's source names:
// a clock of its own (milliseconds since the machine started) rather than the server's.
class AheadOfTheServer : public QAbstractNativeEventFilter {
public:
    AheadOfTheServer(xcb_connection_t* c, xcb_window_t window)
        : c_(c),
          window_(window),
          position_(internAtom(c, "XdndPosition")),
          drop_(internAtom(c, "XdndDrop")),
          selection_(internAtom(c, "XdndSelection")),
          uriList_(internAtom(c, "text/uri-list")),
          property_(internAtom(c, "VINTREL_PEER_AHEAD")) {}
    bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override {
        if (type != "xcb_generic_event_t") return false;
        auto* event = static_cast<xcb_generic_event_t*>(message);
        const auto kind = event->response_type & 0x7f;
        // The answers to the window's own requests are this filter's; Qt asks through a window of
        // its own and waits for none of them.
        if (kind == XCB_SELECTION_NOTIFY)
            return reinterpret_cast<xcb_selection_notify_event_t*>(event)->requestor == window_;
        if (kind != XCB_CLIENT_MESSAGE) return false;
        auto* client = reinterpret_cast<xcb_client_message_event_t*>(event);
        // The source's time: a drop's third field, a position's fourth.
        if (client->type != position_ && client->type != drop_) return false;
        constexpr xcb_timestamp_t threeWeeks = 21u * 24 * 60 * 60 * 1000;
        const xcb_timestamp_t sourceTime = client->data.data32[client->type == drop_ ? 2 : 3];
        xcb_convert_selection(c_, window_, selection_, uriList_, property_, sourceTime + threeWeeks);
        xcb_flush(c_);
        return false;
    }

private:
    xcb_connection_t* c_;
    xcb_window_t window_;
    xcb_atom_t position_, drop_, selection_, uriList_, property_;
};

}  // namespace

int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    Options options;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        const bool hasValue = i + 1 < argc;
        if (arg == "--rect" && hasValue) {
            const QStringList parts = QString(argv[++i]).split(',');
            if (parts.size() == 4)
                options.geometry = QRect(parts[0].toInt(), parts[1].toInt(), parts[2].toInt(), parts[3].toInt());
        } else if (arg == "--dock") {
            options.dock = true;
        } else if (arg == "--strut") {
            options.strut = true;
        } else if (arg == "--refuse") {
            options.refuse = true;
        } else if (arg == "--ask-ahead") {
            options.askAhead = true;
        } else if (arg == "--offer" && hasValue) {
            const QString spec = argv[++i];
            const int at = spec.indexOf('=');
            QByteArray bytes = spec.mid(at + 1).toUtf8();
            bytes.replace("\\r\\n", "\r\n");
            options.offer.emplace_back(spec.left(at), bytes);
        } else if (arg == "--actions" && hasValue) {
            options.actions = {};
            for (const QString& name : QString(argv[++i]).split(',')) {
                if (name == "copy") options.actions |= Qt::CopyAction;
                if (name == "move") options.actions |= Qt::MoveAction;
                if (name == "link") options.actions |= Qt::LinkAction;
            }
        } else if (arg == "--take" && hasValue) {
            const QString name = argv[++i];
            options.take = name == "move" ? Qt::MoveAction : name == "link" ? Qt::LinkAction : Qt::CopyAction;
        }
    }
    PeerWindow window(options);
    window.setFlags(Qt::Window | Qt::FramelessWindowHint);
    window.setGeometry(options.geometry);
    window.create();
    if (options.dock) typeAsDock(window, options.strut);
    std::optional<AheadOfTheServer> ahead;
    if (auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>(); x11 && options.askAhead) {
        ahead.emplace(x11->connection(), xcb_window_t(window.winId()));
        app.installNativeEventFilter(&*ahead);
    }
    window.show();
    return app.exec();
}
