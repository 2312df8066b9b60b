// Keys through the launcher's key monitor into the real panel: a dialog, sheet or picker in
// front takes Escape and closes, and the launcher stays; without one the monitor's order holds.
// The Menu key opens the selected tile's menu, and a Tab leaves the arrows with the pages.
// Tab reaches the blocks of the page.
// (The settings window, which this panel is made without, has its keys tested in the settings
// tests.)
#include "pager/ApplicationPagerView.h"
#include "pager/ApplicationSelection.h"
#include "pager/BlockKeyStop.h"
#include "panel/PanelFlows.h"
#include "panel/PanelSessionDerived.h"
#include "panel/PanelView.h"
#include "platform/ui/EventMonitor.h"
#include "platform/ui/KeyCodes.h"
#include "platform/ui/Menu.h"
#include "platform/ui/TextField.h"
#include "platform/ui/Window.h"
#include "shell/controller/ControllerTestSupport.h"
#include "store/StoreEditingSupport.h"

namespace vintrel::testing {
namespace {

using ui::KeyCode::escape;
using ui::KeyCode::returnKey;
namespace ModifierFlag = ui::ModifierFlag;

const std::string kRightArrowText = "\xEF\x9C\x83";  // U+F703
const std::string kMenuText = "\xEF\x9C\xB5";        // U+F735
const std::string kF10Text = "\xEF\x9C\x8D";         // U+F70D

class PanelKeys : public ControllerTest {
protected:
    // Application 1 as a tile and the manual block 1 holding applications 2 and 3.
    void SetUp() override {
        ControllerTest::SetUp();
        rootViewFactory = makePanelView;
        DashboardDocument d = document(references(3), {tile(1, 1, {0, 0}), blockTile(2, 1, {1, 0}, {2, 2})},
                                       {manualGroup(1, {cell(10, 2, {0, 0}), cell(11, 3, {1, 0})})});
        std::vector<AppItem> applications;
        for (int n = 1; n <= 3; ++n) applications.push_back(installed("App " + std::to_string(n)));
        makeController(d, applications);
        show();
    }

    PanelSessionView& session() { return *std::dynamic_pointer_cast<PanelView>(controller->rootView())->session(); }
    // Frames for half a second: transitions run to their end.
    void pass() {
        for (int i = 0; i < 30; ++i) frame();
    }
    // The key as the window system delivers it: monitors first, then the launcher window.
    void type(std::uint16_t code) { type(code, code == escape ? "\x1b" : "\r"); }
    void type(std::uint16_t code, const std::string& characters, std::uint32_t modifiers = 0) {
        ui::EventMonitor::dispatch(key(code, characters, modifiers));
        pass();
    }
    void typeText(const std::string& text) {
        for (const char c : text) type(ui::KeyCode::unplacedCharacter, std::string(1, c));
    }
    bool presentsSurface() { return PanelSessionDerived::presentsKeyTakingSurface(session().state()); }
    bool launcherStays() const {
        return controller->isWindowVisible() && (!controller->spring() || controller->spring()->target == 1);
    }
};

TEST_F(PanelKeys, EscapeLeavesTheDialogInFrontAndOtherwiseKeepsTheMonitorsOrder) {
    auto& store = model->dashboardStore();
    enum class After { surfaceClosed, searchCleared, editingEnded, hidden };
    struct Case {
        const char* name;
        bool editing;
        std::function<void(PanelSessionView&)> bringUp;
        After after;
    };
    const Case cases[] = {
        {"rename", false,
         [](PanelSessionView& s) { s.flows().handleContextAction(DashboardContextAction::renameApplication(appID(1))); },
         After::surfaceClosed},
        {"rename in edit mode", true,
         [](PanelSessionView& s) { s.flows().handleContextAction(DashboardContextAction::renameBlock(blockID(1))); },
         After::surfaceClosed},
        {"block deletion confirmation", true,
         [](PanelSessionView& s) { s.flows().handleContextAction(DashboardContextAction::deleteBlock(blockID(1))); },
         After::surfaceClosed},
        {"import confirmation", false,
         [this](PanelSessionView& s) {
             s.flows().presentSettingsConfirmation(
                 DashboardSettingsConfirmation::importDocument(model->dashboardStore().document()));
         },
         After::surfaceClosed},
        // As an import leaves it once the settings have closed.
        {"import notice", false,
         [](PanelSessionView& s) {
             s.mutableState().isShowingImportResult = true;
             s.mutableState().isImportResultPresented = true;
         },
         After::surfaceClosed},
        {"application deletion sheet", false, [](PanelSessionView& s) { s.flows().presentApplicationDeletion(appID(1)); },
         After::surfaceClosed},
        {"block settings sheet", true, [](PanelSessionView& s) { s.flows().presentBlockSettings(blockID(1)); },
         After::surfaceClosed},
        {"block picker", true, [](PanelSessionView& s) { s.presentBlockPicker(); }, After::surfaceClosed},
        {"search text", false, [this](PanelSessionView&) { model->searchQuery.set("app"); }, After::searchCleared},
        {"edit mode", true, [](PanelSessionView&) {}, After::editingEnded},
        {"nothing in front", false, [](PanelSessionView&) {}, After::hidden},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (!controller->isWindowVisible()) show();
        store.setInteractionMode(c.editing ? DashboardInteractionMode::editing : DashboardInteractionMode::browsing);
        c.bringUp(session());
        pass();
        ASSERT_EQ(presentsSurface(), c.after == After::surfaceClosed);
        EXPECT_EQ(model->isPresentingDialog.value(), c.after == After::surfaceClosed);

        type(escape);
        EXPECT_FALSE(presentsSurface());
        EXPECT_FALSE(model->isPresentingDialog.value());
        EXPECT_TRUE(model->searchQuery.value().empty());
        EXPECT_EQ(launcherStays(), c.after != After::hidden);
        const bool editsAfter = c.editing && c.after != After::editingEnded && c.after != After::hidden;
        EXPECT_EQ(store.interactionMode() == DashboardInteractionMode::editing, editsAfter);
        settle();
    }
}

// Return is the sheet's: with nothing changed it applies nothing, and edit mode stays on.
TEST_F(PanelKeys, ReturnBelongsToTheBlockSheetNotToEditMode) {
    auto& store = model->dashboardStore();
    store.setInteractionMode(DashboardInteractionMode::editing);
    session().flows().presentBlockSettings(blockID(1));
    pass();
    ASSERT_TRUE(model->isPresentingDialog.value());
    type(returnKey);
    EXPECT_TRUE(session().state().isBlockSettingsPresented);
    EXPECT_EQ(store.interactionMode(), DashboardInteractionMode::editing);
    EXPECT_TRUE(launcherStays());
}

// The Menu key and Shift+F10, through the key monitor, open the menu of the tile the arrows
// selected, at the tile, with the items a secondary click shows there; what is picked in it is
// done (the rename dialog opens, its field taking what is typed at once). Without a selection,
// or with another chord, no menu opens.
TEST_F(PanelKeys, TheMenuKeyAndShiftF10OpenTheSelectedTilesMenuAtTheTile) {
    struct Shown {
        std::vector<std::string> titles;
        graphics::Point at;
    };
    std::vector<Shown> shown;
    std::optional<std::string> pick;
    ui::Menu::setPresenter([&](const ui::Menu& menu, graphics::Point at) -> std::optional<std::size_t> {
        Shown s{{}, at};
        for (const auto& item : menu.items()) s.titles.push_back(item.separator ? "-" : item.title);
        shown.push_back(s);
        return pick ? menu.indexOfItem(*pick) : std::nullopt;
    });
    struct Chord {
        const char* what;
        std::uint16_t code;
        std::string text;
        std::uint32_t modifiers;
        bool opens;
    };
    const Chord chords[] = {
        {"the Menu key", ui::KeyCode::contextualMenu, kMenuText, ModifierFlag::function, true},
        {"Shift+F10", ui::KeyCode::f10, kF10Text, ModifierFlag::function | ModifierFlag::shift, true},
        {"F10 alone", ui::KeyCode::f10, kF10Text, ModifierFlag::function, false},
        {"Control+Shift+F10", ui::KeyCode::f10, kF10Text, ModifierFlag::function | ModifierFlag::shift | ModifierFlag::command,
         false},
        {"Shift with the Menu key", ui::KeyCode::contextualMenu, kMenuText, ModifierFlag::function | ModifierFlag::shift, false},
    };

    type(chords[0].code, chords[0].text, chords[0].modifiers);
    EXPECT_TRUE(shown.empty()) << "nothing is selected yet";

    type(ui::KeyCode::rightArrow, kRightArrowText, ModifierFlag::function | ModifierFlag::numericPad);
    auto pager = session().mainPager();
    ASSERT_TRUE(pager);
    const auto selected = pager->applicationSelection().selectedPlacementID();
    ASSERT_TRUE(selected) << "the arrow selected the first application";
    const ApplicationPagerView::HitRect* tile = nullptr;
    for (const auto& hit : pager->pageHitRects().at(0))
        if (hit.placement.id == *selected) tile = &hit;
    ASSERT_NE(tile, nullptr);
    const graphics::Point centre =
        panel->convertPointToScreen(pager->convertPointTo({tile->rect.midX(), tile->rect.midY()}, nullptr));
    const std::vector<std::string> applicationMenu{"Rename", "Hide", "-", "Delete Application"};

    for (const Chord& chord : chords) {
        SCOPED_TRACE(chord.what);
        shown.clear();
        type(chord.code, chord.text, chord.modifiers);
        if (!chord.opens) {
            EXPECT_TRUE(shown.empty());
            continue;
        }
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_EQ(shown[0].titles, applicationMenu);
        EXPECT_NEAR(shown[0].at.x, centre.x, 0.5);
        EXPECT_NEAR(shown[0].at.y, centre.y, 0.5);
    }

    pick = "Rename";
    type(chords[1].code, chords[1].text, chords[1].modifiers);
    EXPECT_TRUE(session().state().isRenamePresented);
    ASSERT_TRUE(model->isPresentingDialog.value());
    auto field = std::dynamic_pointer_cast<ui::TextField>(panel->firstResponder());
    ASSERT_TRUE(field) << "the rename dialog's field has the keyboard";
    typeText("Zed");
    EXPECT_EQ(field->stringValue(), "Zed");
    type(returnKey);
    EXPECT_EQ(model->dashboardStore().application(appID(1))->name, "Zed");
    ui::Menu::setPresenter(nullptr);
}

// Tab once puts the keyboard in the search field; the arrows and Return still reach the pages
// there, also after the launcher was put away with Escape and shown again.
TEST_F(PanelKeys, TheArrowsAndReturnReachThePagesAfterTabGaveTheSearchFieldTheKeyboard) {
    type(ui::KeyCode::tab, "\t");
    auto field = std::dynamic_pointer_cast<ui::TextField>(panel->firstResponder());
    ASSERT_TRUE(field) << "Tab's first stop is the search field";
    EXPECT_EQ(field->accessibilityLabel(), "Search Applications");
    type(escape);
    settle();
    ASSERT_FALSE(launcherStays());
    show();
    type(ui::KeyCode::rightArrow, kRightArrowText, ModifierFlag::function | ModifierFlag::numericPad);
    type(returnKey);
    ASSERT_EQ(workspace->opens.size(), 1u) << "Return launched the selected application";
    EXPECT_EQ(workspace->opens[0].url, appURL("App 1"));
}

// A page with a tile and three blocks: two side by side in the first rows, one below them.
class PanelBlockKeys : public PanelKeys {
protected:
    void SetUp() override {
        ControllerTest::SetUp();
        rootViewFactory = makePanelView;
        DashboardDocument d = document(references(7),
                                       {tile(1, 1, {0, 0}), blockTile(2, 2, {3, 0}, {2, 2}), blockTile(3, 1, {1, 0}, {2, 2}),
                                        blockTile(4, 3, {0, 2}, {2, 1})},
                                       {manualGroup(1, {cell(10, 2, {0, 0}), cell(11, 3, {1, 0})}),
                                        manualGroup(2, {cell(12, 4, {0, 0}), cell(13, 5, {1, 0})}),
                                        manualGroup(3, {cell(14, 6, {0, 0}), cell(15, 7, {1, 0})})});
        std::vector<AppItem> applications;
        for (int n = 1; n <= 7; ++n) applications.push_back(installed("App " + std::to_string(n)));
        makeController(d, applications);
        show();
    }
    std::shared_ptr<ui::View> focused() const { return std::dynamic_pointer_cast<ui::View>(panel->firstResponder()); }
    // The placement whose block has the keyboard; none when no block has it.
    std::optional<PlacementID> focusedBlock() const {
        auto stop = std::dynamic_pointer_cast<BlockKeyStop>(focused());
        return stop ? stop->placement() : std::nullopt;
    }
    // Tabs until a block has the keyboard (at most once round the loop).
    void tabToBlock() {
        for (int i = 0; i < 20 && !focusedBlock(); ++i) type(ui::KeyCode::tab, "\t");
    }
};

// Tab walks the blocks of the page in reading order with the ring shown, never the tiles the
// arrows reach; Shift+Tab walks them back. Each takes its turn round the loop once.
TEST_F(PanelBlockKeys, TabWalksTheBlocksOfThePageInReadingOrder) {
    tabToBlock();
    std::vector<PlacementID> walked;
    for (int i = 0; i < 20 && focusedBlock(); ++i) {
        walked.push_back(*focusedBlock());
        EXPECT_TRUE(panel->showsKeyboardFocus());
        type(ui::KeyCode::tab, "\t");
    }
    const std::vector<PlacementID> readingOrder{placementID(3), placementID(2), placementID(4)};
    EXPECT_EQ(walked, readingOrder);
    tabToBlock();
    EXPECT_EQ(focusedBlock(), placementID(3)) << "round again to the first block";
    type(ui::KeyCode::tab, "\t", ModifierFlag::shift);
    EXPECT_FALSE(focusedBlock()) << "Shift+Tab leaves the first block for the stop before it";
    model->dashboardStore().setInteractionMode(DashboardInteractionMode::editing);
    pass();
    for (const auto& stop : panel->keyViewLoop()) EXPECT_FALSE(std::dynamic_pointer_cast<BlockKeyStop>(stop)) << "not in edit mode";
}

// With a tile selected by the arrows, a block that has the keyboard keeps its keys: Return
// launches nothing, and the Menu key opens the block's menu, not the tile's.
TEST_F(PanelBlockKeys, AFocusedBlockKeepsItsKeysFromTheSelectedTile) {
    std::vector<std::vector<std::string>> shown;
    ui::Menu::setPresenter([&](const ui::Menu& menu, graphics::Point) -> std::optional<std::size_t> {
        std::vector<std::string> titles;
        for (const auto& item : menu.items()) titles.push_back(item.separator ? "-" : item.title);
        shown.push_back(titles);
        return std::nullopt;
    });
    type(ui::KeyCode::rightArrow, kRightArrowText, ModifierFlag::function | ModifierFlag::numericPad);
    ASSERT_TRUE(session().mainPager()->applicationSelection().selectedPlacementID());
    tabToBlock();
    ASSERT_EQ(focusedBlock(), placementID(3));
    type(returnKey);
    EXPECT_TRUE(workspace->opens.empty()) << "Return is the block's, not the selected tile's";
    if (!focusedBlock()) tabToBlock();
    type(ui::KeyCode::contextualMenu, kMenuText, ModifierFlag::function);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_NE(std::find(shown[0].begin(), shown[0].end(), "Delete Block"), shown[0].end()) << "the block's menu";
    ui::Menu::setPresenter(nullptr);
}

}  // namespace
}  // namespace vintrel::testing
