// Our windows, views and drawn elements as Qt's accessible objects: Qt's own bridge (AT-SPI on
// Linux) serves them to the desktop's readers. Nothing here runs until a reader asks Qt for a
// window's object; events are posted only while Qt's bridge is active.
#include <QAccessible>
#include <QAccessibleApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QGuiApplication>
#include <QWindow>
#include <algorithm>
#include <cmath>
#include <unordered_map>

#include "platform/foundation/MainQueue.h"
#include "platform/ui/Accessibility.h"
#include "platform/ui/AccessibilityNode.h"
#include "platform/ui/AccessibilityPrivate.h"
#include "platform/ui/View.h"
#include "platform/ui/Window.h"
#include "platform/ui/WindowBackend.h"
#include "platform/ui/WindowRegistry.h"

namespace vintrel::ui {

namespace {

// The property our native windows carry: the number of the window they show.
constexpr const char* windowNumberProperty = "vintrelWindowNumber";

// Null when there is no window or it has no backend yet; callers test for that before they hand
// the result to Qt.
QWindow* nativeWindowOf(const std::shared_ptr<Window>& window) {
    if (!window || !window->backend()) return nullptr;
    return static_cast<QWindow*>(window->backend()->nativeHandle());
}

// Several roles share one Qt role: a toggle button is a Button like any other, and only its
// checkable and checked states tell them apart. The switch has no default, so a compiler that
// checks enum switches points here when a role is added; the return after it covers a value
// outside the enum.
QAccessible::Role qtRole(AccessibilityRole role) {
    switch (role) {
    case AccessibilityRole::window: return QAccessible::Window;
    case AccessibilityRole::dialog: return QAccessible::Dialog;
    case AccessibilityRole::group: return QAccessible::Grouping;
    case AccessibilityRole::list: return QAccessible::List;
    case AccessibilityRole::button: return QAccessible::Button;
    case AccessibilityRole::toggleButton: return QAccessible::Button;
    case AccessibilityRole::checkBox: return QAccessible::CheckBox;
    case AccessibilityRole::radioButton: return QAccessible::RadioButton;
    case AccessibilityRole::radioGroup: return QAccessible::Grouping;
    case AccessibilityRole::textField: return QAccessible::EditableText;
    case AccessibilityRole::staticText: return QAccessible::StaticText;
    case AccessibilityRole::slider: return QAccessible::Slider;
    case AccessibilityRole::spinBox: return QAccessible::SpinBox;
    case AccessibilityRole::popUpButton: return QAccessible::ComboBox;
    case AccessibilityRole::tabList: return QAccessible::PageTabList;
    case AccessibilityRole::tab: return QAccessible::PageTab;
    case AccessibilityRole::scrollArea: return QAccessible::Pane;
    case AccessibilityRole::image: return QAccessible::Graphic;
    case AccessibilityRole::progressIndicator: return QAccessible::ProgressBar;
    case AccessibilityRole::separator: return QAccessible::Separator;
    }
    return QAccessible::Grouping;
}

QString qt(const std::string& text) { return QString::fromStdString(text); }

// Tells readers an object's new description. Qt's bridge sends the object itself as the value of
// a description change, where readers expect the text and speak nothing, or fail, on anything
// else; so the change is sent here on the bridge's own connection to the accessibility bus, at
// the path the bridge gives the object, with the text as its value. Qt's event is the fallback
// when that connection is not there.
void postDescriptionChange(QAccessibleInterface* iface) {
    // This constructor attaches to a connection already open under that name and opens none
    // itself, so without one isConnected() is false and the fallback below runs.
    QDBusConnection bus(QStringLiteral("a11y"));
    if (!bus.isConnected()) {
        QAccessibleEvent event(iface, QAccessible::DescriptionChanged);
        QAccessible::updateAccessibility(&event);
        return;
    }
    // The path ends in the id under which Qt's cache knows the object: id 42 gives
    // /org/a11y/atspi/accessible/42.
    const QString path =
        QStringLiteral("/org/a11y/atspi/accessible/") + QString::number(QAccessible::uniqueId(iface));
    QDBusMessage signal =
        QDBusMessage::createSignal(path, QStringLiteral("org.a11y.atspi.Event.Object"), QStringLiteral("PropertyChange"));
    // The order of the arguments is the bus's event layout: the property's name, two integers, the
    // value, then a map. QDBusVariant makes the text travel as a variant, which that layout asks
    // for; a bare string would change the message's signature.
    signal << QStringLiteral("accessible-description") << 0 << 0
           << QVariant::fromValue(QDBusVariant(iface->text(QAccessible::Description))) << QVariantMap();
    bus.send(signal);
}

class NodeInterface;

// The objects handed to Qt, by what they stand for. Qt's cache owns them; a window's object is
// Qt's own entry for the QWindow, the others are registered here and deleted when their view
// or element goes.
struct Registry {
    // Keyed by the address of the view or element. An entry has to go when its object does, or a
    // later object at the same address would be given the old one's interface.
    std::unordered_map<const void*, QAccessible::Id> ids;
    static Registry& shared() {
        static Registry registry;
        return registry;
    }
};
// Set with the first registration and not cleared afterwards. While it is false,
// accessibilityObjectGone returns after one test, so objects destroyed in a session without a
// reader cost no lookup.
bool anyRegistered = false;

QAccessibleInterface* interfaceFor(const AccessibilityNode& node);

// One Qt object for a window, view or drawn element. It keeps just the node and asks it anew at
// each call, so it needs no update when the view changes; what a reader has to hear unasked is
// posted by the functions further down.
class NodeInterface final : public QAccessibleInterface,
                            public QAccessibleActionInterface,
                            public QAccessibleValueInterface,
                            public QAccessibleTextInterface {
public:
    // The factory passes the QWindow for a window's object; interfaceFor passes null for views and
    // elements.
    NodeInterface(AccessibilityNode node, QWindow* native) : node_(std::move(node)), native_(native) {}

    // The node refers to its target weakly, so an object Qt still holds turns invalid once the
    // window, view or element is destroyed.
    bool isValid() const override { return node_.isValid(); }
    // Only a window's object stands for a Qt object (Qt keys its cache by it).
    QObject* object() const override { return native_; }
    QWindow* window() const override { return nativeWindowOf(node_.window()); }

    // Answers with the focused object when it lies anywhere below this one, found by climbing from
    // the focus. Null when this object has the focus itself, when the focus is in another branch,
    // or when the window is not the key window.
    QAccessibleInterface* focusChild() const override {
        auto w = node_.window();
        if (!w) return nullptr;
        auto focused = AccessibilityNode::focused(*w);
        if (!focused || *focused == node_) return nullptr;
        for (auto p = focused->parent(); p; p = p->parent())
            if (*p == node_) return interfaceFor(*focused);
        return nullptr;
    }
    // The node's search returns the deepest object at the point, so the loop climbs back to the
    // level just under this one. Asked of a window whose group holds a button, it finds the
    // button, climbs to the group, sees that the group's parent is the window and returns the
    // group.
    QAccessibleInterface* childAt(int x, int y) const override {
        auto found = node_.childAt({double(x), double(y)});
        if (!found || *found == node_) return nullptr;
        // Qt wants the direct child holding the point.
        for (auto n = *found; n.parent();) {
            auto p = *n.parent();
            if (p == node_) return interfaceFor(n);
            n = p;
        }
        return nullptr;
    }
    // A node without a parent, such as a window, hangs under the application's object.
    QAccessibleInterface* parent() const override {
        if (auto p = node_.parent()) return interfaceFor(*p);
        return QAccessible::queryAccessibleInterface(qApp);
    }
    // The children are gathered anew for each call, so an index is good only until the tree
    // changes; one out of range gives null.
    QAccessibleInterface* child(int index) const override {
        const auto all = node_.children();
        if (index < 0 || index >= int(all.size())) return nullptr;
        return interfaceFor(all[std::size_t(index)]);
    }
    int childCount() const override { return int(node_.children().size()); }
    // Compares nodes, not interface addresses, so the answer rests on what the two objects stand
    // for.
    int indexOfChild(const QAccessibleInterface* child) const override {
        if (!child) return -1;
        const auto all = node_.children();
        for (std::size_t i = 0; i < all.size(); ++i)
            if (static_cast<const NodeInterface*>(child)->node_ == all[i]) return int(i);
        return -1;
    }

    QString text(QAccessible::Text t) const override {
        switch (t) {
        case QAccessible::Name: return qt(node_.name());
        case QAccessible::Description: return qt(node_.description());
        case QAccessible::Value: return qt(node_.value());
        default: return {};
        }
    }
    void setText(QAccessible::Text, const QString&) override {}
    // Position and size are rounded separately, halves away from zero: x 10.5 and width 20.4
    // become 11 and 20.
    QRect rect() const override {
        const auto r = node_.screenFrame();
        return QRect(int(std::lround(r.minX())), int(std::lround(r.minY())), int(std::lround(r.width())),
                     int(std::lround(r.height())));
    }
    QAccessible::Role role() const override { return qtRole(node_.role()); }
    // One flag of ours feeds both invisible and offscreen. For a window, focused means that it is
    // the key window, which Qt calls active; postActivation relies on this to tell activation from
    // deactivation. A dialog is reported as modal by its role alone.
    QAccessible::State state() const override {
        const AccessibilityState s = node_.state();
        QAccessible::State state;
        state.focusable = s.focusable;
        state.focused = s.focused;
        state.selectable = s.selectable;
        state.selected = s.selected;
        state.checkable = s.checkable;
        state.checked = s.checked;
        state.disabled = s.disabled;
        state.invisible = s.invisible;
        state.offscreen = s.invisible;
        state.editable = s.editable;
        state.defaultButton = s.defaultButton;
        state.active = node_.role() == AccessibilityRole::window && s.focused;
        if (node_.role() == AccessibilityRole::dialog) state.modal = true;
        return state;
    }

    // Decided at each call, because what a node offers can change, as when a pop-up button gains a
    // title to read. A slider has no press but still gets the action interface, for increase and
    // decrease. The casts matter: the result travels as void*, and each base class sits at its own
    // address inside this object, so a plain this would point at the wrong one.
    void* interface_cast(QAccessible::InterfaceType type) override {
        switch (type) {
        case QAccessible::ActionInterface:
            return node_.hasPress() || node_.hasShowMenu() || node_.valueRange() ? static_cast<QAccessibleActionInterface*>(this)
                                                                                  : nullptr;
        case QAccessible::ValueInterface:
            return node_.valueRange() ? static_cast<QAccessibleValueInterface*>(this) : nullptr;
        case QAccessible::TextInterface:
            return node_.text() ? static_cast<QAccessibleTextInterface*>(this) : nullptr;
        default: return nullptr;
        }
    }

    // ---- Actions: the default action does what a click does.
    QStringList actionNames() const override {
        // The default action comes first, under the name that fits the role: toggle for a check
        // box, set focus for a text field, press for the rest. A slider lists only increase and
        // decrease. doAction must accept each name given here.
        QStringList names;
        if (node_.hasPress()) {
            const auto r = node_.role();
            if (r == AccessibilityRole::checkBox || r == AccessibilityRole::toggleButton) names << toggleAction();
            else if (r == AccessibilityRole::textField) names << setFocusAction();
            else names << pressAction();
        }
        if (node_.hasShowMenu()) names << showMenuAction();
        if (node_.valueRange()) names << increaseAction() << decreaseAction();
        return names;
    }
    void doAction(const QString& name) override {
        // A reader's call arrives inside Qt's D-Bus handling: act on the next turn, as a click
        // would (a menu runs a loop of its own until it closes).
        const bool press = name == pressAction() || name == toggleAction() || name == setFocusAction();
        if (press || name == showMenuAction()) {
            // The node is copied into the task instead of capturing this, since Qt may have
            // deleted this interface by the time the task runs. The copy holds its target weakly,
            // hence the validity test first.
            foundation::MainQueue::post([node = node_, press] {
                if (!node.isValid()) return;
                if (press) node.press();
                else node.showMenu();
            });
            return;
        }
        if (auto range = node_.valueRange()) {
            // A slider without a step of its own moves by a twentieth of its range: from 0 to 100
            // that is 5 for each action.
            const double step = range->step > 0 ? range->step : (range->maximum - range->minimum) / 20;
            node_.setValue(range->current + (name == increaseAction() ? step : -step));
        }
    }
    QStringList keyBindingsForAction(const QString&) const override { return {}; }

    // ---- Value (sliders)
    QVariant currentValue() const override { return node_.valueRange() ? node_.valueRange()->current : QVariant(); }
    // A value that does not convert to a number is ignored here; the node refuses infinities, NaN
    // and disabled sliders.
    void setCurrentValue(const QVariant& value) override {
        bool ok = false;
        const double v = value.toDouble(&ok);
        if (ok) node_.setValue(v);
    }
    // Without a range these getters return an invalid QVariant, not 0, which would read as a real
    // limit.
    QVariant maximumValue() const override { return node_.valueRange() ? node_.valueRange()->maximum : QVariant(); }
    QVariant minimumValue() const override { return node_.valueRange() ? node_.valueRange()->minimum : QVariant(); }
    // A step of 0 is passed on as it is; the twentieth used by doAction is not reported here.
    QVariant minimumStepSize() const override { return node_.valueRange() ? node_.valueRange()->step : QVariant(); }

    // ---- Text (text fields): the text and the caret; editing goes through the keyboard.
    QString fieldText() const { return node_.text() ? qt(node_.text()->text) : QString(); }
    // Both results are written before anything else, so a caller reads 0 and 0 for an index other
    // than 0 or an object without text. There is at most one selection.
    void selection(int index, int* start, int* end) const override {
        *start = *end = 0;
        if (index != 0) return;
        if (auto t = node_.text()) {
            *start = int(t->selectionStart);
            *end = int(t->selectionEnd);
        }
    }
    // A caret without a selection has equal start and end and counts as none.
    int selectionCount() const override {
        auto t = node_.text();
        return t && t->selectionEnd > t->selectionStart ? 1 : 0;
    }
    void addSelection(int, int) override {}
    void removeSelection(int) override {}
    void setSelection(int, int, int) override {}
    int cursorPosition() const override { return node_.text() ? int(node_.text()->caret) : 0; }
    void setCursorPosition(int) override {}
    // A negative end means the end of the text. With "hello", (1, 3) gives "el", (2, -1) gives
    // "llo" and (3, 1) gives nothing. The start is clamped first because it is then the lower
    // bound for the end, and std::clamp needs its lower bound not to exceed the upper.
    QString text(int start, int end) const override {
        const QString all = fieldText();
        start = std::clamp(start, 0, int(all.size()));
        end = end < 0 ? int(all.size()) : std::clamp(end, start, int(all.size()));
        return all.mid(start, end - start);
    }
    // Counted in UTF-16 units, as QString stores them; the node's caret and selection offsets use
    // the same unit.
    int characterCount() const override { return int(fieldText().size()); }
    // No positions of single characters are offered: an empty rectangle here, and -1 from
    // offsetAtPoint.
    QRect characterRect(int) const override { return {}; }
    int offsetAtPoint(const QPoint&) const override { return -1; }
    void scrollToSubstring(int, int) override {}
    // One run without attributes over the whole text: readers walk the runs to find what to
    // say (an empty run at the offset left them with no text at all).
    QString attributes(int offset, int* start, int* end) const override {
        // An offset equal to the count is accepted, so a caret behind the last character still
        // gets the run: with five characters, offset 5 gives 0 to 5, while 6 gives -1 and -1.
        const int count = characterCount();
        if (offset < 0 || offset > count) {
            *start = *end = -1;
            return {};
        }
        *start = 0;
        *end = count;
        return {};
    }

    const AccessibilityNode& node() const { return node_; }

private:
    AccessibilityNode node_;
    QWindow* native_;
};

// Gives the one Qt object for a node, making it on the first request, so that a reader meeting the
// same thing again gets the same id. Null for a node whose target is gone and for a window without
// a native one; callers then post nothing.
QAccessibleInterface* interfaceFor(const AccessibilityNode& node) {
    if (!node.isValid()) return nullptr;
    // A view or element can also be named "window", so the role alone does not prove that the node
    // is one. For a real window Qt is asked by its QWindow, and the factory below makes the object
    // the first time.
    if (node.role() == AccessibilityRole::window && !node.view() && !node.element()) {
        QWindow* native = nativeWindowOf(node.window());
        return native ? QAccessible::queryAccessibleInterface(native) : nullptr;
    }
    auto& ids = Registry::shared().ids;
    // An id that Qt no longer resolves falls through, and the new object's id replaces it.
    if (auto found = ids.find(node.identity()); found != ids.end())
        if (QAccessibleInterface* existing = QAccessible::accessibleInterface(found->second)) return existing;
    // There is no QObject behind this one whose destruction would make Qt drop it;
    // accessibilityObjectGone has to do that.
    auto* made = new NodeInterface(node, nullptr);
    ids[node.identity()] = QAccessible::registerAccessibleInterface(made);
    anyRegistered = true;
    return made;
}

// The application as readers meet it: its windows on screen. Windows kept hidden for their
// next show (and the ones Qt makes for itself) are nothing a user can reach.
class ApplicationInterface final : public QAccessibleApplication {
public:
    int childCount() const override { return int(shownWindows().size()); }
    QAccessibleInterface* child(int index) const override {
        const auto windows = shownWindows();
        if (index < 0 || index >= int(windows.size())) return nullptr;
        return QAccessible::queryAccessibleInterface(windows[std::size_t(index)]);
    }
    // Matches by QWindow. An object for a view or element has none, so it is not found here.
    int indexOfChild(const QAccessibleInterface* child) const override {
        if (!child) return -1;
        const auto windows = shownWindows();
        for (std::size_t i = 0; i < windows.size(); ++i)
            if (child->object() == windows[i]) return int(i);
        return -1;
    }

private:
    // Built anew for each call, and the one list behind count, child and index, so that the three
    // agree as long as no window is shown or hidden in between.
    static std::vector<QWindow*> shownWindows() {
        std::vector<QWindow*> shown;
        for (QWindow* window : QGuiApplication::topLevelWindows())
            if (window->isVisible() && window->property(windowNumberProperty).isValid()) shown.push_back(window);
        return shown;
    }
};

// Qt tries the class names of an object from the most derived upward, so a subclass of QWindow
// reaches the test for "QWindow" too. Null leaves the object to Qt's other factories, as happens
// for a window without our number or with a number the registry does not know.
QAccessibleInterface* factory(const QString& className, QObject* object) {
    if (object && object == qApp) return new ApplicationInterface;
    if (className != QLatin1String("QWindow") || !object) return nullptr;
    const QVariant number = object->property(windowNumberProperty);
    if (!number.isValid()) return nullptr;
    auto window = WindowRegistry::shared().windowWithNumber(number.toInt());
    if (!window) return nullptr;
    return new NodeInterface(AccessibilityNode::of(window), static_cast<QWindow*>(object));
}

// Held weakly, so remembering the focus does not keep an element alive; once it is destroyed the
// slot reads as null.
std::weak_ptr<AccessibilityElement>& focusedElementSlot() {
    static std::weak_ptr<AccessibilityElement> element;
    return element;
}

std::weak_ptr<View>& typingTargetSlot() {
    static std::weak_ptr<View> view;
    return view;
}

// The focused object's note and the object it was given to.
struct FocusedNote {
    // Only compared, not followed, so it does no harm that the object may be gone.
    const void* identity = nullptr;
    std::string text;
};
FocusedNote& focusedNote() {
    static FocusedNote note;
    return note;
}

// The event can live on the stack because Qt is done with it when updateAccessibility returns.
void postFocus(const AccessibilityNode& node) {
    if (QAccessibleInterface* iface = interfaceFor(node)) {
        QAccessibleEvent event(iface, QAccessible::Focus);
        QAccessible::updateAccessibility(&event);
    }
}

// A window went active or inactive (it took or gave up the keyboard): readers hear
// "window:activate" or "window:deactivate" for it, as its state says.
void postActivation(const Window& window) {
    // The node wants a shared pointer to a Window that is not const, while shared_from_this gives
    // a const one of a base type. The window must already be owned by a shared pointer.
    auto shared = std::static_pointer_cast<Window>(std::const_pointer_cast<Responder>(window.shared_from_this()));
    if (QAccessibleInterface* iface = interfaceFor(AccessibilityNode::of(shared))) {
        // This marks which state changed, not its new value, so active is set for a deactivation
        // too. The new value is read from the object's state().
        QAccessible::State changed;
        changed.active = true;
        QAccessibleStateChangeEvent event(iface, changed);
        QAccessible::updateAccessibility(&event);
    }
}

// Readers that start after a window took the keyboard hear where it is.
class ActivationObserver final : public QAccessible::ActivationObserver {
public:
    void accessibilityActiveChanged(bool active) override {
        if (!active) return;
        // Qt turns its bridge on inside its own D-Bus handling: tell on the next turn.
        foundation::MainQueue::post([] {
            // Asked again because the bridge may have been turned off before this turn came. No
            // window lost the keyboard here, so there is no old one to pass.
            if (!QAccessible::isActive()) return;
            if (auto key = WindowRegistry::shared().keyWindow()) detail::accessibilityKeyWindowChanged(nullptr, key.get());
        });
    }
};

}  // namespace

// ---- Elements

std::shared_ptr<AccessibilityElement> AccessibilityElement::create(Options options) {
    // The constructor is private, which std::make_shared could not reach. Elements must be born in
    // a shared pointer because setChildren uses weak_from_this.
    return std::shared_ptr<AccessibilityElement>(new AccessibilityElement(std::move(options)));
}

// Removes the object registered under this address before the address can be used again.
AccessibilityElement::~AccessibilityElement() { detail::accessibilityObjectGone(this); }

bool AccessibilityElement::press() {
    if (!options_.press) return false;
    // Runs a copy, because the action may call update() or release the element, which would
    // destroy the stored function in the middle of its call.
    auto press = options_.press;
    return press();
}

bool AccessibilityElement::showMenu() {
    if (!options_.showMenu) return false;
    // Copied for the same reason as in press().
    auto show = options_.showMenu;
    return show();
}

// Keeps the first place of a repeated child and drops nulls: a, b, a, null becomes a, b.
void AccessibilityElement::setChildren(std::vector<std::shared_ptr<AccessibilityElement>> children) {
    std::vector<std::shared_ptr<AccessibilityElement>> kept;
    for (auto& child : children) {
        if (!child || std::find(kept.begin(), kept.end(), child) != kept.end()) continue;
        // The link upward is weak, since the parent already owns the child and two strong links
        // would keep both alive for good.
        child->parent_ = weak_from_this();
        kept.push_back(std::move(child));
    }
    children_ = std::move(kept);
}

// Climbs to the top ancestor, whose own host counts; a nested element's host is used only once its
// parent is gone. So the drawing view needs to be set on the top elements alone.
std::shared_ptr<View> AccessibilityElement::hostView() const {
    if (auto p = parent_.lock()) return p->hostView();
    return host_.lock();
}

// ---- Notices

namespace Accessibility {

bool isActive() { return QAccessible::isActive(); }

// Giving the element already in the slot again posts nothing.
void setFocusedElement(const std::shared_ptr<AccessibilityElement>& element) {
    auto& slot = focusedElementSlot();
    if (slot.lock() == element) return;
    slot = element;
    // The slot is filled even while nobody listens, so a reader that starts later is told the
    // right place by accessibilityKeyWindowChanged.
    if (!isActive()) return;
    std::shared_ptr<Window> window;
    if (element)
        if (auto host = element->hostView()) window = host->window();
    if (element && window) {
        // Asks for the window's focus instead of posting the element itself: if the window is not
        // key nothing is posted, and if the host is hidden the first responder counts.
        if (auto focused = AccessibilityNode::focused(*window)) postFocus(*focused);
    } else if (auto key = WindowRegistry::shared().keyWindow()) {
        detail::accessibilityFocusMayHaveChanged(*key);
    }
}

std::shared_ptr<AccessibilityElement> focusedElement() { return focusedElementSlot().lock(); }

// Posts nothing; the target takes effect the next time AccessibilityNode::focused is asked.
void setTypingTarget(const std::shared_ptr<View>& view) { typingTargetSlot() = view; }
std::shared_ptr<View> typingTarget() { return typingTargetSlot().lock(); }

void setFocusedObjectNote(const std::string& note) {
    auto key = WindowRegistry::shared().keyWindow();
    auto focused = key ? AccessibilityNode::focused(*key) : std::nullopt;
    auto& kept = focusedNote();
    const void* identity = focused ? focused->identity() : nullptr;
    if (kept.identity == identity && kept.text == note) return;
    // Stored before the change is posted, because postDescriptionChange reads the description back
    // through accessibilityNoteOf. The note is tied to the object focused now, so it stops being
    // read once another object has the focus. An empty note is stored too, which silently ends the
    // previous one.
    kept = {identity, note};
    if (!isActive() || !focused || note.empty()) return;
    if (QAccessibleInterface* iface = interfaceFor(*focused)) postDescriptionChange(iface);
}

}  // namespace Accessibility

namespace detail {

void installAccessibilityFactory() {
    QAccessible::installFactory(&factory);
    // Static because Qt keeps the bare pointer, which must stay good after this function returns.
    static ActivationObserver observer;
    QAccessible::installActivationObserver(&observer);
}

// The address serves only as a key: this is called from a destructor, so the object must not be
// used.
void accessibilityObjectGone(const void* object) {
    if (!anyRegistered) return;
    auto& ids = Registry::shared().ids;
    auto found = ids.find(object);
    if (found == ids.end()) return;
    // Copied out first, since erasing the entry invalidates the iterator. Qt may have dropped the
    // interface already, hence the lookup before the deletion.
    const QAccessible::Id id = found->second;
    ids.erase(found);
    if (QAccessible::accessibleInterface(id)) QAccessible::deleteAccessibleInterface(id);
}

void forgetAccessibilityFocusedElement() {
    focusedElementSlot().reset();
    focusedNote() = {};
}

// Posts the focus even if it has not moved, and nothing when the window is not the key window.
void accessibilityFocusMayHaveChanged(const Window& window) {
    if (!QAccessible::isActive()) return;
    if (auto focused = AccessibilityNode::focused(window)) postFocus(*focused);
}

// Call this after the key window has changed, since readers get each window's new state from
// isKeyWindow(). The old window is reported before the new one, and the focused object last,
// inside a window already known to be active. Either pointer may be null.
void accessibilityKeyWindowChanged(const Window* old, const Window* now) {
    if (!QAccessible::isActive()) return;
    if (old) postActivation(*old);
    if (!now) return;
    postActivation(*now);
    if (auto focused = AccessibilityNode::focused(*now)) postFocus(*focused);
}

// A null identity gets the empty text even when a note was stored with no object focused. The
// reference is good until the note next changes.
const std::string& accessibilityNoteOf(const void* identity) {
    static const std::string none;
    const auto& note = focusedNote();
    return identity && note.identity == identity ? note.text : none;
}

// Call this once the field holds its new text; the old one comes from the caller. The change is
// told as the whole text replaced at offset 0: "cat" becoming "cart" is "cat" removed and "cart"
// inserted.
void accessibilityTextChanged(View& field, const std::string& oldText) {
    if (!QAccessible::isActive() || !field.window()) return;
    const auto node = AccessibilityNode::of(std::static_pointer_cast<View>(field.shared_from_this()));
    const auto text = node.text();
    if (!text) return;
    if (QAccessibleInterface* iface = interfaceFor(node)) {
        QAccessibleTextUpdateEvent event(iface, 0, qt(oldText), qt(text->text));
        QAccessible::updateAccessibility(&event);
    }
}

// A view that is no object of its own is not in the readers' tree, so a change to it is not told.
void accessibilityDescriptionChanged(View& view) {
    if (!QAccessible::isActive() || !view.window() || !AccessibilityNode::isObject(view)) return;
    const auto node = AccessibilityNode::of(std::static_pointer_cast<View>(view.shared_from_this()));
    if (QAccessibleInterface* iface = interfaceFor(node)) postDescriptionChange(iface);
}

// Only sliders have a range, so any other view ends at the test below.
void accessibilityValueChanged(View& view) {
    if (!QAccessible::isActive() || !view.window()) return;
    const auto node = AccessibilityNode::of(std::static_pointer_cast<View>(view.shared_from_this()));
    const auto range = node.valueRange();
    if (!range) return;
    if (QAccessibleInterface* iface = interfaceFor(node)) {
        QAccessibleValueChangeEvent event(iface, range->current);
        QAccessible::updateAccessibility(&event);
    }
}

}  // namespace detail

}  // namespace vintrel::ui
