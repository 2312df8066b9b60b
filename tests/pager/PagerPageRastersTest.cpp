// Pictures are kept only for the pages the strip can show soon: pages far from the one shown
// hold none, and a page the strip comes to shows what a fresh build of it shows.
#include <functional>

#include "PagerFixture.h"
#include "pager/Paging.h"
#include "platform/ui/Event.h"

namespace vintrel {
namespace {

using testing::PagerTest;

constexpr int kPages = 6;

// Six pages of twelve tiles, every application with a name of its own.
DashboardRenderSnapshot sixPages() {
    testing::SnapshotBuilder b;
    for (int p = 0; p < kPages; ++p) {
        b.page(p);
        for (int i = 0; i < 12; ++i) b.app(1 + 12 * p + i, 12 * p + i, {i % 9, i / 9});
    }
    return b.snapshot;
}

enum class Pictures { all, none, some };

// Whether a page's tiles hold their icon and caption pictures.
Pictures picturesOf(const std::vector<ApplicationPagerView::HitRect>& page) {
    int held = 0, tiles = 0;
    for (const auto& hit : page) {
        if (hit.glassView || !hit.layer) continue;
        ++tiles;
        const auto caption = hit.layer->firstLayer("pageApplicationCaption");
        if (!hit.layer->contents().isNull() && caption && !caption->contents().isNull()) ++held;
    }
    return held == tiles ? Pictures::all : held == 0 ? Pictures::none : Pictures::some;
}

// Page by page: which hold their pictures.
std::vector<Pictures> pictures(ApplicationPagerView& pager) {
    std::vector<Pictures> pages;
    for (const auto& page : pager.pageHitRects()) pages.push_back(picturesOf(page));
    return pages;
}

std::vector<Pictures> heldFrom(std::int64_t first, std::int64_t last) {
    std::vector<Pictures> pages(kPages, Pictures::none);
    for (auto p = std::max<std::int64_t>(first, 0); p <= std::min<std::int64_t>(last, kPages - 1); ++p)
        pages[static_cast<std::size_t>(p)] = Pictures::all;
    return pages;
}

// Whether two pictures hold the same pixels at the same size and scale.
bool samePixels(const graphics::Image& a, const graphics::Image& b) {
    if (a.isNull() || b.isNull()) return a.isNull() == b.isNull();
    if (a.pixelWidth() != b.pixelWidth() || a.pixelHeight() != b.pixelHeight() || a.scale() != b.scale()) return false;
    for (int y = 0; y < a.pixelHeight(); ++y)
        for (int x = 0; x < a.pixelWidth(); ++x)
            if (!(a.pixel(x, y) == b.pixel(x, y))) return false;
    return true;
}

// The sum of a picture's alpha.
double ink(const graphics::Image& image) {
    double sum = 0;
    for (int y = 0; y < image.pixelHeight(); ++y)
        for (int x = 0; x < image.pixelWidth(); ++x) sum += image.pixel(x, y).a;
    return sum;
}

TEST_F(PagerTest, PagesFarFromTheOneShownHoldNoPicturesAndComeBackAsAFreshBuildDrawsThem) {
    const auto snapshot = sixPages();
    struct Move {
        const char* name;
        std::int64_t from, to;
        // Starts the move; when the strip `slides`, the pages it shows on the way must hold
        // their pictures from then on.
        std::function<void()> begin;
        bool slides = true;
    };
    double time = 50;
    auto scroll = [&](double dx, std::uint32_t phase) {
        time += 0.016;
        pager().scrollWheel(ui::Event::scroll({700, 500}, dx, 0, true, phase, ui::EventPhase::none, 0, time, window));
    };
    const Move moves[] = {
        {"a turn across four pages", 0, 4, [&] { pager().paging().animateToPage(4); }},
        {"a swipe to the next page", 2, 3,
         [&] {
             scroll(0, ui::EventPhase::began);
             scroll(-300, ui::EventPhase::changed);
         }},
        {"the owner's page chosen", 5, 1,
         [&] {
             page = 1;
             host->setPager(value(snapshot));
             window->displayIfNeeded();
         },
         false},
        {"a rebuild on a far page", 0, 5,
         [&] {
             page = 5;
             auto moved = snapshot;
             moved.pages[0].items.pop_back();
             moved.signature.document.pages[0].placements.pop_back();
             show(moved);
         },
         false},
    };
    for (const Move& move : moves) {
        SCOPED_TRACE(move.name);
        page = move.from;
        show(snapshot);
        ASSERT_EQ(pager().currentPage(), move.from);
        EXPECT_EQ(pictures(pager()), heldFrom(move.from - 1, move.from + 1));

        move.begin();
        // Every page between the one left and the destination may show on the way.
        const auto onTheWay = pictures(pager());
        for (auto p = std::min(move.from, move.to); move.slides && p <= std::max(move.from, move.to); ++p)
            EXPECT_EQ(onTheWay[static_cast<std::size_t>(p)], Pictures::all) << "page " << p;
        if (move.name == moves[1].name) scroll(0, ui::EventPhase::ended);
        for (int i = 0; i < 40; ++i) harness->step(0.05);
        ASSERT_EQ(pager().currentPage(), move.to);
        EXPECT_EQ(pictures(pager()), heldFrom(move.to - 1, move.to + 1));

        // The page shows what the same page built afresh, in a window of its own, shows.
        auto freshWindow = ui::Window::create({0, 0, 1512, 982});
        auto freshHost = ApplicationPagerHost::create({0, 0, 1512, 982});
        freshWindow->setContentView(freshHost);
        ui::WindowTestHarness freshHarness(freshWindow);
        auto fresh = value(pager().snapshot());
        const std::int64_t destination = move.to;
        fresh.currentPage = {[destination] { return destination; }, [](std::int64_t) {}};
        freshHost->setPager(fresh);
        freshWindow->displayIfNeeded();
        const auto& shownTiles = pager().pageHitRects()[static_cast<std::size_t>(destination)];
        const auto& freshTiles = freshHost->pagerView()->pageHitRects()[static_cast<std::size_t>(destination)];
        ASSERT_EQ(shownTiles.size(), freshTiles.size());
        for (std::size_t i = 0; i < shownTiles.size(); ++i) {
            auto& shown = *shownTiles[i].layer;
            auto& built = *freshTiles[i].layer;
            EXPECT_EQ(shown.frame(), built.frame());
            EXPECT_TRUE(samePixels(shown.contents(), built.contents())) << "tile " << i;
            const auto shownCaption = shown.firstLayer("pageApplicationCaption");
            const auto builtCaption = built.firstLayer("pageApplicationCaption");
            ASSERT_TRUE(shownCaption && builtCaption);
            EXPECT_EQ(shownCaption->frame(), builtCaption->frame());
            // Text drawn twice may land a fraction of a pixel apart: the caption's picture has
            // the fresh one's size and as much ink.
            const auto captionShown = shownCaption->contents(), captionBuilt = builtCaption->contents();
            ASSERT_FALSE(captionShown.isNull()) << "caption " << i;
            EXPECT_EQ(captionShown.pixelWidth(), captionBuilt.pixelWidth()) << "caption " << i;
            EXPECT_EQ(captionShown.pixelHeight(), captionBuilt.pixelHeight()) << "caption " << i;
            EXPECT_NEAR(ink(captionShown), ink(captionBuilt), 0.01 * ink(captionBuilt)) << "caption " << i;
        }
    }
}

}  // namespace
}  // namespace vintrel
