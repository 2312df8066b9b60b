// The flight of a block's elements between its page and its panel, read from the layers it
// builds: where each element stands and how opaque it is at the two ends, midway and past the
// end, and that a step only moves what was built.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <vector>

#include "blocks/BlockTextRaster.h"
#include "expansion/BlockExpansionCaptionRasterCache.h"
#include "expansion/BlockSettingsButton.h"
#include "expansion/RevealedBlockTransitionGrid.h"
#include "expansion/SharedBlockTransitionLayer.h"
#include "platform/foundation/MainQueue.h"
#include "platform/graphics/Symbols.h"
#include "platform/graphics/TextLine.h"
#include "platform/layers/Compositor.h"
#include "platform/layers/Layer.h"
#include "platform/ui/Window.h"
#include "platform/ui/WindowTestHarness.h"
#include "support/DocumentBuilders.h"
#include "tests/support/InterfaceLanguage.h"
#include "ui-kit/l10n/DashboardLocalization.h"
#include "ui-kit/l10n/L10n.h"

namespace vintrel {
namespace {

using namespace vintrel::testing;
using graphics::Rect;
using ID = BlockExpansionElementID;

constexpr double kScreenWidth = 1512, kScreenHeight = 982;

graphics::Image square() {
    std::vector<std::uint8_t> bytes(8 * 8 * 4, 255);
    return graphics::Image::fromPremultipliedRGBA(8, 8, bytes.data(), 8 * 4);
}

ResolvedBlockApplication transitionApplication(int n, GridPoint origin = {0, 0}) {
    ResolvedBlockApplication a;
    a.placement = {placementID(n), appID(n), origin};
    a.resolved.id = appID(n);
    a.resolved.application.name = "App " + std::to_string(n);
    a.resolved.application.cachedIconImage = square();
    return a;
}

BlockExpansionApplicationSource compact(int n, Rect frame) {
    BlockExpansionApplicationSource a;
    a.id = placementID(n);
    a.name = "App " + std::to_string(n);
    a.frame = frame;
    a.iconImage = square();
    return a;
}

std::string named(std::string_view prefix, int n) { return std::string(prefix) + placementID(n).uuidString(); }

// The applications: A flies to its cell, B has none and is carried by the group, Z has no
// width, C is being dragged (only its caption is measured), R is revealed by the panel.
enum : int { A = 1, B = 2, Z = 3, C = 4, R = 5 };

const Rect kBlock{100, 100, 200, 200};
const Rect kTitle{116, 112, 80, 20};
const Rect kTransitionPanel{400, 200, 800, 600};
const Rect kCount{180, 112, 16, 20};

BlockExpansionDestinations panelDestinations() {
    return {{ID::background(), kTransitionPanel},
            {ID::title(), {430, 230, 300, 41}},
            {ID::applicationCount(), {430, 275, 150, 16}},
            {ID::settingsButton(), {1140, 225, 34, 34}},
            {ID::applicationViewport(), {400, 300, 800, 500}},
            {ID::automaticIndicator(), {740, 238, 26, 26}},
            {ID::application(placementID(A)), {440, 320, 80, 80}},
            {ID::application(placementID(Z)), {640, 320, 80, 80}},
            {ID::applicationName(placementID(C)), {730, 405, 100, 28}},
            {ID::application(placementID(R)), {540, 320, 80, 80}},
            {ID::applicationName(placementID(R)), {530, 405, 100, 28}}};
}

// `countingGrid` is `manualGrid` with a compact count, which the chevron then follows.
enum class Kind { manualGrid, automaticList, fallback, zeroSizedBlock, empty, countingGrid };

struct Flight : ::testing::Test {
    std::shared_ptr<foundation::ManualClock> clock = ui::WindowTestHarness::installManualClock();
    std::shared_ptr<ui::Window> window = ui::Window::create({0, 0, kScreenWidth, kScreenHeight});
    std::shared_ptr<ui::View> canvas = ui::View::create();
    std::shared_ptr<SharedBlockTransitionLayer> flight = SharedBlockTransitionLayer::create();
    std::unique_ptr<ui::WindowTestHarness> harness;

    void SetUp() override {
        canvas->setFrame({0, 0, kScreenWidth, kScreenHeight});
        window->setContentView(canvas);
        flight->setFrame(canvas->bounds());
        canvas->addSubview(flight);
        harness = std::make_unique<ui::WindowTestHarness>(window);
    }
    void TearDown() override {
        harness.reset();
        window->orderOut();
        foundation::MainQueue::drain();
    }

    static SharedBlockTransitionLayer::Inputs inputs(Kind setup) {
        SharedBlockTransitionLayer::Inputs in;
        const bool automatic = setup == Kind::automaticList;
        in.block.record = block(1, BlockKinds::manualGroup,
                                BlockContent{automatic ? BlockSourceDescriptor::allApplications() : BlockSourceDescriptor::manual(), {}});
        in.block.copyMetrics(DashboardSettings{});
        in.displayStyle = automatic ? ExpandedBlockStyle::list : ExpandedBlockStyle::grid;
        in.glassButtonIconSize = 20;
        auto source = std::make_shared<BlockExpansionSource>(blockID(1), nullptr);
        source->frame = setup == Kind::zeroSizedBlock ? Rect{100, 100, 0, 0} : kBlock;
        source->cornerRadius = 20;
        source->titleFrame = kTitle;
        source->titleFontSize = 17;
        source->disclosure = BlockExpansionDisclosureSource{{200, 114, 8, 12}, square()};
        in.destinations = panelDestinations();
        if (setup == Kind::countingGrid) {
            source->countFrame = kCount;
            source->countFontSize = 13;
        }
        if (setup == Kind::empty) {
            source->emptyLabel = BlockExpansionEmptyLabelSource{{120, 160, 160, 30}, square()};
        } else {
            in.sourceApplications = {compact(A, {120, 150, 40, 40}), compact(B, {180, 150, 40, 40}),
                                     compact(Z, {240, 150, 0, 40}), compact(C, {120, 200, 40, 40})};
            in.revealedApplications = {transitionApplication(R, {1, 1}), transitionApplication(C, {0, 1})};
            in.draggedPlacementID = placementID(C);
            for (int n : {A, B, Z, C, R}) in.block.applications.push_back(transitionApplication(n));
        }
        if (setup == Kind::fallback || setup == Kind::zeroSizedBlock)
            for (int n : {A, Z}) in.destinations.erase(ID::application(placementID(n)));
        source->applications = in.sourceApplications;
        in.source = source;
        return in;
    }

    // Where a layer stands on the canvas (top-down) and how opaque it shows, all its
    // ancestors below the flight counted.
    struct Seen {
        Rect frame;
        double opacity = 1;
    };
    std::optional<Seen> seen(const std::string& name) const {
        if (name == "settingsButton") {
            const auto& button = flight->settingsButton();
            if (!button) return std::nullopt;
            return Seen{button->frame(), button->alphaValue()};
        }
        // The title's two renderings: the compact one, then the header one.
        const bool header = name == "title.header";
        auto layer = flight->layer()->firstLayer(name == "title.compact" || header ? "title" : name);
        if (layer && (name == "title.compact" || header))
            layer = layer->sublayers().size() == 2 ? layer->sublayers()[header ? 1 : 0] : nullptr;
        if (!layer) return std::nullopt;
        const Rect r = layer->convertRectTo(layer->bounds(), flight->layer().get());
        Seen s{{r.minX(), kScreenHeight - r.maxY(), r.width(), r.height()}, 1};
        for (auto l = layer; l && l != flight->layer(); l = l->superlayer()) s.opacity *= l->opacity();
        return s;
    }
};

TEST_F(Flight, EveryElementFromTheCompactBlockToThePanel) {
    struct Row {
        const char* what;
        Kind setup;
        std::string layer;
        double p;
        Rect frame;
        double opacity;
        // A text's height comes from its font: only its origin and width are checked.
        bool isText = false;
    };
    const std::string iconA = named("icon.", A), iconB = named("icon.", B), iconR = named("icon.", R);
    const Row rows[] = {
        // The group clip: the block's frame with its radius towards the panel's 30.
        {"group at rest", Kind::manualGrid, "applicationGroup", 0, kBlock, 1},
        {"group midway", Kind::manualGrid, "applicationGroup", 0.5, {250, 150, 500, 400}, 1},
        {"group open", Kind::manualGrid, "applicationGroup", 1, kTransitionPanel, 1},
        {"group past the end", Kind::manualGrid, "applicationGroup", 1.1, {430, 210, 860, 640}, 1},
        // The viewport clip: the panel's viewport mapped onto the compact block, united with it.
        {"viewport at rest", Kind::manualGrid, "applicationViewport", 0, {100, 100, 400, 290}, 1},
        {"viewport midway", Kind::manualGrid, "applicationViewport", 0.5, {250, 200, 600, 395}, 1},
        {"viewport open", Kind::manualGrid, "applicationViewport", 1, {400, 300, 800, 500}, 1},
        // A measured icon flies straight to its cell, fully opaque.
        {"icon at rest", Kind::manualGrid, iconA, 0, {120, 150, 40, 40}, 1},
        {"icon midway", Kind::manualGrid, iconA, 0.5, {280, 235, 60, 60}, 1},
        {"icon open", Kind::manualGrid, iconA, 1, {440, 320, 80, 80}, 1},
        {"icon past the end", Kind::manualGrid, iconA, 1.1, {472, 337, 84, 84}, 1},
        // An icon without a cell is carried by the group (scale 0.5 from A alone: Z has no
        // width) and fades out.
        {"carried at rest", Kind::manualGrid, iconB, 0, {180, 150, 40, 40}, 1},
        {"carried midway", Kind::manualGrid, iconB, 0.5, {370, 235, 60, 60}, 0.5},
        {"carried open", Kind::manualGrid, iconB, 1, {560, 320, 80, 80}, 0},
        {"carried past the end", Kind::manualGrid, iconB, 1.1, {598, 337, 84, 84}, 0},
        // A revealed application grows with the group from the compact scale and shows late.
        {"revealed at rest", Kind::manualGrid, iconR, 0, {170, 150, 40, 40}, 0},
        {"revealed midway", Kind::manualGrid, iconR, 0.5, {355, 235, 60, 60}, 0},
        {"revealed open", Kind::manualGrid, iconR, 1, {540, 320, 80, 80}, 1},
        {"revealed past the end", Kind::manualGrid, iconR, 1.1, {577, 337, 84, 84}, 1},
        {"revealed caption open", Kind::manualGrid, named("caption.", R), 1, {530, 405, 100, 28}, 1},
        {"revealed list row at rest", Kind::automaticList, iconR, 0, {170, 150, 40, 40}, 0},
        {"revealed list row open", Kind::automaticList, iconR, 1, {540, 320, 80, 80}, 1},
        // The chevron keeps its gap to the title's trailing edge, scaled with the title.
        {"chevron at rest", Kind::manualGrid, "titleChevron", 0, {200, 114, 8, 12}, 1},
        {"chevron midway", Kind::manualGrid, "titleChevron", 0.5, {469, 174, 12, 18}, 0},
        {"chevron open", Kind::manualGrid, "titleChevron", 1, {738, 234, 16, 24}, 0},
        // The settings button keeps its offset from the panel's top-right corner.
        {"button at rest", Kind::manualGrid, "settingsButton", 0, {240, 125, 34, 34}, 0},
        {"button midway", Kind::manualGrid, "settingsButton", 0.5, {690, 175, 34, 34}, 0},
        {"button open", Kind::manualGrid, "settingsButton", 1, {1140, 225, 34, 34}, 1},
        {"button past the end", Kind::manualGrid, "settingsButton", 1.1, {1230, 235, 34, 34}, 1},
        // The empty label stays and leaves early.
        {"empty label at rest", Kind::empty, "emptyLabel", 0, {120, 160, 160, 30}, 0.58},
        {"empty label midway", Kind::empty, "emptyLabel", 0.5, {120, 160, 160, 30}, 0},
        // The title: its compact rendering at the compact frame and size, swapped by p = 0.25
        // for the header rendering, which lands on the header title at 34 points.
        {"title at rest", Kind::manualGrid, "title.compact", 0, {116, 112, 80, 0}, 1, true},
        {"header title hidden at rest", Kind::manualGrid, "title.header", 0, {116, 112, 150, 0}, 0, true},
        {"title swapped midway", Kind::manualGrid, "title.header", 0.5, {273, 171, 225, 0}, 1, true},
        {"title open", Kind::manualGrid, "title.header", 1, {430, 230, 300, 0}, 1, true},
        {"compact title gone", Kind::manualGrid, "title.compact", 1, {430, 230, 160, 0}, 0, true},
        // A count the compact block did not show rides with the panel and shows late.
        {"count at rest", Kind::manualGrid, "count", 0, {130, 175, 150, 0}, 0, true},
        {"count midway", Kind::manualGrid, "count", 0.5, {280, 225, 150, 0}, 0, true},
        {"count open", Kind::manualGrid, "count", 1, {430, 275, 150, 0}, 1, true},
        // No application measured in both places: the compact block's ratio to the panel, the
        // smaller axis winning (0.25), carries B.
        {"fallback group open", Kind::fallback, iconB, 1, {720, 300, 160, 160}, 0},
        // A compact block of no size has no scale: the group stays as laid out.
        {"zero-sized block", Kind::zeroSizedBlock, iconB, 1, {180, 150, 40, 40}, 0},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        flight->update(inputs(row.setup));
        flight->setProgress(row.p);
        const auto s = seen(row.layer);
        ASSERT_TRUE(s);
        EXPECT_NEAR(s->frame.minX(), row.frame.minX(), 1e-6);
        EXPECT_NEAR(s->frame.minY(), row.frame.minY(), 1e-6);
        EXPECT_NEAR(s->frame.width(), row.frame.width(), 1e-6);
        if (!row.isText) EXPECT_NEAR(s->frame.height(), row.frame.height(), 1e-6);
        EXPECT_NEAR(s->opacity, row.opacity, 1e-9);
    }
}

TEST_F(Flight, RadiiSymbolAndWhatIsLeftOut) {
    flight->update(inputs(Kind::manualGrid));
    const std::map<double, double> radii{{0, 20}, {0.5, 25}, {1, 30}, {1.1, 31}, {-2, 0}};
    for (const auto& [p, radius] : radii) {
        flight->setProgress(p);
        EXPECT_DOUBLE_EQ(flight->layer()->firstLayer("applicationGroup")->cornerRadius(), radius) << p;
    }
    // The dragged application is drawn neither as a source nor as revealed; a manual block
    // has no automatic symbol.
    EXPECT_FALSE(flight->layer()->firstLayer(named("icon.", C)));
    EXPECT_FALSE(flight->layer()->firstLayer(named("caption.", C)));
    EXPECT_TRUE(flight->layer()->firstLayer(named("caption.", R)));
    EXPECT_FALSE(flight->layer()->firstLayer("automaticSymbol"));

    // The automatic block's symbol rides 10 points right of the moving title and shows late.
    flight->update(inputs(Kind::automaticList));
    for (double p : {0.0, 1.0}) {
        flight->setProgress(p);
        const auto s = seen("automaticSymbol");
        ASSERT_TRUE(s);
        const Rect title = p == 0 ? kTitle : Rect{430, 230, 300, 41};
        EXPECT_NEAR(s->frame.midX(), title.maxX() + 10 + 13, 1e-9);
        EXPECT_NEAR(s->frame.midY(), title.midY(), 1e-9);
        EXPECT_DOUBLE_EQ(s->opacity, p);
    }

    // Without a measured viewport the clip has no shape and no application shows.
    auto in = inputs(Kind::manualGrid);
    in.destinations.erase(ID::applicationViewport());
    flight->update(in);
    flight->setProgress(0.5);
    EXPECT_TRUE(flight->layer()->firstLayer("applicationViewport")->isHidden());
}

TEST_F(Flight, NoNonFiniteNumberReachesALayer) {
    auto in = inputs(Kind::zeroSizedBlock);
    auto source = std::make_shared<BlockExpansionSource>(*in.source);
    source->titleFontSize = 0;
    source->countFrame = Rect{240, 112, 40, 20};
    source->countFontSize = 0;
    in.source = source;
    flight->update(in);
    for (double p : {0.0, 0.5, 1.0, 1.1, std::nan("")}) {
        flight->setProgress(p);
        std::function<void(const layers::Layer&)> check = [&](const layers::Layer& layer) {
            const auto& m = layer.model();
            for (double v : {m.bounds.minX(), m.bounds.minY(), m.bounds.width(), m.bounds.height(), m.position.x,
                             m.position.y, m.opacity, m.cornerRadius, m.transform.affine().a, m.transform.affine().tx,
                             m.transform.affine().ty})
                EXPECT_TRUE(std::isfinite(v)) << layer.name() << " at " << p;
            for (const auto& sublayer : layer.sublayers()) check(*sublayer);
        };
        check(*flight->layer());
    }
}

TEST_F(Flight, AStepMovesTheTreeAndMakesNoLayerAndNoBitmap) {
    const auto in = inputs(Kind::manualGrid);
    flight->update(in);
    flight->setProgress(0);
    const auto builds = flight->buildCount();
    const auto button = flight->settingsButton();
    const auto captions = BlockExpansionCaptionRasterCache::insertionRecordCount();
    const auto texts = BlockTextRaster::cache().count();
    const auto before = layers::Layer::create()->identifier();
    for (double p = 0.05; p < 1.2; p += 0.05) flight->setProgress(p);
    // The same inputs again, as a panel pass gives them, keep the tree too.
    flight->update(in);
    EXPECT_EQ(layers::Layer::create()->identifier(), before + 1) << "a step made a layer";
    EXPECT_EQ(flight->buildCount(), builds);
    EXPECT_EQ(flight->settingsButton(), button);
    EXPECT_EQ(BlockExpansionCaptionRasterCache::insertionRecordCount(), captions);
    EXPECT_EQ(BlockTextRaster::cache().count(), texts);

    // A changed input builds it again.
    auto moved = in;
    moved.destinations.insert_or_assign(ID::title(), Rect{430, 232, 300, 41});
    flight->update(moved);
    EXPECT_EQ(flight->buildCount(), builds + 1);
}


// The revealed applications fly as one picture kept at the window's density, whether the
// panel shows them in a grid or in rows: the steps of a flight draw it once and only move it,
// and a frame shows within a few units what drawing each application at its scaled frame
// shows. A group whose last row overhangs the canvas's edge keeps its picture; one reaching far
// off the canvas keeps none.
TEST_F(Flight, RevealedApplicationsFlyAsOneKeptPicture) {
    // A gradient icon, so that a picture kept at the wrong density or place shows.
    std::vector<std::uint8_t> bytes(32 * 32 * 4);
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x) {
            std::uint8_t* px = &bytes[(y * 32 + x) * 4];
            px[0] = std::uint8_t(x * 8), px[1] = std::uint8_t(y * 8), px[2] = 128, px[3] = 255;
        }
    for (const auto& [setup, groupName] : {std::pair{Kind::manualGrid, "revealedGrid"}, std::pair{Kind::automaticList, "revealedList"}}) {
        SCOPED_TRACE(groupName);
        auto in = inputs(setup);
        in.revealedApplications.at(0).resolved.application.cachedIconImage =
            graphics::Image::fromPremultipliedRGBA(32, 32, bytes.data(), 32 * 4);
        flight->update(in);
        const auto group = flight->layer()->firstLayer(groupName);
        ASSERT_TRUE(group);

        // Where the revealed icon lands at `p` (window pixels, top-down), drawn kept and drawn anew.
        const auto largestDifference = [&](double p) {
            flight->setProgress(p);
            EXPECT_TRUE(group->shouldRasterize());
            EXPECT_EQ(group->rasterizationScale(), window->backingScaleFactor());
            const auto kept = harness->render();
            group->setShouldRasterize(false);
            const auto drawn = harness->render();
            const auto icon = seen(named("icon.", R));
            int largest = 0;
            const double s = window->backingScaleFactor();
            for (int y = int(icon->frame.minY() * s); y < int(icon->frame.maxY() * s); ++y)
                for (int x = int(icon->frame.minX() * s); x < int(icon->frame.maxX() * s); ++x) {
                    const auto a = kept.pixel(x, y), b = drawn.pixel(x, y);
                    for (int d : {a.r - b.r, a.g - b.g, a.b - b.b, a.a - b.a}) largest = std::max(largest, std::abs(d));
                }
            return largest;
        };
        EXPECT_LE(largestDifference(1), 1);
        EXPECT_LE(largestDifference(0.8), 6);

        flight->setProgress(0.7);
        harness->render();
        const auto before = layers::Compositor::counters().rasterizations;
        for (double p = 0.72; p < 1; p += 0.04) {
            flight->setProgress(p);
            harness->render();
        }
        EXPECT_EQ(layers::Compositor::counters().rasterizations, before) << "a step drew the revealed applications again";

        // Far off the canvas a list's rows are drawn anew; the grid leaves out what never comes
        // within the flight's clip (all of a tall block's rows below the panel) and stays one picture.
        const bool grid = setup == Kind::manualGrid;
        for (const auto& [top, kept] : {std::pair{kScreenHeight - 20, true}, std::pair{kScreenHeight + 400, grid}}) {
            SCOPED_TRACE(top);
            auto off = in;
            off.destinations.insert_or_assign(ID::application(placementID(R)), Rect{540, top, 80, 80});
            flight->update(off);
            flight->setProgress(0.8);
            const auto offGroup = flight->layer()->firstLayer(groupName);
            ASSERT_TRUE(offGroup);
            EXPECT_EQ(offGroup->shouldRasterize(), kept);
            // Both places lie below the panel's viewport, which ends at 800 points.
            if (grid) EXPECT_FALSE(offGroup->firstLayer("icon." + placementID(R).uuidString()));
        }
    }
}

// A closing builds the flight again from the compact block laid out anew. Revealed
// applications that draw the same keep their group, and the window the picture of it, from
// the opening; any that changed are drawn again.
TEST_F(Flight, ABuildWithTheSameRevealedApplicationsKeepsTheirPicture) {
    const auto in = inputs(Kind::manualGrid);
    flight->update(in);
    flight->setProgress(0.8);
    harness->render();
    const auto opened = flight->layer()->firstLayer("revealedGrid");
    ASSERT_TRUE(opened);

    const auto relaidSource = [](SharedBlockTransitionLayer::Inputs inputs) {
        inputs.source = std::make_shared<BlockExpansionSource>(*inputs.source);
        return inputs;
    };
    auto otherIcon = relaidSource(in);
    otherIcon.revealedApplications.at(0).resolved.application.cachedIconImage = square();
    auto otherPlace = relaidSource(in);
    otherPlace.destinations.insert_or_assign(ID::application(placementID(R)), Rect{560, 320, 80, 80});
    const struct {
        const char* what;
        SharedBlockTransitionLayer::Inputs inputs;
        bool kept;
    } cases[] = {
        {"the compact block laid out anew", relaidSource(in), true},
        {"a revealed icon changed", otherIcon, false},
        {"a revealed application moved", otherPlace, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        flight->update(in);
        flight->setProgress(0.8);
        harness->render();
        const auto before = flight->layer()->firstLayer("revealedGrid");
        const auto builds = flight->buildCount();
        const auto rasterizations = layers::Compositor::counters().rasterizations;
        flight->update(c.inputs);
        ASSERT_EQ(flight->buildCount(), builds + 1);
        flight->setProgress(0.85);
        harness->render();
        EXPECT_EQ(flight->layer()->firstLayer("revealedGrid") == before, c.kept);
        EXPECT_EQ(layers::Compositor::counters().rasterizations == rasterizations, c.kept);
    }
}

TEST(RevealedBlockTransitionGrid, LeavesOutOnlyWhatNeverComesWithinTheFlightsClip) {
    // The clip runs from 300 × 100 points (the compact block's content) to 200 × 200 (the
    // panel's viewport); the grid from half its size to its own.
    const RevealedBlockTransitionGrid::Inputs::Clip clip{Rect{0, 0, 300, 100}, Rect{0, 0, 200, 200},
                                                         graphics::AffineTransform{0.5, 0, 0, 0.5, 0, 0}};
    const struct {
        const char* what;
        Rect frame;
        bool within;
    } cases[] = {
        {"inside the opened clip", Rect{150, 150, 40, 40}, true},
        {"beyond it, but within the compact end's clip early on", Rect{250, 0, 40, 40}, true},
        {"beyond both, all the way", Rect{250, 400, 40, 40}, false},
        {"below the opened clip and its compact place below the start's", Rect{0, 260, 40, 40}, false},
        {"within a point of the opened clip's edge", Rect{200.5, 150, 40, 40}, true},
        {"a number that is not finite", Rect{std::nan(""), 0, 40, 40}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(RevealedBlockTransitionGrid::comesWithin(c.frame, clip), c.within);
    }
}

// The count, its chevron and the automatic symbol are white at 65 % opacity, as the compact
// block and the panel draw them: an opaque grey of the same value looks fainter over glass.
// The chevron after a compact count is placed from the number's moving right edge, keeping
// the compact gap scaled with the number.
TEST_F(Flight, SecondaryMarksAreTranslucentWhiteAndTheChevronFollowsTheNumber) {
    const std::pair<Kind, const char*> marks[] = {{Kind::countingGrid, "count"},
                                                  {Kind::countingGrid, "countChevron"},
                                                  {Kind::manualGrid, "titleChevron"},
                                                  {Kind::automaticList, "automaticSymbol"}};
    for (const auto& [setup, name] : marks) {
        SCOPED_TRACE(name);
        flight->update(inputs(setup));
        const auto layer = flight->layer()->firstLayer(name);
        ASSERT_TRUE(layer);
        const graphics::Image& image = layer->contents();
        graphics::PremultipliedPixel densest{};
        for (int y = 0; y < image.pixelHeight(); ++y)
            for (int x = 0; x < image.pixelWidth(); ++x)
                if (const auto px = image.pixel(x, y); px.a > densest.a) densest = px;
        EXPECT_NEAR(densest.a, 0.65 * 255, 1.5);
        EXPECT_EQ(densest.r, densest.a);
        EXPECT_EQ(densest.b, densest.a);
    }

    flight->update(inputs(Kind::countingGrid));
    const Rect chevron{200, 114, 8, 12};
    const Rect count = panelDestinations().at(ID::applicationCount());
    const double number = graphics::TextLine("5", graphics::Font::system(13, graphics::FontWeight::medium())).width();
    // At rest the chevron stands where the page drew it; open, after the header's number at
    // the compact gap (the count keeps its size, 13 points).
    const std::map<double, Rect> expected{
        {0, chevron}, {1, {count.minX() + number + (chevron.minX() - kCount.maxX()), count.minY() + (chevron.minY() - kCount.minY()), 8, 12}}};
    for (const auto& [p, frame] : expected) {
        flight->setProgress(p);
        const auto s = seen("countChevron");
        ASSERT_TRUE(s);
        EXPECT_NEAR(s->frame.minX(), frame.minX(), 1e-6) << p;
        EXPECT_NEAR(s->frame.minY(), frame.minY(), 1e-6) << p;
        EXPECT_NEAR(s->frame.width(), frame.width(), 1e-6) << p;
        EXPECT_DOUBLE_EQ(s->opacity, p == 0 ? 1 : 0);
    }
    // Midway the number's right edge and the chevron keep the compact gap, scaled as one.
    flight->setProgress(0.5);
    const auto text = seen("count");
    const auto mark = seen("countChevron");
    ASSERT_TRUE(text && mark);
    EXPECT_NEAR(mark->frame.minX() - (text->frame.minX() + number), chevron.minX() - kCount.maxX(), 1e-6);
}

// In Russian the header's words and number stand in another order than the compact block's: the
// number's own glyphs fly opaque from the compact number to their place in the header while the
// words around them fade in late, so at rest the flight shows the compact block's "5", not the
// words' first letter.
TEST_F(Flight, TheNumberFliesOpaqueWhereverTheLanguagePutsIt) {
    test_support::InterfaceLanguage language;
    DashboardLocalization::shared().setPreference("ru");
    flight->update(inputs(Kind::countingGrid));
    const auto count = flight->layer()->firstLayer("count");
    ASSERT_TRUE(count && count->mask());
    const auto& strips = count->mask()->sublayers();
    ASSERT_EQ(strips.size(), 3u);
    const graphics::Font font = graphics::Font::system(13, graphics::FontWeight::medium());
    const std::string text = L10n::tr("%d applications", {5});
    const auto at = text.find('5');
    ASSERT_NE(at, std::string::npos) << text;
    const double number = graphics::TextLine("5", font).width();
    const double before = graphics::TextLine(text.substr(0, at), font).width();
    const bool wordsBefore = at > 0, wordsAfter = at + 1 < text.size();
    const Rect header = panelDestinations().at(ID::applicationCount());
    // Where the opaque run stands on the canvas, and how opaque the words around it are.
    for (const auto& [p, left] : std::map<double, double>{{0, kCount.maxX() - number}, {1, header.minX() + before}}) {
        SCOPED_TRACE(p);
        flight->setProgress(p);
        const auto s = seen("count");
        ASSERT_TRUE(s);
        const Rect run = strips[1]->frame();
        EXPECT_NEAR(s->frame.minX() + run.minX(), left, 0.5);
        EXPECT_NEAR(run.width(), number, 0.5);
        EXPECT_DOUBLE_EQ(strips[1]->backgroundColor().alpha, 1);
        EXPECT_DOUBLE_EQ(strips[0]->backgroundColor().alpha, p);
        EXPECT_DOUBLE_EQ(strips[2]->backgroundColor().alpha, p);
        EXPECT_EQ(strips[0]->frame().width() > 0, wordsBefore);
        EXPECT_EQ(strips[2]->frame().width() > 0, wordsAfter);
    }
    // Open, the whole text stands on the header's count.
    EXPECT_NEAR(seen("count")->frame.minX(), header.minX(), 1e-6);
}

// The compact number stands just after the title; as the title grows toward the header its
// end recedes more slowly than the number slides toward its place under the title. The number
// must be under the title by the time they meet, in either language, at every step.
TEST_F(Flight, TheNumberNeverRunsThroughTheGrowingTitle) {
    for (const char* language : {"en", "ru"}) {
        SCOPED_TRACE(language);
        test_support::InterfaceLanguage interfaceLanguage;
        DashboardLocalization::shared().setPreference(language);
        auto in = inputs(Kind::countingGrid);
        in.block.record.title = "Tools";
        const double f = 13;
        const auto titleWidth = [](double size) {
            return graphics::TextLine("Tools", graphics::Font::system(size, graphics::FontWeight::semibold())).width();
        };
        const double number = graphics::TextLine("5", graphics::Font::system(f, graphics::FontWeight::medium())).width();
        // Laid out as the page lays its header row: title, an 8-point gap, the number.
        auto source = std::make_shared<BlockExpansionSource>(*in.source);
        source->titleFrame = {116, 112, std::ceil(titleWidth(f)), 17};
        source->titleFontSize = f;
        source->countFrame = Rect{source->titleFrame.maxX() + 8, 112, number, 17};
        source->countFontSize = f;
        source->disclosure.reset();
        in.source = source;
        flight->update(in);
        const auto count = flight->layer()->firstLayer("count");
        ASSERT_TRUE(count && count->mask() && count->mask()->sublayers().size() == 3u);
        for (int step = 0; step <= 100; ++step) {
            const double p = step / 100.0;
            flight->setProgress(p);
            const auto title = seen("title.compact");
            const auto text = seen("count");
            ASSERT_TRUE(title && text);
            const Rect titleText{title->frame.minX(), title->frame.minY(), titleWidth(f + p * (34 - f)),
                                 title->frame.height()};
            const Rect run = count->mask()->sublayers()[1]->frame();
            const Rect shownNumber{text->frame.minX() + run.minX(), text->frame.minY(), run.width(), text->frame.height()};
            EXPECT_FALSE(shownNumber.insetBy(0.5, 0.5).intersects(titleText)) << "p = " << p;
        }
        // At rest the number is where the page drew it; open, on the header's count line.
        flight->setProgress(0);
        EXPECT_NEAR(seen("count")->frame.minY(), 112, 1e-6);
        flight->setProgress(1);
        EXPECT_NEAR(seen("count")->frame.minY(), panelDestinations().at(ID::applicationCount()).minY(), 1e-6);
    }
}
}  // namespace
}  // namespace vintrel
