// The view tree as Qt's accessibility bridge serves it to the desktop's readers: the role,
// name, description and states of every control kind, what is left out, the elements a view
// draws itself, the focus, the screen rectangles and the default actions.
#include <gtest/gtest.h>

#include <QAccessible>
#include <QWindow>
#include <QGuiApplication>
#include <functional>
#include <string>
#include <vector>

#include "UiTestSupport.h"
#include "platform/ui/Accessibility.h"
#include "platform/ui/AccessibilityNode.h"
#include "platform/ui/Button.h"
#include "platform/ui/Checkbox.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/PopUpButton.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/SegmentedControl.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Switch.h"
#include "platform/ui/TextField.h"
#include "platform/ui/WindowBackend.h"

namespace vintrel::ui::test {
namespace {

using graphics::Rect;

QAccessibleInterface* windowInterface(Window& window) {
    return QAccessible::queryAccessibleInterface(static_cast<QWindow*>(window.backend()->nativeHandle()));
}

// Depth-first, the first object with `name`; null when none.
QAccessibleInterface* findNamed(QAccessibleInterface* root, const QString& name) {
    if (!root) return nullptr;
    if (root->text(QAccessible::Name) == name) return root;
    for (int i = 0; i < root->childCount(); ++i)
        if (auto* found = findNamed(root->child(i), name)) return found;
    return nullptr;
}

std::vector<QString> childNames(QAccessibleInterface* node) {
    std::vector<QString> names;
    for (int i = 0; i < node->childCount(); ++i) names.push_back(node->child(i)->text(QAccessible::Name));
    return names;
}

class AccessibilityTest : public UiTest {};

// One control kind per row: what it is made as, and what a reader must hear of it.
struct ControlCase {
    const char* kind;
    QString name;
    std::function<std::shared_ptr<View>()> make;
    QAccessible::Role role;
    QString description;
    std::function<void(const QAccessible::State&)> states;
};

TEST_F(AccessibilityTest, EachControlKindIsReadWithItsRoleNameAndStates) {
    auto harness = makeHarness({600, 400});
    const std::vector<ControlCase> cases = {
        {"button", "OK",
         [] {
             auto b = Button::create("OK");
             b->setKeyEquivalent("\r");
             b->setToolTip("Saves the block");
             return b;
         },
         QAccessible::Button, "Saves the block",
         [](const QAccessible::State& s) {
             EXPECT_TRUE(s.defaultButton);
             EXPECT_FALSE(s.disabled);
             EXPECT_FALSE(s.checkable);
         }},
        {"disabled button", "Disabled",
         [] {
             auto b = Button::create("Disabled");
             b->setEnabled(false);
             return b;
         },
         QAccessible::Button, "", [](const QAccessible::State& s) { EXPECT_TRUE(s.disabled); }},
        {"button in a disabled subtree", "Inside",
         [] {
             auto box = View::create({0, 0, 50, 20});
             box->setSubtreeEnabled(false);
             box->addSubview(Button::create("Inside"));
             return box;
         },
         QAccessible::Button, "", [](const QAccessible::State& s) { EXPECT_TRUE(s.disabled); }},
        {"toggle button", "Bold",
         [] {
             auto b = Button::create("Bold");
             b->setType(Button::Type::toggle);
             b->setState(true);
             return b;
         },
         QAccessible::Button, "",
         [](const QAccessible::State& s) {
             EXPECT_TRUE(s.checkable);
             EXPECT_TRUE(s.checked);
         }},
        {"switch", "Launch at login",
         [] {
             auto s = Switch::create();
             s->setAccessibilityLabel("Launch at login");
             s->setState(true);
             return s;
         },
         QAccessible::CheckBox, "",
         [](const QAccessible::State& s) {
             EXPECT_TRUE(s.checkable);
             EXPECT_TRUE(s.checked);
         }},
        {"check box", "Select Notes",
         [] {
             auto c = Checkbox::create(false);
             c->setAccessibilityLabel("Select Notes");
             return c;
         },
         QAccessible::CheckBox, "",
         [](const QAccessible::State& s) {
             EXPECT_TRUE(s.checkable);
             EXPECT_FALSE(s.checked);
         }},
        {"text field", "Search Applications",
         [] {
             auto f = TextField::create({0, 0, 200, 24}, "abc");
             f->setAccessibilityLabel("Search Applications");
             return f;
         },
         QAccessible::EditableText, "",
         [](const QAccessible::State& s) {
             EXPECT_TRUE(s.editable);
             EXPECT_TRUE(s.focusable);
             EXPECT_FALSE(s.focused);
         }},
        {"slider", "Icon size",
         [] {
             auto s = Slider::create(40, 0, 100);
             s->setAccessibilityLabel("Icon size");
             return s;
         },
         QAccessible::Slider, "", [](const QAccessible::State&) {}},
        {"pop-up", "Language",
         [] {
             auto p = PopUpButton::create({"English", "Русский"});
             p->setAccessibilityLabel("Language");
             p->selectItem(1);
             return p;
         },
         QAccessible::ComboBox, "", [](const QAccessible::State&) {}},
        {"segmented control", "Background",
         [] {
             auto c = SegmentedControl::create({"Wallpaper", "Glass"});
             c->setAccessibilityLabel("Background");
             return c;
         },
         QAccessible::Grouping, "", [](const QAccessible::State&) {}},
        {"label", "Hello", [] { return Label::create("Hello"); }, QAccessible::StaticText, "", [](const QAccessible::State&) {}},
        {"image", "Grid preview: 9 by 6",
         [] {
             auto i = ImageView::create();
             i->setAccessibilityLabel("Grid preview: 9 by 6");
             return i;
         },
         QAccessible::Graphic, "", [](const QAccessible::State&) {}},
        {"scroll view", "General",
         [] {
             auto s = ScrollView::create({0, 0, 100, 100});
             s->setAccessibilityLabel("General");
             return s;
         },
         QAccessible::Pane, "", [](const QAccessible::State&) {}},
        {"dialog", "Block Settings",
         [] {
             auto d = View::create({0, 0, 100, 100});
             d->setAccessibilityRole("dialog");
             d->setAccessibilityLabel("Block Settings");
             return d;
         },
         QAccessible::Dialog, "", [](const QAccessible::State& s) { EXPECT_TRUE(s.modal); }},
        {"selected tab", "General",
         [] {
             auto t = Button::create("General");
             t->setAccessibilityRole("tab");
             t->setAccessibilitySelected(true);
             return t;
         },
         QAccessible::PageTab, "",
         [](const QAccessible::State& s) {
             EXPECT_TRUE(s.selectable);
             EXPECT_TRUE(s.selected);
         }},
        {"tab bar", "Tabs",
         [] {
             auto bar = View::create({0, 0, 100, 30});
             bar->setAccessibilityRole("tabGroup");
             bar->setAccessibilityLabel("Tabs");
             return bar;
         },
         QAccessible::PageTabList, "", [](const QAccessible::State&) {}},
        {"radio button", "Standard layout",
         [] {
             auto r = Button::create("Standard layout");
             r->setAccessibilityRole("radioButton");
             r->setAccessibilityValue("1");
             return r;
         },
         QAccessible::RadioButton, "",
         [](const QAccessible::State& s) {
             EXPECT_TRUE(s.checkable);
             EXPECT_TRUE(s.checked);
         }},
    };
    for (std::size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(cases[i].kind);
        for (const auto& subview : std::vector(window->contentView()->subviews())) subview->removeFromSuperview();
        auto view = cases[i].make();
        if (view->frame().isEmpty()) view->setFrame({10, 10, 120, 24});
        window->contentView()->addSubview(view);
        QAccessibleInterface* root = windowInterface(*window);
        ASSERT_NE(root, nullptr);
        EXPECT_EQ(root->role(), QAccessible::Window);
        // The application lists the window: it is where a reader starts.
        EXPECT_GE(QAccessible::queryAccessibleInterface(qApp)->indexOfChild(root), 0);
        QAccessibleInterface* node = findNamed(root, cases[i].name);
        ASSERT_NE(node, nullptr) << cases[i].name.toStdString();
        EXPECT_EQ(node->role(), cases[i].role);
        EXPECT_EQ(node->text(QAccessible::Description), cases[i].description);
        EXPECT_FALSE(node->state().invisible);
        cases[i].states(node->state());
    }
}

TEST_F(AccessibilityTest, ValuesAndTextsReachTheReader) {
    auto harness = makeHarness({600, 400});
    auto slider = Slider::create(40, 0, 100, {10, 10, 160, 20});
    slider->setAccessibilityLabel("Icon size");
    slider->setStep(1);
    int changes = 0;
    slider->setAction([&](Control&) { ++changes; });
    auto field = TextField::create({10, 40, 200, 24}, "Нота");
    field->setAccessibilityLabel("Search Applications");
    auto popUp = PopUpButton::create({"English", "Русский"}, {10, 80, 120, 24});
    popUp->setAccessibilityLabel("Language");
    popUp->selectItem(1);
    for (const auto& v : std::vector<std::shared_ptr<View>>{slider, field, popUp}) window->contentView()->addSubview(v);
    QAccessibleInterface* root = windowInterface(*window);

    QAccessibleInterface* sliderNode = findNamed(root, "Icon size");
    ASSERT_NE(sliderNode, nullptr);
    ASSERT_NE(sliderNode->valueInterface(), nullptr);
    EXPECT_EQ(sliderNode->valueInterface()->currentValue().toDouble(), 40);
    EXPECT_EQ(sliderNode->valueInterface()->minimumValue().toDouble(), 0);
    EXPECT_EQ(sliderNode->valueInterface()->maximumValue().toDouble(), 100);
    // A reader's value acts as a drag to it does: snapped, and the action hears it.
    sliderNode->valueInterface()->setCurrentValue(62.4);
    EXPECT_EQ(slider->doubleValue(), 62);
    EXPECT_EQ(changes, 1);
    sliderNode->valueInterface()->setCurrentValue(1000.0);
    EXPECT_EQ(slider->doubleValue(), 100);

    QAccessibleInterface* fieldNode = findNamed(root, "Search Applications");
    ASSERT_NE(fieldNode, nullptr);
    ASSERT_NE(fieldNode->textInterface(), nullptr);
    // Offsets count UTF-16 units, as the desktop does.
    EXPECT_EQ(fieldNode->textInterface()->characterCount(), 4);
    EXPECT_EQ(fieldNode->textInterface()->text(0, -1), QString::fromUtf8("Нота"));
    EXPECT_EQ(fieldNode->textInterface()->text(1, 3), QString::fromUtf8("от"));
    EXPECT_EQ(fieldNode->textInterface()->cursorPosition(), 4);
    // One run of attributes spans the text: readers take what they say from the runs.
    for (const int offset : {0, 2, 4}) {
        int start = -2, end = -2;
        fieldNode->textInterface()->attributes(offset, &start, &end);
        EXPECT_EQ(start, 0) << offset;
        EXPECT_EQ(end, 4) << offset;
    }

    QAccessibleInterface* popUpNode = findNamed(root, "Language");
    ASSERT_NE(popUpNode, nullptr);
    EXPECT_EQ(popUpNode->text(QAccessible::Value), QString::fromUtf8("Русский"));

    // A pop-up button, and a button read as one, give the choice they show as their text too:
    // that is what readers say of a combo box.
    auto menuButton = Button::create("Columns shown", {}, {10, 120, 120, 24});
    menuButton->setAccessibilityRole("popUpButton");
    menuButton->setAccessibilityValue("Five");
    window->contentView()->addSubview(menuButton);
    for (const auto& [name, shown] : {std::pair{"Language", "Русский"}, std::pair{"Columns shown", "Five"}}) {
        QAccessibleInterface* node = findNamed(root, QString::fromUtf8(name));
        ASSERT_NE(node, nullptr) << name;
        EXPECT_EQ(node->role(), QAccessible::ComboBox) << name;
        ASSERT_NE(node->textInterface(), nullptr) << name;
        EXPECT_EQ(node->textInterface()->text(0, -1), QString::fromUtf8(shown)) << name;
    }
}

TEST_F(AccessibilityTest, ContainersAndLooksAreLeftOutAndControlsAreReadWhole) {
    auto harness = makeHarness({600, 400});
    // A plain container, a glass-like view with nothing to say, a hidden view, a view hidden
    // from accessibility and a button with an icon and a title inside.
    auto stack = View::create({0, 0, 300, 300});
    auto looks = View::create({0, 0, 300, 300});
    auto hidden = Button::create("Hidden", {}, {0, 0, 40, 20});
    hidden->setHidden(true);
    auto decoration = Label::create("Decoration", {0, 30, 80, 20});
    decoration->setAccessibilityHidden(true);
    auto button = Button::create("", {}, {0, 60, 80, 30});
    button->setAccessibilityLabel("Clear Search");
    auto icon = ImageView::create({}, {0, 0, 20, 20});
    icon->setAccessibilityLabel("xmark");
    button->setLabelView(icon);
    auto group = View::create({100, 0, 100, 100});
    group->setAccessibilityRole("group");
    group->setAccessibilityLabel("Applications");
    auto inner = View::create({0, 0, 100, 100});
    inner->addSubview(Label::create("Notes", {0, 0, 60, 20}));
    group->addSubview(inner);
    stack->addSubview(looks);
    stack->addSubview(hidden);
    stack->addSubview(decoration);
    stack->addSubview(button);
    stack->addSubview(group);
    window->contentView()->addSubview(stack);

    QAccessibleInterface* root = windowInterface(*window);
    EXPECT_EQ(childNames(root), (std::vector<QString>{"Clear Search", "Applications"}));
    QAccessibleInterface* clear = root->child(0);
    EXPECT_EQ(clear->childCount(), 0);
    EXPECT_EQ(clear->parent(), root);
    // The group reads the label through the container it sits in.
    QAccessibleInterface* applications = root->child(1);
    ASSERT_EQ(applications->childCount(), 1);
    EXPECT_EQ(applications->child(0)->text(QAccessible::Name), "Notes");
    EXPECT_EQ(applications->child(0)->parent(), applications);
    EXPECT_EQ(applications->indexOfChild(applications->child(0)), 0);

    // Shown again, a view comes back; drawn transparent it is there but invisible.
    hidden->setHidden(false);
    EXPECT_EQ(root->childCount(), 3);
    group->setAlphaValue(0);
    EXPECT_TRUE(findNamed(root, "Notes")->state().invisible);
}

// A view that draws its items itself and hands them out as elements.
class DrawnList : public View {
public:
    static std::shared_ptr<DrawnList> create(const Rect& frame) { return make<DrawnList>(frame); }
    std::vector<std::shared_ptr<AccessibilityElement>> accessibilityElements() override { return {page}; }
    std::shared_ptr<AccessibilityElement> page, tile, block;
    int presses = 0, menus = 0;

protected:
    explicit DrawnList(const Rect& frame) : View(frame) {
        setAccessibilityRole("group");
        setAccessibilityLabel("Applications");
        tile = AccessibilityElement::create({.role = "button", .label = "Notes", .frame = {20, 30, 100, 110}, .press = [this] {
            ++presses;
            return true;
        }});
        // A thing with a context menu and nothing else to do.
        block = AccessibilityElement::create({.role = "group", .label = "Tools", .frame = {200, 30, 100, 110}, .showMenu = [this] {
            ++menus;
            return true;
        }});
        page = AccessibilityElement::create({.role = "list", .help = "Page 1 of 2", .frame = {0, 0, 400, 200}});
        page->setChildren({tile, tile, block});
    }
    friend class View;
};

TEST_F(AccessibilityTest, DrawnElementsAreObjectsWithRectsActionsAndTheFocus) {
    auto harness = makeHarness({600, 400});
    window->makeKeyWindow();
    auto list = DrawnList::create({50, 60, 400, 200});
    auto field = TextField::create({10, 300, 200, 24});
    field->setAccessibilityLabel("Search Applications");
    window->contentView()->addSubview(list);
    window->contentView()->addSubview(field);

    QAccessibleInterface* root = windowInterface(*window);
    QAccessibleInterface* page = findNamed(root, "Applications")->child(0);
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->role(), QAccessible::List);
    EXPECT_EQ(page->text(QAccessible::Description), "Page 1 of 2");
    ASSERT_EQ(page->childCount(), 2);  // one tile given twice is one
    QAccessibleInterface* tile = page->child(0);
    EXPECT_EQ(tile->role(), QAccessible::Button);
    EXPECT_EQ(tile->text(QAccessible::Name), "Notes");
    EXPECT_EQ(tile->parent(), page);
    // The same thing is the same object each time it is met.
    EXPECT_EQ(findNamed(root, "Notes"), tile);

    // Global top-down points: the window at (100, 100) bottom-up on the screen, the list at
    // (50, 60) bottom-up in it, the tile at (20, 30) bottom-up in the list.
    const QRect windowRect = root->rect();
    EXPECT_EQ(windowRect.size(), QSize(600, 400));
    const QRect tileRect = tile->rect();
    EXPECT_EQ(tileRect.size(), QSize(100, 110));
    EXPECT_EQ(tileRect.left() - windowRect.left(), 70);
    EXPECT_EQ(tileRect.bottom() + 1 - windowRect.top(), 400 - 90);
    EXPECT_EQ(root->childAt(tileRect.center().x(), tileRect.center().y()), findNamed(root, "Applications"));

    // The default action presses, on the next turn (a reader's call comes inside the bus's).
    ASSERT_NE(tile->actionInterface(), nullptr);
    EXPECT_EQ(tile->actionInterface()->actionNames(), QStringList{QAccessibleActionInterface::pressAction()});
    tile->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    EXPECT_EQ(list->presses, 0);
    foundation::MainQueue::drain();
    EXPECT_EQ(list->presses, 1);
    // A thing with a context menu offers "show menu" beside its default action, if any, and
    // opens it on the next turn, as a secondary click would.
    QAccessibleInterface* block = findNamed(root, "Tools");
    ASSERT_NE(block, nullptr);
    ASSERT_NE(block->actionInterface(), nullptr);
    EXPECT_EQ(block->actionInterface()->actionNames(), QStringList{QAccessibleActionInterface::showMenuAction()});
    block->actionInterface()->doAction(QAccessibleActionInterface::showMenuAction());
    EXPECT_EQ(list->menus, 0);
    foundation::MainQueue::drain();
    EXPECT_EQ(list->menus, 1);
    EXPECT_EQ(list->presses, 1);
    list->tile->update({.role = "button", .label = "Notes", .frame = {20, 30, 100, 110}, .press = [] { return true; },
                        .showMenu = [] { return true; }});
    EXPECT_EQ(tile->actionInterface()->actionNames(),
              (QStringList{QAccessibleActionInterface::pressAction(), QAccessibleActionInterface::showMenuAction()}));

    // The first responder has the focus until the arrows give it to a drawn element; a new
    // first responder takes it back.
    ASSERT_TRUE(window->makeFirstResponder(field));
    QAccessibleInterface* fieldNode = findNamed(root, "Search Applications");
    EXPECT_TRUE(fieldNode->state().focused);
    EXPECT_EQ(root->focusChild(), fieldNode);
    Accessibility::setFocusedElement(list->tile);
    EXPECT_TRUE(tile->state().focused);
    EXPECT_FALSE(fieldNode->state().focused);
    EXPECT_EQ(root->focusChild(), tile);
    ASSERT_TRUE(window->makeFirstResponder(nullptr));
    EXPECT_FALSE(tile->state().focused);
    EXPECT_EQ(Accessibility::focusedElement(), nullptr);

    // With no first responder, the view typed keys go to has the focus; the note on what its
    // keys act on is its description until the keyboard moves.
    EXPECT_EQ(root->focusChild(), nullptr);
    Accessibility::setTypingTarget(field);
    EXPECT_TRUE(fieldNode->state().focused);
    EXPECT_EQ(root->focusChild(), fieldNode);
    Accessibility::setFocusedObjectNote("Notes");
    EXPECT_EQ(fieldNode->text(QAccessible::Description), "Notes");
    EXPECT_EQ(tile->text(QAccessible::Description), "");
    ASSERT_TRUE(window->makeFirstResponder(field));
    EXPECT_EQ(fieldNode->text(QAccessible::Description), "");
    ASSERT_TRUE(window->makeFirstResponder(nullptr));
    Accessibility::setTypingTarget(nullptr);
    EXPECT_FALSE(fieldNode->state().focused);

    // An object whose view is gone is no longer valid, and a reader asking for it gets nothing.
    const QAccessible::Id id = QAccessible::uniqueId(fieldNode);
    field->removeFromSuperview();
    field.reset();
    EXPECT_EQ(QAccessible::accessibleInterface(id), nullptr);
}

// Readers meet the windows on screen; one kept hidden for its next show is none of the
// application's.
TEST_F(AccessibilityTest, TheApplicationHoldsItsShownWindowsOnly) {
    auto harness = makeHarness({600, 400});
    window->setTitle("Shown");
    auto hidden = Window::create({0, 0, 200, 100});
    hidden->prepareToShow();
    QAccessibleInterface* application = QAccessible::queryAccessibleInterface(qApp);
    ASSERT_NE(application, nullptr);
    EXPECT_EQ(application->role(), QAccessible::Application);
    ASSERT_EQ(application->childCount(), 1);
    QAccessibleInterface* shown = application->child(0);
    EXPECT_EQ(shown, windowInterface(*window));
    EXPECT_EQ(shown->text(QAccessible::Name), "Shown");
    EXPECT_EQ(application->indexOfChild(shown), 0);
    EXPECT_EQ(shown->parent(), application);
}

TEST_F(AccessibilityTest, ButtonsSwitchesAndFieldsActAsAClickWould) {
    auto harness = makeHarness({600, 400});
    int clicks = 0, toggles = 0;
    auto button = Button::create("Compact Now", [&](Control&) { ++clicks; }, {10, 10, 120, 24});
    auto toggle = Switch::create({10, 50, 32, 18});
    toggle->setAccessibilityLabel("Launch at login");
    toggle->setAction([&](Control&) { ++toggles; });
    window->contentView()->addSubview(button);
    window->contentView()->addSubview(toggle);
    QAccessibleInterface* root = windowInterface(*window);

    QAccessibleInterface* buttonNode = findNamed(root, "Compact Now");
    buttonNode->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    QAccessibleInterface* switchNode = findNamed(root, "Launch at login");
    EXPECT_EQ(switchNode->actionInterface()->actionNames(), QStringList{QAccessibleActionInterface::toggleAction()});
    switchNode->actionInterface()->doAction(QAccessibleActionInterface::toggleAction());
    foundation::MainQueue::drain();
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(toggles, 1);
    EXPECT_TRUE(toggle->state());
    EXPECT_TRUE(switchNode->state().checked);

    // A disabled button does nothing.
    button->setEnabled(false);
    buttonNode->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    foundation::MainQueue::drain();
    EXPECT_EQ(clicks, 1);
}

}  // namespace
}  // namespace vintrel::ui::test
