#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "document/BlockKinds.h"
#include "expansion/BlockSettingsButton.h"
#include "expansion/BlockTextLabelView.h"
#include "expansion/ExpandedBlockPanel.h"
#include "expansion/ExpandedBlockPanelLayout.h"
#include "platform/foundation/MainQueue.h"
#include "platform/ui/Application.h"
#include "platform/ui/Label.h"
#include "platform/ui/LazyListView.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/TextField.h"
#include "platform/ui/Window.h"
#include "platform/ui/WindowTestHarness.h"
#include "tests/support/DocumentBuilders.h"
#include "tests/support/InterfaceLanguage.h"
#include "ui-kit/DashboardSymbol.h"
#include "ui-kit/l10n/DashboardLocalization.h"

namespace vintrel {
namespace {

using testing::appID;
using testing::blockID;
using testing::placementID;
using Kind = BlockExpansionElementID::Kind;

constexpr std::uint32_t kReturn = 0xff0d;
constexpr std::uint32_t kEscape = 0xff1b;

// A cell that keeps what the panel handed it.
class RecordingCell final : public BlockApplicationCellView {
public:
    // The slot is stored at once, so showsApplication() has an answer before the first update. The
    // frame stays empty until update() places the cell.
    static std::shared_ptr<RecordingCell> create(const BlockApplicationSlot& slot) {
        auto cell = make<RecordingCell>(graphics::Rect{});
        cell->slot = slot;
        return cell;
    }
    // The slot itself works out where the cell lies inside the slot's rectangle. The counter lets
    // a test tell a cell that was updated from one that was merely kept.
    void update(const BlockApplicationSlot& value, const graphics::Rect& slotRect) override {
        slot = value;
        ++updates;
        setFrame(value.cellFrame(slotRect));
    }
    bool showsApplication() const override { return slot.application.has_value(); }
    // Counts the press and reports it as handled. The keyboard test reads this count to see that a
    // key acts on the focused cell exactly once.
    bool accessibilityPerformPress() override {
        ++presses;
        return true;
    }
    // One item is enough for the menu to be presented; the keyboard test only looks at where it
    // opens.
    std::shared_ptr<ui::Menu> menuForEvent(const ui::Event&) override {
        auto menu = ui::Menu::create();
        menu->addItem(ui::MenuItem::item("Rename", [] {}));
        return menu;
    }
    BlockApplicationSlot slot;
    int updates = 0;
    int presses = 0;

protected:
    using BlockApplicationCellView::BlockApplicationCellView;
    friend class ui::View;
};

// A drag context with no drag behind it: the overrides do nothing or return 0, apart from the
// count of hover refreshes. Tests push a live order of applications through
// setSourceApplications().
class RecordingDragContext final : public ExpandedBlockDragContext {
public:
    double previewRestorationUntil() const override { return 0; }
    void setExpandedContentReady(bool) override {}
    void refreshRemovalHover(const graphics::Point&, ui::ScrollView&) override { ++hoverRefreshes; }
    void endPresentation() override {}
    // Wraps the list in a new shared, constant vector and sets it on the base class's value, which
    // notifies the panel. A test later compares pointers to see that the cells share this very
    // vector.
    void setSourceApplications(std::vector<ResolvedBlockApplication> applications) {
        sourceApplications_.set(std::make_shared<const std::vector<ResolvedBlockApplication>>(std::move(applications)));
    }
    int hoverRefreshes = 0;
};

// Fills rows of four from the top left: i = 5 lands at column 1, row 1. firstApp shifts the names
// and identifiers only, never the positions. A count of 0 gives an empty list.
std::vector<ResolvedBlockApplication> packed(int count, int firstApp = 1) {
    std::vector<ResolvedBlockApplication> result;
    for (int i = 0; i < count; ++i) {
        AppItem item;
        item.name = "App " + std::to_string(firstApp + i);
        result.push_back({{placementID(firstApp + i), appID(firstApp + i), {i % 4, i / 4}}, {appID(firstApp + i), item}});
    }
    return result;
}

// The record is always built as a manual group; sourceKind then decides whether its applications
// count as manual or automatic. The presentation kind is set only for a list, otherwise the record
// keeps its default.
DashboardBlockSnapshot panelSnapshot(std::string_view sourceKind, int count, bool list = false, std::string title = "Games") {
    DashboardBlockSnapshot block;
    block.record = testing::block(1, BlockKinds::manualGroup);
    block.record.title = std::move(title);
    block.record.content.source.kind = std::string(sourceKind);
    if (list) block.record.expandedPresentation.kind = std::string(BlockKinds::expandedList);
    block.applications = packed(count);
    block.copyMetrics(DashboardSettings{});
    return block;
}

GridGeometry pageGrid() {
    GridGeometry grid;
    grid.itemSize = {112, 126};
    grid.columnSpacing = 32;
    grid.rowSpacing = 24;
    return grid;
}

// The inputs hold the block by address, so it must outlive the constructor call; a temporary
// argument does, as it lives to the end of the calling statement. A canvas width of 0 means the
// case gave none, and 1512 by 982 is used. The inputs are taken by value, so a case's own copy
// stays unchanged.
ExpandedBlockPanelLayout layoutOf(const DashboardBlockSnapshot& block, ExpandedBlockPanelLayoutInputs inputs) {
    inputs.block = &block;
    inputs.applications = &block.applications;
    inputs.mainGrid = pageGrid();
    if (inputs.canvasSize.width == 0) inputs.canvasSize = {1512, 982};
    return ExpandedBlockPanelLayout(inputs);
}

// ---- Sizes

TEST(ExpandedBlockPanelLayout, HeaderHeightsFollowTheEditorAndTheButton) {
    const auto block = panelSnapshot(BlockKinds::manualSource, 3);
    // The title line, a gap of 3 and the count line make up the text column. The first three cases
    // expect it to set the header's height, and the assertion below makes sure it is tall enough
    // for that.
    const double text = ExpandedBlockPanelLayout::titleLineHeight() + 3 + ExpandedBlockPanelLayout::countLineHeight();
    ASSERT_GT(text, 28);
    struct Case {
        const char* name;
        ExpandedBlockPanelLayoutInputs inputs;
        double header;
    };
    // The editor adds 4 to the text's height, and a shown error brings the total to 24, so the
    // error line itself accounts for 20. In the last case the button takes over: an icon of 80
    // gives a header of 92, which is 12 more than the icon.
    const std::vector<Case> cases{
        {"browsing", {.glassButtonIconSize = 17}, text},
        {"renaming", {.glassButtonIconSize = 17, .isRenamingTitle = true, .titleDraft = "Games"}, text + 4},
        {"error", {.glassButtonIconSize = 17, .isRenamingTitle = true, .titleDraft = "", .showsRenameError = true}, text + 24},
        {"large button", {.glassButtonIconSize = 80}, 92},
    };
    for (const Case& c : cases) {
        const auto layout = layoutOf(block, c.inputs);
        EXPECT_DOUBLE_EQ(layout.headerHeight, c.header) << c.name;
        // The geometry always gets 47 more than the header's own height, whichever of the text or
        // the button decided that height.
        EXPECT_DOUBLE_EQ(layout.geometryHeaderHeight, c.header + 47) << c.name;
    }
}

TEST(ExpandedBlockPanelLayout, WidthGrowsWithTheTitleFromAFloorOf420) {
    // A one-letter title needs less than the floor, so the width is exactly 420 and serves as the
    // base for the comparisons below.
    const auto one = layoutOf(panelSnapshot(BlockKinds::manualSource, 1, false, "A"), {.glassButtonIconSize = 17});
    EXPECT_EQ(one.minimumWidth, 420);

    const std::string longTitle = "A block with a rather long title for its applications";
    const auto wide = layoutOf(panelSnapshot(BlockKinds::manualSource, 1, false, longTitle), {.glassButtonIconSize = 17});
    EXPECT_GT(wide.minimumWidth, one.minimumWidth);
    EXPECT_GE(wide.panelSize.width, wide.minimumWidth);
    // An automatic block leaves room for its symbol.
    const auto automatic = layoutOf(panelSnapshot(BlockKinds::allApplicationsSource, 1, false, longTitle), {.glassButtonIconSize = 17});
    // Both blocks have the same title, so the difference of 31 comes from the symbol alone.
    EXPECT_DOUBLE_EQ(automatic.minimumWidth, wide.minimumWidth + 31);

    // Wider than the canvas allows: the largest panel there is.
    const auto huge = layoutOf(panelSnapshot(BlockKinds::manualSource, 1, false, std::string(200, 'W')), {.glassButtonIconSize = 17});
    // 200 wide letters ask for more than the maximum, so the width is capped there. The height
    // goes to its maximum too, although the block holds just one application.
    EXPECT_DOUBLE_EQ(huge.panelSize.width, huge.panelGeometry.maximumWidth);
    EXPECT_DOUBLE_EQ(huge.panelSize.height, huge.panelGeometry.maximumHeight);

    // While renaming the draft is measured instead of the title.
    const auto renaming = layoutOf(panelSnapshot(BlockKinds::manualSource, 1, false, "A"),
                                   {.glassButtonIconSize = 17, .isRenamingTitle = true, .titleDraft = longTitle});
    // The stored title here is only "A", so an equal width can come only from the draft. The
    // editor must also leave 52 + 16 + 44 = 112 of the panel's width free for what stands around
    // it.
    EXPECT_DOUBLE_EQ(renaming.minimumWidth, wide.minimumWidth);
    EXPECT_LE(renaming.titleEditorSize.width, renaming.panelSize.width - 52 - 16 - 44);
}

TEST(ExpandedBlockPanelLayout, ListHeightsAndSidewaysScrolling) {
    // With nothing to list, the height falls back to the one the panel geometry gives, and the
    // cells are not shown at all.
    const auto emptyList = layoutOf(panelSnapshot(BlockKinds::allApplicationsSource, 0, true), {.glassButtonIconSize = 17});
    EXPECT_DOUBLE_EQ(emptyList.panelSize.height, emptyList.panelGeometry.height);
    EXPECT_FALSE(emptyList.showsApplications);

    // 200 rows exceed the tallest panel, so the panel stops at its maximum height and the rest has
    // to scroll. A list scrolls only vertically here.
    const auto longList = layoutOf(panelSnapshot(BlockKinds::allApplicationsSource, 200, true), {.glassButtonIconSize = 17});
    EXPECT_DOUBLE_EQ(longList.panelSize.height, longList.panelGeometry.maximumHeight);
    EXPECT_GT(longList.contentHeight(), longList.panelSize.height);
    EXPECT_FALSE(longList.scrollsHorizontally);

    const auto roomy = layoutOf(panelSnapshot(BlockKinds::manualSource, 5), {.glassButtonIconSize = 17});
    EXPECT_FALSE(roomy.scrollsHorizontally);
    // A narrow canvas still offers three columns, wider than the panel may be.
    const auto narrow = layoutOf(panelSnapshot(BlockKinds::manualSource, 5), {.canvasSize = {480, 982}, .glassButtonIconSize = 17});
    // Sideways scrolling is switched on exactly because the content, measured at the panel's
    // width, is wider than the panel.
    EXPECT_TRUE(narrow.scrollsHorizontally);
    EXPECT_GT(narrow.contentWidth(narrow.panelSize.width), narrow.panelSize.width);
}

TEST(ExpandedBlockPanelLayout, Slots) {
    auto rowsZeroAndTwo = panelSnapshot(BlockKinds::manualSource, 2, true);
    // Moves the second application to column 1, row 2 and leaves row 1 empty. Its position is 2 *
    // 4 + 1 = 9, which the checks after the loop use.
    rowsZeroAndTwo.applications[1].placement.origin = {1, 2};
    auto duplicate = panelSnapshot(BlockKinds::allApplicationsSource, 3);
    // The third application now shares {0, 0} with the first, and {2, 0} is left vacant.
    duplicate.applications[2].placement.origin = duplicate.applications[0].placement.origin;
    struct Case {
        const char* name;
        DashboardBlockSnapshot block;
        bool isEditing;
        std::size_t slots;
    };
    // A manual list counts whole rows of four: rows 0 to 2 make 12 slots, and editing adds one
    // more row for 16. An empty manual list gets 8 slots while editing and none otherwise. An
    // automatic block has one slot for each application, so 5 stay 5 even while editing, and the
    // shared origin still gives 3.
    const std::vector<Case> cases{
        {"manual list, rows 0 and 2", rowsZeroAndTwo, false, 12},
        {"the same while editing", rowsZeroAndTwo, true, 16},
        {"empty manual list while editing", panelSnapshot(BlockKinds::manualSource, 0, true), true, 8},
        {"empty manual list", panelSnapshot(BlockKinds::manualSource, 0, true), false, 0},  // the empty state
        {"automatic while editing", panelSnapshot(BlockKinds::allApplicationsSource, 5), true, 5},
        {"automatic, two at one origin", duplicate, false, 3},
    };
    for (const Case& c : cases) {
        const auto layout = layoutOf(c.block, {.isEditing = c.isEditing, .glassButtonIconSize = 17});
        EXPECT_EQ(layout.slots.size(), c.slots) << c.name;
    }
    // The manual list's slots run through the block's four columns; application 2 sits at position 9.
    const auto list = layoutOf(rowsZeroAndTwo, {.glassButtonIconSize = 17});
    // Positions 2 to 8 are empty slots, so a non-empty one at 9 shows that the gaps are kept.
    // applicationIndex is the place in the block's list, 1, and not the position in the grid.
    ASSERT_TRUE(list.slots[9].application);
    EXPECT_EQ(list.slots[9].application->id(), placementID(2));
    EXPECT_EQ(list.slots[9].applicationIndex, 1);
    // Of two applications at one origin the first keeps it; the automatic slot list still has both origins.
    const auto shared = layoutOf(duplicate, {.glassButtonIconSize = 17});
    // The third slot comes from the third application, but its application is looked up by origin,
    // and at {0, 0} the first one is found.
    EXPECT_EQ(shared.slots[2].application->id(), placementID(1));
}

// ---- The view

class ExpandedBlockPanelTest : public ::testing::Test {
protected:
    // The editor is created before the panel, yet its onChange callback uses the panel, so nothing
    // may change the editor until the panel exists. The panel gets the same context, editor and
    // registry that the tests hold, so they can drive and read it from outside. It is shown once
    // with six manual applications, the state each test starts from.
    void SetUp() override {
        ui::Application::shared();
        language = std::make_unique<test_support::InterfaceLanguage>();
        ui::WindowTestHarness::installManualClock();
        foundation::MainQueue::drain();
        window = ui::Window::create({0, 0, 1512, 982});
        harness = std::make_unique<ui::WindowTestHarness>(window);
        window->makeKeyAndOrderFront();  // the launcher's panel is key while a block is open
        registry = std::make_shared<BlockExpansionDestinationRegistry>();
        context = std::make_shared<RecordingDragContext>();
        editor = std::make_shared<ExpandedBlockTitleEditor>(ExpandedBlockTitleEditor::Environment{
            .canBegin = [] { return true; },
            .displayedTitle = [this] { return inputs.block.displayTitle(); },
            .rename = [this](const std::string& title) -> std::optional<std::string> {
                // Only records the title; the block in the inputs is not renamed. The displayed
                // title therefore stays "Games" after each save, and the rename cases can rely on
                // it.
                renames.push_back(title);
                return std::nullopt;
            },
            .onRenameStateChanged = {},
            .onChange = [this] { panel->update(inputs); },
        });
        inputs.block = panelSnapshot(BlockKinds::manualSource, 6);
        inputs.mainGrid = pageGrid();
        inputs.isPresented = true;
        inputs.glassButtonIconSize = 17;
        inputs.onEmptyClick = [this] { ++emptyClicks; };
        inputs.onOpenSettings = [this] { ++settingsOpened; };
        inputs.onContextAction = [this](const DashboardContextAction& action) { actions.push_back(action); };
        BlockApplicationProvider provider;
        provider.makeCell = [](const BlockApplicationSlot& slot) { return RecordingCell::create(slot); };
        panel = ExpandedBlockPanel::create({context, editor, registry, provider});
        panel->setFrame({0, 0, 1512, 982});
        window->contentView()->addSubview(panel);
        show();
    }
    // The menu presenter is static and may hold references to a test's local variables, so it is
    // cleared first. The panel then leaves the window, and the queue is drained while the editor
    // and the fixture its callbacks capture are still alive.
    void TearDown() override {
        ui::Menu::setPresenter(nullptr);
        panel->removeFromSuperview();
        harness.reset();
        window->orderOut();
        foundation::MainQueue::drain();
        language.reset();
    }

    // The update passes the inputs in, and displaying the window lays the views out at once. Tests
    // call this after each change to the inputs, since the panel does not watch them.
    void show() {
        panel->update(inputs);
        window->displayIfNeeded();
    }
    // Gives the view's middle in window coordinates, as the harness's mouse calls expect.
    graphics::Point centre(const ui::View& view) const {
        const graphics::Rect r = view.convertRectTo(view.bounds(), nullptr);
        return {r.midX(), r.midY()};
    }
    // Frames are collected relative to the panel, so the tests convert a view's bounds to the
    // panel before comparing.
    BlockExpansionDestinations collected() const { return registry->collect(*panel); }
    // Adds the comparison's result, 0 or 1, for each published frame, so the sum is the number of
    // elements of that kind.
    static std::size_t count(const BlockExpansionDestinations& frames, Kind kind) {
        std::size_t n = 0;
        for (const auto& [id, frame] : frames) n += id.kind() == kind;
        return n;
    }
    // Needs a built cell at that origin, because the pointer is dereferenced unchecked. Tests that
    // cannot be sure of one ask panel->cell() and test the pointer.
    RecordingCell& cellAt(GridPoint origin) const { return dynamic_cast<RecordingCell&>(*panel->cell(origin)); }

    std::unique_ptr<test_support::InterfaceLanguage> language;
    std::shared_ptr<ui::Window> window;
    std::unique_ptr<ui::WindowTestHarness> harness;
    std::shared_ptr<BlockExpansionDestinationRegistry> registry;
    std::shared_ptr<RecordingDragContext> context;
    std::shared_ptr<ExpandedBlockTitleEditor> editor;
    std::shared_ptr<ExpandedBlockPanel> panel;
    ExpandedBlockPanel::Inputs inputs;
    std::vector<std::string> renames;
    std::vector<DashboardContextAction> actions;
    int emptyClicks = 0;
    int settingsOpened = 0;
};

TEST_F(ExpandedBlockPanelTest, PublishesItsElementsAndTheCellsItBuilt) {
    // A list of 2000: only the rows in view (and a screenful around them) are built.
    inputs.block = panelSnapshot(BlockKinds::allApplicationsSource, 2000, true);
    show();
    auto frames = collected();
    for (Kind kind : {Kind::background, Kind::title, Kind::automaticIndicator, Kind::applicationCount,
                      Kind::settingsButton, Kind::applicationViewport})
        EXPECT_EQ(count(frames, kind), 1u) << static_cast<int>(kind);
    EXPECT_EQ(frames.at(BlockExpansionElementID::background()), panel->panelFrame());
    EXPECT_EQ(frames.at(BlockExpansionElementID::title()),
              panel->titleLabel()->convertRectTo(panel->titleLabel()->bounds(), panel.get()));
    // The exact number depends on the heights of the panel and its rows, so the bounds are loose:
    // far fewer than 2000, but more than a handful.
    EXPECT_GT(panel->keptCellCount(), 5u);
    EXPECT_LT(panel->keptCellCount(), 60u);
    // Each built cell publishes one frame, and applications without a cell publish none.
    EXPECT_EQ(count(frames, Kind::applicationSlot), panel->keptCellCount());
    EXPECT_EQ(panel->countLabel()->label().text, "2000 applications");
    // The count takes the language's plural form.
    DashboardLocalization::shared().setPreference("ru");
    show();
    EXPECT_EQ(panel->countLabel()->label().text, "2000 приложений");
    // The language preference is shared by the whole process, so it is put back before the rest of
    // the test.
    DashboardLocalization::shared().setPreference("en");
    show();
    // A wheel notch scrolls the desktop's three lines of the view's own line (a sixteenth of
    // its height, at least 20 points), as every scroll view does.
    ui::Application::shared().setWheelScrollLinesForTesting(3);
    const auto scroll = panel->scrollView();
    // A viewport 480 high would give a line of 30, as 480 / 16 exceeds 20. Two notches of three
    // lines make six lines, which would be 180 there.
    const double line = std::max(20.0, scroll->bounds().size.height / 16);
    const double before = scroll->documentVisibleRect().minY();
    harness->wheel(centre(*scroll), 0, -2);
    EXPECT_DOUBLE_EQ(scroll->documentVisibleRect().minY() - before, 6 * line);
    // The override sits on the shared application object and would otherwise reach later tests.
    ui::Application::shared().setWheelScrollLinesForTesting(std::nullopt);

    // Scrolled to the end, the last rows are built and publish.
    panel->scrollView()->scrollToPoint({0, 1e9});
    window->displayIfNeeded();
    // Index 1999 lies at column 3, row 499, since 1999 = 499 * 4 + 3. Its placement number is one
    // higher, 2000, because the numbers start at 1.
    EXPECT_TRUE(panel->cell(packed(2000)[1999].placement.origin));
    EXPECT_TRUE(collected().contains(BlockExpansionElementID::applicationSlot(placementID(2000))));

    // Once the overlay stops the list's reports, the cells publish nothing.
    inputs.reportsListCellFrames = false;
    show();
    EXPECT_EQ(count(collected(), Kind::applicationSlot), 0u);

    // A manual block without applications: no symbol, no viewport, the empty state.
    inputs.block = panelSnapshot(BlockKinds::manualSource, 0);
    show();
    frames = collected();
    EXPECT_FALSE(frames.contains(BlockExpansionElementID::automaticIndicator()));
    EXPECT_FALSE(frames.contains(BlockExpansionElementID::applicationViewport()));
    EXPECT_FALSE(panel->emptyState()->isHidden());
    EXPECT_EQ(panel->emptyDescription()->stringValue(), "Add applications to this block.");
}

TEST_F(ExpandedBlockPanelTest, EmptyStateByModeAndSource) {
    struct Case {
        const char* name;
        std::string_view source;
        bool isEditing;
        bool hasSource;
        bool revealed;
        bool showsCells;
        double emptyAlpha;
    };
    // Only a manual block in edit mode shows cells without applications, because its empty slots
    // can take some. A block opened from a page keeps its empty state laid out but transparent
    // until the reveal; one without a source shows it at once.
    const std::vector<Case> cases{
        {"manual, browsing", BlockKinds::manualSource, false, false, false, false, 1},
        {"manual, editing", BlockKinds::manualSource, true, false, false, true, 1},
        {"automatic, editing", BlockKinds::allApplicationsSource, true, false, false, false, 1},
        {"opened from a page, before the reveal", BlockKinds::manualSource, false, true, false, false, 0},
        {"opened from a page, revealed", BlockKinds::manualSource, false, true, true, false, 1},
    };
    for (const Case& c : cases) {
        inputs.block = panelSnapshot(c.source, 0);
        inputs.isEditing = c.isEditing;
        inputs.hasSource = c.hasSource;
        inputs.emptyStateRevealed = c.revealed;
        show();
        EXPECT_EQ(!panel->scrollView()->isHidden(), c.showsCells) << c.name;
        // The cells and the empty state exclude each other, so both are checked against the same
        // flag.
        EXPECT_EQ(panel->emptyState()->isHidden(), c.showsCells) << c.name;
        // The alpha matters only while the empty state is on show. The 1 in the row that shows
        // cells is therefore never compared.
        if (!c.showsCells) EXPECT_EQ(panel->emptyState()->alphaValue(), c.emptyAlpha) << c.name;
    }
    // The last case left a manual block in the inputs, so this is the text for a manual source.
    EXPECT_EQ(panel->emptyDescription()->stringValue(), "Add applications to this block.");
}

TEST_F(ExpandedBlockPanelTest, KeepsOneCellPerSlotOriginAcrossPasses) {
    const GridPoint second{1, 0};
    // The address identifies the cell: if the panel built a new one for this origin, the later
    // comparisons would fail.
    auto* before = panel->cell(second).get();
    ASSERT_TRUE(before);
    const int updates = cellAt(second).updates;

    // A renamed application reaches the same cell.
    inputs.block.applications[1].resolved.application.name = "Renamed";
    show();
    EXPECT_EQ(panel->cell(second).get(), before);
    // Only an increase is asked for, since one pass may update a cell more than once.
    EXPECT_GT(cellAt(second).updates, updates);
    EXPECT_EQ(cellAt(second).slot.application->resolved.application.name, "Renamed");

    // Edit mode adds a row of empty slots; the kept cells stay.
    const std::size_t cells = panel->keptCellCount();
    inputs.isEditing = true;
    show();
    EXPECT_EQ(panel->cell(second).get(), before);
    EXPECT_GT(panel->keptCellCount(), cells);
    EXPECT_TRUE(cellAt(second).slot.isEditing);

    // A running cell drag's order drives the slots: the dragged application now sits first.
    auto live = inputs.block.applications;
    // Applications 1 and 2 trade origins, so {1, 0} now belongs to application 1. The fixture's
    // inputs are left alone: only the copy changes.
    std::swap(live[0].placement.origin, live[1].placement.origin);
    // There is no show() after this on purpose: setting the value must reach the cells by itself.
    // The cell belongs to the origin and not to the application, so it stays while its content
    // changes.
    context->setSourceApplications(live);
    EXPECT_EQ(panel->cell(second).get(), before);
    EXPECT_EQ(cellAt(second).slot.application->id(), placementID(1));
    // Compares pointers, so the cell must hold the context's own list and not an equal copy of it.
    EXPECT_EQ(cellAt(second).slot.blockApplications.shared(), context->sourceApplications().value());

    // Cells sit in the grid at the page's cell size.
    const auto& cell = cellAt({0, 0});
    EXPECT_EQ(cell.frame().size, panel->panelLayout().grid.itemSize);
    EXPECT_GT(cell.slot.regularTileIconSize, 0);
}

TEST_F(ExpandedBlockPanelTest, RenamesThroughTheTitleField) {
    // Kept as the base for the header's growth: 4 while renaming and 24 with an error, the same
    // amounts the layout test expects.
    const double browsingHeader = panel->panelLayout().headerHeight;
    harness->click(centre(*panel->titleHitArea()));
    EXPECT_TRUE(editor->isRenaming());
    harness->step(0);  // the field takes the focus a turn later
    foundation::MainQueue::drain();
    ASSERT_EQ(window->firstResponder(), panel->titleField());
    EXPECT_EQ(panel->titleField()->stringValue(), "Games");
    EXPECT_DOUBLE_EQ(panel->panelLayout().headerHeight, browsingHeader + 4);
    // While renaming, the title's frame comes from the field and no longer from the label.
    EXPECT_EQ(collected().at(BlockExpansionElementID::title()),
              panel->titleField()->convertRectTo(panel->titleField()->bounds(), panel.get()));

    std::string accented;  // "é" as a letter and a combining accent: one grapheme, two code points
    // 128 graphemes make 256 code points and 384 bytes in UTF-8, so the limit of 128 is met only
    // if graphemes are counted. One more pair makes 129 and must fail.
    for (int i = 0; i < 128; ++i) accented += "e\xCC\x81";
    struct Case {
        const char* name;
        std::string typed;
        std::uint32_t key;  // 0: the field loses the focus
        std::optional<std::string> renamedTo;
        std::optional<std::string> error;
    };
    // The cases run in order on one editor. After an error the field is still open, and the next
    // case types over the rejected text; after a save the title has to be clicked again. "Games"
    // with spaces around it equals the displayed title once trimmed, so it closes the field
    // without a rename.
    const std::vector<Case> cases{
        {"spaces", "   ", kReturn, std::nullopt, "Enter a block name."},
        {"129 graphemes", accented + "e\xCC\x81", kReturn, std::nullopt, "Block name must be at most 128 characters."},
        {"128 graphemes, trimmed", "  " + accented + " ", kReturn, accented, std::nullopt},
        {"unchanged", "  Games ", kReturn, std::nullopt, std::nullopt},
        {"Escape saves too", "Новые игры", kEscape, "Новые игры", std::nullopt},
        {"the end of editing keeps an invalid title open", " ", 0, std::nullopt, "Enter a block name."},
        {"the end of editing saves", "Work", 0, "Work", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        renames.clear();
        // Clicks only when the previous case closed the field, since the title is already being
        // edited after an error.
        if (!editor->isRenaming()) {
            harness->click(centre(*panel->titleHitArea()));
            foundation::MainQueue::drain();
        }
        ASSERT_EQ(window->firstResponder(), panel->titleField());
        // The typed text must replace what the field holds, either the title or the rejected
        // draft.
        panel->titleField()->currentEditor()->selectAll();
        harness->inputMethod(c.typed, "");
        EXPECT_EQ(editor->draft(), c.typed);
        // A key of 0 presses nothing and takes the focus away, which must validate and save just
        // as Return does.
        if (c.key) harness->pressKey(c.key);
        else window->makeFirstResponder(nullptr);
        foundation::MainQueue::drain();
        EXPECT_EQ(renames, c.renamedTo ? std::vector<std::string>{*c.renamedTo} : std::vector<std::string>{});
        EXPECT_EQ(editor->isRenaming(), c.error.has_value());
        // The error is compared as a whole optional, so a successful case also proves that no
        // earlier error is left over.
        EXPECT_EQ(editor->error(), c.error);
        if (c.error) {
            // The error shows under the count, the header grows by it, the field keeps the focus.
            EXPECT_FALSE(panel->errorLabel()->isHidden());
            EXPECT_EQ(panel->errorLabel()->stringValue(), *c.error);
            EXPECT_DOUBLE_EQ(panel->panelLayout().headerHeight, browsingHeader + 24);
            EXPECT_EQ(window->firstResponder(), panel->titleField());
        } else {
            EXPECT_TRUE(panel->titleField()->isHidden());
            EXPECT_DOUBLE_EQ(panel->panelLayout().headerHeight, browsingHeader);
        }
    }
}

// Under the header a hairline divides it from the content: white at 0.35, as the header's
// texts are white, so that it shows over the glass (the system separator at that opacity does not).
TEST_F(ExpandedBlockPanelTest, AHairlineAtOpacity035DividesTheHeaderFromTheContent) {
    // The label's parent is the header, and the header's parent is the card that draws the line.
    const auto card = panel->titleLabel()->superview()->superview();
    // The line lies below the header's content and its padding, which counts once above and once
    // below.
    const double y = panel->panelLayout().headerHeight + 2 * ExpandedBlockPanelLayout::headerVerticalPadding;
    // Nine points high, from 4 above the expected position to 5 below it, so a line slightly out
    // of place is still found. 40 points are left out on each side.
    const graphics::Rect strip{40, y - 4, card->bounds().width() - 80, 9};
    const graphics::Image image = card->cacheDisplay(strip);
    ASSERT_FALSE(image.isNull());
    const int column = image.pixelWidth() / 2;
    std::vector<int> lineRows;
    for (int row = 0; row < image.pixelHeight(); ++row) {
        const auto px = image.pixel(column, row);
        // Rows that are fully transparent hold nothing; what remains in the strip has to be the
        // line.
        if (px.a == 0) continue;
        lineRows.push_back(row);
        // 0.35 * 255 is 89.25, and a tolerance of 2 covers rounding. The colour channels equal the
        // alpha, which is white at that opacity when colours are premultiplied.
        EXPECT_NEAR(px.a, 0.35 * 255, 2) << row;
        EXPECT_EQ(px.r, px.a);
        EXPECT_EQ(px.g, px.a);
        EXPECT_EQ(px.b, px.a);
        // The whole width carries it.
        EXPECT_EQ(image.pixel(2, row).a, px.a);
        EXPECT_EQ(image.pixel(image.pixelWidth() - 3, row).a, px.a);
    }
    // Pixels to a point: at a scale of 2, one point has to cover two rows.
    const double scale = image.pixelHeight() / strip.height();
    EXPECT_EQ(lineRows.size(), static_cast<std::size_t>(std::lround(scale))) << "one point thick";
}

// The bounds, in header points, of the title's opaque white ink in the header as drawn.
graphics::Rect titleInk(const ExpandedBlockPanel& panel) {
    const auto header = panel.titleLabel()->superview();
    // The 12 points around the label catch letters that moved out of its frame. The label's frame
    // also sets the area when the field is drawn in its place, so both results share one origin.
    const graphics::Rect area = panel.titleLabel()->frame().insetBy(-12, -12);
    const graphics::Image image = header->cacheDisplay(area);
    const double scale = image.pixelWidth() / area.width();
    // The extremes start inverted, so the first matching pixel sets all four. If none matches,
    // right stays -1 and a null rectangle is returned.
    int left = image.pixelWidth(), top = image.pixelHeight(), right = -1, bottom = -1;
    for (int y = 0; y < image.pixelHeight(); ++y)
        for (int x = 0; x < image.pixelWidth(); ++x)
            if (const auto px = image.pixel(x, y); px.a > 200 && px.r > 200 && px.g > 200 && px.b > 200) {
                left = std::min(left, x), right = std::max(right, x);
                top = std::min(top, y), bottom = std::max(bottom, y);
            }
    if (right < 0) return graphics::Rect::null();
    // right and bottom are the last pixels inside, hence the + 1. At a scale of 2, pixels 24 to 43
    // give a start 12 points into the area and a width of 20 / 2 = 10 points.
    return {area.minX() + left / scale, area.minY() + top / scale, (right + 1 - left) / scale, (bottom + 1 - top) / scale};
}

// The rename field's text stands where the title's did, and the title comes back there.
TEST_F(ExpandedBlockPanelTest, TheTitleStaysPutWhenTheFieldReplacesIt) {
    // Measured before the click, as the reference for both the field and the returning title.
    const graphics::Rect label = titleInk(*panel);
    ASSERT_FALSE(label.isNull());
    harness->click(centre(*panel->titleHitArea()));
    harness->step(0);
    foundation::MainQueue::drain();
    ASSERT_EQ(window->firstResponder(), panel->titleField());
    panel->titleField()->currentEditor()->selectAll();  // no caret beside the letters
    window->displayIfNeeded();
    const graphics::Rect field = titleInk(*panel);
    // Compares drawn letters and not frames, so different insets in the label and the field do not
    // matter. Half a point of difference is allowed.
    EXPECT_NEAR(field.minX(), label.minX(), 0.5);
    EXPECT_NEAR(field.minY(), label.minY(), 0.5);
    EXPECT_NEAR(field.maxY(), label.maxY(), 0.5);

    // The text was not changed, so Return closes the field without an error and the label comes
    // back.
    harness->pressKey(kReturn);
    foundation::MainQueue::drain();
    window->displayIfNeeded();
    ASSERT_FALSE(editor->isRenaming());
    const graphics::Rect back = titleInk(*panel);
    EXPECT_NEAR(back.minX(), label.minX(), 0.5);
    EXPECT_NEAR(back.minY(), label.minY(), 0.5);
}

TEST_F(ExpandedBlockPanelTest, ClicksOnThePanelSpaceAndBesideIt) {
    // In window coordinates y grows upward, so minY is the card's lower edge and adding 12 gives a
    // point just above it.
    const graphics::Rect card = panel->card()->convertRectTo(panel->card()->bounds(), nullptr);
    // Panel space that no control takes: the gap under the last row of cells.
    const graphics::Point empty{card.midX(), card.minY() + 12};
    harness->click(empty);
    EXPECT_EQ(emptyClicks, 1);
    // Beside the panel (and in its rounded corner) the panel takes no click: the dimmer behind does.
    EXPECT_FALSE(panel->hitTest(panel->superview()->convertPointFrom({card.minX() - 5, card.midY()}, nullptr)));
    EXPECT_FALSE(panel->hitTest(panel->superview()->convertPointFrom({card.minX() + 2, card.minY() + 2}, nullptr)));

    harness->click(centre(*panel->settingsButton()));
    EXPECT_EQ(settingsOpened, 1);
    // Still 1: the settings button takes its click, and the panel does not count it as one on
    // empty space.
    EXPECT_EQ(emptyClicks, 1);
    EXPECT_EQ(panel->titleHitArea()->toolTip(), "Click to rename");

    // While the title is edited, a click on the panel is not a click on empty space.
    editor->begin();
    harness->click(empty);
    EXPECT_EQ(emptyClicks, 1);
}

TEST_F(ExpandedBlockPanelTest, ContextMenuInItsOrder) {
    struct Case {
        std::string_view kind;
        std::vector<std::string> titles;
    };
    // An empty string stands for the separator. A block of the settings kind has no Resize; the
    // rest of the order is the same.
    const std::vector<Case> cases{
        {BlockKinds::manualGroup, {"Rename", "Resize", "Settings", "", "Delete Block"}},
        {BlockKinds::settings, {"Rename", "Settings", "", "Delete Block"}},
    };
    for (const Case& c : cases) {
        inputs.block.record.kind = std::string(c.kind);
        show();
        std::vector<std::string> titles;
        const auto menu = panel->contextMenu();
        for (const auto& item : menu->items()) titles.push_back(item.separator ? "" : item.title);
        EXPECT_EQ(titles, c.titles) << c.kind;
    }
    // The right button on the panel shows it; a pick reports the block's action.
    ui::Menu::setPresenter([](const ui::Menu& menu, graphics::Point) -> std::optional<std::size_t> {
        return menu.indexOfItem("Delete Block");
    });
    const graphics::Rect card = panel->card()->convertRectTo(panel->card()->bounds(), nullptr);
    harness->click({card.midX(), card.minY() + 12}, 0, ui::WindowTestHarness::Button::right);
    // The action must name the panel's own block, and it must arrive exactly once.
    EXPECT_EQ(actions, std::vector<DashboardContextAction>{DashboardContextAction::deleteBlock(blockID(1))});
}

// Tab walks the block's applications in reading order, each with the ring, after the header's
// controls; Space, Return or keypad Enter press the one with the keyboard as a click does (a
// held key's repeats do nothing more), the Menu key and Shift+F10 open its menu at the cell.
TEST_F(ExpandedBlockPanelTest, TabWalksTheApplicationsAndTheirKeysPressThem) {
    // Gives null when the focus is on anything but a cell, which is how the loop below tells the
    // header's controls from the applications.
    const auto focusedCell = [&] { return std::dynamic_pointer_cast<RecordingCell>(window->firstResponder()); };
    std::vector<GridPoint> walked;
    // Stops after six cells, one for each application. The limit of 20 ends the walk if the focus
    // never reaches them.
    for (int i = 0; i < 20 && walked.size() < 6; ++i) {
        harness->pressKey(0xff09, 0, "\t");
        if (auto cell = focusedCell()) {
            walked.push_back(cell->slot.origin);
            EXPECT_TRUE(window->showsKeyboardFocus());
        } else {
            EXPECT_TRUE(walked.empty()) << "the header's stops come before the applications";
        }
    }
    std::vector<GridPoint> readingOrder;
    for (const auto& slot : panel->panelLayout().slots) readingOrder.push_back(slot.origin);
    // The slots may go on past the applications with empty places to fill the last row. The first
    // six hold the six applications.
    readingOrder.resize(6);
    EXPECT_EQ(walked, readingOrder);

    std::vector<graphics::Point> menus;
    ui::Menu::setPresenter([&](const ui::Menu&, graphics::Point at) -> std::optional<std::size_t> {
        menus.push_back(at);
        return std::nullopt;
    });
    struct Case {
        const char* what;
        std::uint32_t keysym, xState;
        std::string text;
        bool repeat;
        int presses;
        std::size_t menus;
    };
    // Each key either presses the cell once, opens one menu or does nothing. Return does nothing
    // as a repeat or with Shift, while Shift+F10 needs its modifier to open the menu.
    const Case cases[] = {
        {"Return", kReturn, 0, "\r", false, 1, 0},
        {"keypad Enter", 0xff8d, 0, "\r", false, 1, 0},
        {"Space", 0x20, 0, " ", false, 1, 0},
        {"a held Return's repeat", kReturn, 0, "\r", true, 0, 0},
        {"Shift+Return", kReturn, 1, "\r", false, 0, 0},
        {"the Menu key", 0xff67, 0, "", false, 0, 1},
        {"Shift+F10", 0xffc7, 1, "", false, 0, 1},
    };
    auto cell = focusedCell();
    ASSERT_TRUE(cell);
    // The presenter receives its point in screen coordinates, so the cell's rectangle is converted
    // twice: to the window and then to the screen.
    const graphics::Rect cellInScreen = window->convertRectToScreen(cell->convertRectTo(cell->bounds(), nullptr));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Both records are cleared for each case, because all of them act on the same focused
        // cell.
        cell->presses = 0;
        menus.clear();
        harness->keyDown(c.keysym, c.xState, c.text, c.repeat);
        EXPECT_EQ(cell->presses, c.presses);
        ASSERT_EQ(menus.size(), c.menus);
        if (!menus.empty()) {
            EXPECT_TRUE(cellInScreen.contains(menus[0]));
        }
        EXPECT_EQ(focusedCell(), cell) << "the keyboard stays";
    }
}

TEST_F(ExpandedBlockPanelTest, ScrollsReachTheDragContextOnlyInEditMode) {
    // 400 rows make the list long enough for both scrolls to really move it.
    inputs.block = panelSnapshot(BlockKinds::allApplicationsSource, 400, true);
    show();
    panel->scrollView()->scrollToPoint({0, 300});
    EXPECT_EQ(context->hoverRefreshes, 0);
    inputs.isEditing = true;
    show();
    panel->scrollView()->scrollToPoint({0, 600});
    // Exactly one: neither the scroll made while browsing nor the switch to edit mode counts, only
    // the scroll after it.
    EXPECT_EQ(context->hoverRefreshes, 1);
}

TEST_F(ExpandedBlockPanelTest, ANarrowCanvasScrollsSideways) {
    // The same narrow width as in the layout test, reached here by resizing the panel itself. The
    // show() after it works the layout out again for the new frame.
    panel->setFrame({0, 0, 480, 982});
    show();
    ASSERT_TRUE(panel->panelLayout().scrollsHorizontally);
    EXPECT_TRUE(panel->scrollView()->hasHorizontalScroller());
    const auto& clip = panel->scrollView()->contentView();
    // The document has to be wider than the visible clip, or there would be nothing to scroll to.
    EXPECT_GT(panel->scrollView()->documentView()->frame().width(), clip->bounds().width());
    // A negative horizontal delta moves the view towards the right edge, so the clip's origin
    // leaves 0.
    harness->scroll(centre(*panel->scrollView()), -100, 0, ui::WindowTestHarness::ScrollPhase::none);
    EXPECT_GT(clip->bounds().origin.x, 0);
}

}  // namespace
}  // namespace vintrel
