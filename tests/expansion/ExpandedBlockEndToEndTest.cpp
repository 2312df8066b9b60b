// A compact block opened and closed for real: the pager's click, the panel's flows, the
// overlay the program's factory makes, and the store behind them.
#include <gtest/gtest.h>

#include "expansion/BlockExpansionSurface.h"
#include "expansion/ExpandedBlockOverlay.h"
#include "expansion/SharedBlockTransitionLayer.h"
#include "pager/ApplicationPagerView.h"
#include "panel/PanelFixture.h"
#include "panel/PanelServices.h"
#include "panel/PanelFlows.h"
#include "panel/PanelSessionView.h"
#include "pager/DashboardRemovalButton.h"
#include "platform/layers/Compositor.h"
#include "platform/ui/GlassEffectView.h"
#include "store/DashboardStore.h"
#include "document/ExpandedBlockSettings.h"

namespace vintrel::testing {
namespace {

class ExpandedBlockEndToEnd : public PanelTest {
protected:
    void SetUp() override {
        PanelTest::SetUp();
        PanelServices::shared().makeExpandedBlockOverlay = ExpandedBlockOverlay::factory();
    }
    void TearDown() override {
        PanelTest::TearDown();
        PanelServices::shared().makeExpandedBlockOverlay = nullptr;
    }

    // The twelve applications with a 2 × 2 manual block of four of them (or of the last
    // `applications`) below.
    DashboardDocument withBlock(int applications = 4, ExpandedBlockStyle style = ExpandedBlockStyle::grid) const {
        DashboardDocument d = twelveApplications();
        BlockContent content{BlockSourceDescriptor::manual(), {}};
        for (int i = 0; i < applications; ++i)
            content.placements.push_back({placementID(200 + i), appID(12 - applications + i), {i % 4, i / 4}});
        auto record = block(1, BlockKinds::manualGroup, content);
        record.title = "Tools";
        record.expandedPresentation = ExpandedBlockSettings{}.descriptor(style);
        d.blocks.push_back(record);
        d.pages[0].placements.push_back(blockTile(100, 1, {3, 3}, {2, 2}));
        return d;
    }

    const ApplicationPagerView::HitRect& blockHit() {
        for (const auto& hit : session().mainPager()->pageHitRects()[0])
            if (hit.glassView && hit.placement.item == DashboardItemReference::block(blockID(1))) return hit;
        ADD_FAILURE() << "no block on the page";
        static ApplicationPagerView::HitRect none;
        return none;
    }
    // The block's glass in window points (bottom-up).
    graphics::Rect blockInWindow() {
        const auto& glass = *blockHit().glassView;
        return glass.convertRectTo(glass.bounds(), nullptr);
    }
    // The block's title, where a click opens it in either mode (the icons launch, the corners resize).
    graphics::Point titleInWindow() {
        const auto& hit = blockHit();
        const auto rect = hit.glassView->superview()->convertRectTo(hit.blockTitleTarget->rect, nullptr);
        return {rect.midX(), rect.midY()};
    }
    std::shared_ptr<ExpandedBlockOverlay> overlay() {
        std::shared_ptr<ExpandedBlockOverlay> found;
        std::function<void(const std::shared_ptr<ui::View>&)> walk = [&](const std::shared_ptr<ui::View>& view) {
            if (auto o = std::dynamic_pointer_cast<ExpandedBlockOverlay>(view)) found = o;
            for (const auto& child : view->subviews()) walk(child);
        };
        walk(window->contentView());
        return found;
    }
    std::shared_ptr<ui::View> compactGlass() {
        for (const auto& subview : blockHit().glassView->subviews())
            if (std::dynamic_pointer_cast<ui::GlassEffectView>(subview)) return subview;
        return blockHit().glassView;
    }
    void run(double seconds) {
        for (double t = 0; t < seconds; t += 0.1) step(0.1);
    }
};

TEST_F(ExpandedBlockEndToEnd, AClickOpensTheBlockOverItsPageAndADimmerClickClosesItBack) {
    showPanel(withBlock());
    const graphics::Rect block = blockInWindow();
    harness->click(titleInWindow());
    settle();
    EXPECT_TRUE(launches.empty());
    ASSERT_EQ(session().state().expandedBlockID, std::optional<BlockID>(blockID(1)));
    auto open = overlay();
    ASSERT_TRUE(open);

    const auto& source = session().state().expandedBlockSource;
    ASSERT_TRUE(source);

    // Midway: the compact glass is hidden while the overlay's moves; one glass shows.
    step(0.1);
    const double midway = open->orchestration().progress();
    EXPECT_GT(midway, 0);
    EXPECT_LT(midway, 1);
    EXPECT_TRUE(compactGlass()->isHidden());
    EXPECT_TRUE(source->surfaceHandoff()->isMoving());

    run(1.5);
    EXPECT_TRUE(open->orchestration().transition().isExpandedContentVisible().value());
    EXPECT_DOUBLE_EQ(open->content()->alphaValue() * open->content()->superview()->alphaValue(), 1);

    harness->click({8, 8});  // the dimmer, far from the panel
    run(1.5);
    EXPECT_FALSE(session().state().expandedBlockID);
    EXPECT_FALSE(overlay()) << "the overlay went with the closing";
    EXPECT_FALSE(compactGlass()->isHidden()) << "the page's glass is back";
    EXPECT_FALSE(source->surfaceHandoff()->isActive());
}

// While the block flies between its page and its panel, and while it lies open, the page
// beneath holds still: it is drawn as one picture, made once the block has left it, so that
// no frame of the flights paints the page again. Once the block is back, the page is live.
TEST_F(ExpandedBlockEndToEnd, ThePageBeneathAnOpenedBlockIsOnePictureWithoutTheBlock) {
    showPanel(withBlock());
    const auto& page = *content().layer();
    EXPECT_FALSE(page.shouldRasterize());
    harness->click(titleInWindow());
    settle();
    step(0.1);
    auto open = overlay();
    ASSERT_TRUE(open);
    ASSERT_LT(open->orchestration().progress(), 1);
    EXPECT_TRUE(page.shouldRasterize()) << "opening";
    EXPECT_EQ(blockHit().layer->opacity(), 0) << "the block left the page before its picture was made";
    const auto pictured = layers::Compositor::counters();
    step(0.05);
    EXPECT_EQ(layers::Compositor::counters().rasterizations, pictured.rasterizations) << "a later frame drew the same picture";

    run(1.5);
    ASSERT_TRUE(open->orchestration().transition().isExpandedContentVisible().value());
    EXPECT_TRUE(page.shouldRasterize()) << "open";

    harness->click({8, 8});
    settle();
    step(0.1);
    EXPECT_TRUE(page.shouldRasterize()) << "closing";
    run(1.5);
    EXPECT_FALSE(session().state().expandedBlockID);
    EXPECT_FALSE(page.shouldRasterize()) << "closed";
    EXPECT_EQ(blockHit().layer->opacity(), 1);
}

TEST_F(ExpandedBlockEndToEnd, TheCapturedBlockAndTheOverlayShareOneSpaceAtCanvasScaleOneAndTwo) {
    // The canvas is 900 points high: the window's height over that is the canvas's scale.
    for (const graphics::Size size : {graphics::Size{1440, 900}, graphics::Size{2880, 1800}}) {
        SCOPED_TRACE(size.width);
        showPanel(withBlock(), size);
        ASSERT_DOUBLE_EQ(session().layoutScale(), size.height / 900);
        const graphics::Rect block = blockInWindow();
        harness->click(titleInWindow());
        settle();
        auto open = overlay();
        ASSERT_TRUE(open);
        const auto& source = session().state().expandedBlockSource;
        ASSERT_TRUE(source);
        // At the start the overlay's glass lies on the captured block, which is where the page drew it.
        const graphics::Rect compactInOverlay = open->convertRectFrom(block, nullptr);
        EXPECT_NEAR(source->frame.minX(), compactInOverlay.minX(), 0.5);
        EXPECT_NEAR(source->frame.minY(), compactInOverlay.minY(), 0.5);
        EXPECT_NEAR(source->frame.width(), compactInOverlay.width(), 0.5);
        EXPECT_NEAR(source->frame.height(), compactInOverlay.height(), 0.5);
        EXPECT_EQ(open->surface()->inputs().progress, 0);
        EXPECT_EQ(BlockExpansionSurface::placement(open->surface()->inputs()).frame, source->frame);
        harness.reset();
        window->orderOut();
        view.reset();
        window.reset();
        foundation::MainQueue::drain();
    }
}

TEST_F(ExpandedBlockEndToEnd, InEditModeTheBadgesHideWhileOpenAndComeBack) {
    showPanel(withBlock());
    store->setInteractionMode(DashboardInteractionMode::editing);
    run(1);
    // Each badge of the block (its own and its applications'), hidden or not.
    auto badges = [&] {
        std::vector<bool> hidden;
        std::function<void(const std::shared_ptr<ui::View>&)> walk = [&](const std::shared_ptr<ui::View>& view) {
            if (std::dynamic_pointer_cast<DashboardRemovalButton>(view)) hidden.push_back(view->isHidden());
            for (const auto& child : view->subviews()) walk(child);
        };
        walk(blockHit().glassView);
        return hidden;
    };
    const auto before = badges();
    ASSERT_FALSE(before.empty());
    harness->click(titleInWindow());
    run(1.5);
    ASSERT_EQ(session().state().expandedBlockID, std::optional<BlockID>(blockID(1)));
    EXPECT_EQ(badges(), std::vector<bool>(before.size(), true));

    harness->click({8, 8});
    run(1.5);
    EXPECT_FALSE(session().state().expandedBlockID);
    // The opening click hovered the block's badge; the pointer has left it since.
    EXPECT_EQ(badges(), before);
    EXPECT_FALSE(compactGlass()->isHidden());
}

// In edit mode, where the page draws badges over the block that the flight must not carry.
TEST_F(ExpandedBlockEndToEnd, TheTitleAndIconsFlyFromThePageToThePanelAndBack) {
    showPanel(withBlock());
    store->setInteractionMode(DashboardInteractionMode::editing);
    run(1);
    // Where the page draws each application's icon, in window points.
    std::map<PlacementID, graphics::Rect> compact;
    for (const auto& target : blockHit().blockApplicationTargets)
        compact[target.application.id()] = session().mainPager()->convertRectTo(target.transitionRect, nullptr);
    ASSERT_EQ(compact.size(), 4u);

    const auto& hit = blockHit();
    const graphics::Rect pageTitle = hit.glassView->superview()->convertRectTo(hit.blockTitleTarget->rect, nullptr);

    harness->click(titleInWindow());
    settle();
    auto open = overlay();
    ASSERT_TRUE(open);
    const auto& flight = open->transitionLayer();
    // Whether the flight is read while it waits hidden.
    bool readsHidden = false;
    // The title's compact rendering (0) or its header rendering (1), in window points.
    auto flyingTitle = [&](int rendering) -> std::optional<graphics::Rect> {
        auto title = flight->layer()->firstLayer("title");
        if (!title || (flight->isHidden() && !readsHidden) || title->sublayers().size() != 2) return std::nullopt;
        const auto& layer = title->sublayers()[std::size_t(rendering)];
        return layer->convertRectTo(layer->bounds(), nullptr);
    };
    // A text's height is its font's: its top-left corner and its width are compared.
    auto expectTextNear = [](const graphics::Rect& a, const graphics::Rect& b) {
        EXPECT_NEAR(a.minX(), b.minX(), 0.5);
        EXPECT_NEAR(a.maxY(), b.maxY(), 0.5);
        EXPECT_NEAR(a.width(), b.width(), 0.5);
    };
    // Where the flight draws an application's icon now, in window points.
    auto flying = [&](const PlacementID& id) -> std::optional<graphics::Rect> {
        auto layer = flight->layer()->firstLayer("icon." + id.uuidString());
        if (!layer || (flight->isHidden() && !readsHidden)) return std::nullopt;
        return layer->convertRectTo(layer->bounds(), nullptr);
    };
    auto expectNear = [](const graphics::Rect& a, const graphics::Rect& b) {
        EXPECT_NEAR(a.minX(), b.minX(), 0.5);
        EXPECT_NEAR(a.minY(), b.minY(), 0.5);
        EXPECT_NEAR(a.width(), b.width(), 0.5);
        EXPECT_NEAR(a.height(), b.height(), 0.5);
    };
    // Where the panel lays each icon out, in window points.
    auto panelIcon = [&](const PlacementID& id) {
        const auto& frames = open->orchestration().measuredDestinations().frames;
        const auto found = frames.find(BlockExpansionElementID::application(id));
        EXPECT_NE(found, frames.end());
        return found == frames.end() ? graphics::Rect{} : open->convertRectTo(found->second, nullptr);
    };

    const auto panelTitle = [&] {
        const auto& frames = open->orchestration().measuredDestinations().frames;
        return open->convertRectTo(frames.at(BlockExpansionElementID::title()), nullptr);
    };

    // The first frame: the title and every icon on the page's.
    ASSERT_EQ(open->orchestration().progress(), 0);
    ASSERT_TRUE(flyingTitle(0));
    {
        SCOPED_TRACE("title, opening starts");
        expectNear(*flyingTitle(0), pageTitle);
    }
    for (const auto& [id, rect] : compact) {
        SCOPED_TRACE("opening starts");
        const auto now = flying(id);
        ASSERT_TRUE(now);
        expectNear(*now, rect);
    }
    // The last frame before the panel shows: every icon on the panel's.
    std::map<PlacementID, graphics::Rect> last;
    graphics::Rect lastTitle;
    for (int i = 0; i < 200 && !flight->isHidden(); ++i) {
        for (const auto& [id, rect] : compact)
            if (auto now = flying(id)) last[id] = *now;
        if (auto now = flyingTitle(1)) lastTitle = *now;
        step(1.0 / 60);
    }
    ASSERT_TRUE(open->orchestration().transition().isExpandedContentVisible().value());
    {
        SCOPED_TRACE("title, opening ends");
        expectTextNear(lastTitle, panelTitle());
    }
    for (const auto& [id, rect] : compact) {
        SCOPED_TRACE("opening ends");
        expectNear(last[id], panelIcon(id));
    }

    // A dimmer click flies them back: from the panel's to the page's. Until the closing moves
    // the opened panel shows; the flight, built meanwhile, waits on the panel's places.
    harness->click({8, 8});
    settle();
    ASSERT_EQ(open->orchestration().progress(), 1);
    ASSERT_TRUE(flight->isHidden());
    EXPECT_EQ(open->content()->superview()->alphaValue(), 1);
    readsHidden = true;
    {
        SCOPED_TRACE("title, closing starts");
        ASSERT_TRUE(flyingTitle(1));
        expectTextNear(*flyingTitle(1), panelTitle());
    }
    for (const auto& [id, rect] : compact) {
        SCOPED_TRACE("closing starts");
        const auto now = flying(id);
        ASSERT_TRUE(now);
        expectNear(*now, panelIcon(id));
    }
    readsHidden = false;
    step(1.0 / 60);
    ASSERT_FALSE(flight->isHidden());
    for (int i = 0; i < 200 && overlay() && !overlay()->transitionLayer()->isHidden(); ++i) {
        for (const auto& [id, rect] : compact)
            if (auto now = flying(id)) last[id] = *now;
        if (auto now = flyingTitle(0)) lastTitle = *now;
        step(1.0 / 60);
    }
    {
        SCOPED_TRACE("title, closing ends");
        expectNear(lastTitle, pageTitle);
    }
    for (const auto& [id, rect] : compact) {
        SCOPED_TRACE("closing ends");
        expectNear(last[id], rect);
    }
    run(1);
    EXPECT_FALSE(overlay());
    EXPECT_FALSE(compactGlass()->isHidden());
    for (const auto& target : blockHit().blockApplicationTargets) EXPECT_FALSE(target.layer->isHidden());
}


// Renamed while open, the block closes onto the header the page now draws: the title at its
// new width and the number after it, not the header it was opened from cut to the new text.
TEST_F(ExpandedBlockEndToEnd, ARenamedBlockFliesBackOntoItsNewHeader) {
    showPanel(withBlock());
    harness->click(titleInWindow());
    run(1.5);
    auto open = overlay();
    ASSERT_TRUE(open);
    ASSERT_TRUE(open->orchestration().transition().isExpandedContentVisible().value());
    const double openedWidth = blockHit().blockTitleTarget->rect.width();
    ASSERT_FALSE(session().flows().renameExpandedBlock(blockID(1), "Glass Renamed"));
    settle();
    const auto& hit = blockHit();
    const auto inWindow = [&](const graphics::Rect& rect) { return hit.glassView->superview()->convertRectTo(rect, nullptr); };
    const graphics::Rect pageTitle = inWindow(hit.blockTitleTarget->rect);
    ASSERT_GT(pageTitle.width(), openedWidth + 10) << "the page does not draw the new title";
    ASSERT_TRUE(hit.blockCountTarget);
    const graphics::Rect pageCount = inWindow(hit.blockCountTarget->rect);

    harness->click({8, 8});
    settle();
    const auto& flight = open->transitionLayer();
    step(1.0 / 60);  // the opened panel shows until the closing moves
    ASSERT_FALSE(flight->isHidden());
    std::optional<graphics::Rect> title, count;
    for (int i = 0; i < 200 && overlay() && !flight->isHidden(); ++i) {
        if (auto layer = flight->layer()->firstLayer("title"); layer && layer->sublayers().size() == 2)
            title = layer->sublayers()[0]->convertRectTo(layer->sublayers()[0]->bounds(), nullptr);
        if (auto layer = flight->layer()->firstLayer("count")) count = layer->convertRectTo(layer->bounds(), nullptr);
        step(1.0 / 60);
    }
    ASSERT_TRUE(title && count);
    // The compact rendering's box is the page's title box: the whole new title, not the old width.
    EXPECT_NEAR(title->minX(), pageTitle.minX(), 0.5);
    EXPECT_NEAR(title->width(), pageTitle.width(), 0.5);
    EXPECT_NEAR(title->maxY(), pageTitle.maxY(), 0.5);
    // The number lands right-aligned in the page's count box, after the new title.
    EXPECT_GE(count->minX(), pageTitle.maxX());
    EXPECT_LE(count->minX(), pageCount.maxX());
    EXPECT_NEAR(count->maxY(), pageCount.maxY(), 0.5);
}

// The flight's last picture is the panel's: at p = 1 its title, count and captions (list
// titles too, and those of applications the compact block did not show) add the light the
// panel's own add to the same glass, so the swap between them shows nothing.
TEST_F(ExpandedBlockEndToEnd, AtTheEndTheFlightDrawsWhatThePanelDraws) {
    const struct {
        const char* what;
        int applications;
        ExpandedBlockStyle style;
    } cases[] = {{"grid", 4, ExpandedBlockStyle::grid}, {"list, some revealed", 7, ExpandedBlockStyle::list}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        showPanel(withBlock(c.applications, c.style));
        harness->click(titleInWindow());
        run(1.5);
        auto open = overlay();
        ASSERT_TRUE(open);
        ASSERT_TRUE(open->orchestration().transition().isExpandedContentVisible().value());
        const graphics::Image panel = harness->render();

        open->content()->setHidden(true);
        const graphics::Image bare = harness->render();
        const auto& flight = open->transitionLayer();
        flight->setHidden(false);
        flight->setProgress(1);
        const graphics::Image flown = harness->render();
        EXPECT_EQ(flight->inputs().displayStyle, c.style);
        EXPECT_EQ(flight->inputs().revealedApplications.empty(), c.applications == 4);

        const double scale = panel.pixelWidth() / window->frame().width();
        // The light a text adds to the glass beneath it, over its destination: every pixel's
        // channels summed, less the glass's.
        auto light = [&](const graphics::Image& image, const graphics::Rect& inOverlay) {
            const graphics::Rect r = open->convertRectTo(inOverlay, nullptr);
            const double top = window->frame().height() - r.maxY();
            std::int64_t sum = 0;
            for (int y = int(top * scale); y < int((top + r.height()) * scale); ++y)
                for (int x = int(r.minX() * scale); x < int(r.maxX() * scale); ++x) {
                    const auto px = image.pixel(x, y), glass = bare.pixel(x, y);
                    sum += px.r + px.g + px.b - glass.r - glass.g - glass.b;
                }
            return double(sum);
        };
        const auto& frames = open->orchestration().destinations();
        int captions = 0;
        for (const auto& [id, frame] : frames) {
            const bool isCaption = id.kind() == BlockExpansionElementID::Kind::applicationName;
            if (!isCaption && id != BlockExpansionElementID::title() && id != BlockExpansionElementID::applicationCount())
                continue;
            captions += isCaption;
            SCOPED_TRACE(int(id.kind()));
            const double expected = light(panel, frame);
            ASSERT_GT(expected, 0);
            EXPECT_NEAR(light(flown, frame) / expected, 1, 0.05);
        }
        EXPECT_EQ(captions, c.applications);
        harness.reset();
        window->orderOut();
        view.reset();
        window.reset();
        foundation::MainQueue::drain();
    }
}

// The flight's first picture is the page's: the compact block's title, count, icons and
// captions look the same once the flight has taken their place.
TEST_F(ExpandedBlockEndToEnd, AtTheStartTheFlightDrawsWhatThePageDrew) {
    showPanel(withBlock());
    const graphics::Image page = harness->render();
    harness->click(titleInWindow());
    settle();
    auto open = overlay();
    ASSERT_TRUE(open);
    ASSERT_EQ(open->orchestration().progress(), 0);
    ASSERT_FALSE(open->transitionLayer()->isHidden());
    const graphics::Image start = harness->render();

    const double scale = page.pixelWidth() / window->frame().width();
    auto brightness = [&](const graphics::Image& image, const graphics::Rect& inOverlay) {
        const graphics::Rect r = open->convertRectTo(inOverlay, nullptr);
        const double top = window->frame().height() - r.maxY();
        std::int64_t sum = 0;
        for (int y = int(top * scale); y < int((top + r.height()) * scale); ++y)
            for (int x = int(r.minX() * scale); x < int(r.maxX() * scale); ++x) {
                const auto px = image.pixel(x, y);
                sum += px.r + px.g + px.b;
            }
        return double(sum);
    };
    const auto& source = *open->inputs().source;
    std::vector<std::pair<std::string, graphics::Rect>> parts{{"title", source.titleFrame}};
    if (source.countFrame) parts.emplace_back("count", *source.countFrame);
    for (const auto& application : source.applications) {
        parts.emplace_back("icon " + application.name, application.frame);
        if (application.nameFrame) parts.emplace_back("caption " + application.name, *application.nameFrame);
    }
    for (const auto& [what, frame] : parts) {
        SCOPED_TRACE(what);
        EXPECT_NEAR(brightness(start, frame) / brightness(page, frame), 1, 0.01);
    }
}

}  // namespace
}  // namespace vintrel::testing
