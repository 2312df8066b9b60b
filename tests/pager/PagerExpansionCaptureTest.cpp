// The expansion source a pressed or clicked compact block hands the overlay: its frames in
// transition coordinates, the application sources with their re-composed tiles, and the glass
// hand-over the press and the click share.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "PagerFixture.h"
#include "blocks/BlockSurfaceHandoff.h"
#include "blocks/BlockTextRaster.h"
#include "blocks/CompactBlockRenderResult.h"
#include "document/BlockKinds.h"
#include "document/BlockSourceDescriptor.h"
#include "pager/BlockExpansionSource.h"
#include "pager/BlockOpening.h"
#include "platform/graphics/TextLine.h"

namespace vintrel::testing {
namespace {

using graphics::Rect;

// Sets the rectangle and the font size and leaves the rest at its defaults, so a target made here
// carries no image until a test assigns one.
CompactBlockTitleTarget textTarget(const Rect& rect, double fontSize) {
    CompactBlockTitleTarget target;
    target.rect = rect;
    target.fontSize = fontSize;
    return target;
}

// Shows the three fixture pages before each test and captures through the pager's own
// BlockOpening, so the sources under test are built from hit rectangles the pager laid out itself.
class PagerExpansionCapture : public PagerTest {
protected:
    // The base set-up has to run first: show() hands its value to the host and lays out the
    // window, both created there.
    void SetUp() override {
        PagerTest::SetUp();
        show(threePages());
    }
    // Returns a reference into the pager's hit rectangles, good only while those pages stand.
    // Tests that alter a hit take a copy with plain auto, so the pager's own entry stays as it
    // was. An absent block throws, which fails the test at once.
    const ApplicationPagerView::HitRect& hitOf(int page, int block) {
        for (const auto& hit : pager().pageHitRects()[static_cast<std::size_t>(page)])
            if (hit.action.blockID() == blockID(block)) return hit;
        throw std::runtime_error("no such block");
    }
    // Looks through the pages of the pager's snapshot, skipping items that hold no block. The
    // result refers into that snapshot, so a test that outlives the pager or changes metrics must
    // copy it first.
    const DashboardBlockSnapshot& blockOf(int block) {
        for (const auto& page : pager().snapshot().pages)
            for (const auto& item : page.items)
                if (const auto* b = item.content.blockValue(); b && b->id() == blockID(block)) return *b;
        throw std::runtime_error("no such block");
    }
    // Takes the hit separately from the block number so that a test can pass an altered hit, or
    // one that belongs to another block.
    std::shared_ptr<BlockExpansionSource> capture(int block, const ApplicationPagerView::HitRect& hit) {
        return pager().blockOpening().captureSource(blockID(block), hit);
    }
    // Looks on page 0 only, which holds blocks 1 and 2; block 3 is on page 2 and needs its hit
    // passed explicitly.
    std::shared_ptr<BlockExpansionSource> capture(int block) { return capture(block, hitOf(0, block)); }
    const ui::View& content() { return *window->contentView(); }
};

TEST_F(PagerExpansionCapture, AManualBlockInFull) {
    const auto& hit = hitOf(0, 1);
    const auto source = capture(1);
    ASSERT_TRUE(source);
    EXPECT_EQ(source->blockID(), blockID(1));
    // The expected frame goes through the same conversion as the captured one, so this checks
    // which rectangle was used. The conversion's own arithmetic is checked in the transition
    // rectangle tests below.
    EXPECT_EQ(source->frame, pager().blockOpening().transitionRect(*hit.blockTransitionRect, content()));
    EXPECT_EQ(source->cornerRadius, hit.layer->cornerRadius());
    EXPECT_EQ(source->titleFrame, pager().blockOpening().transitionRect(hit.blockTitleTarget->rect, content()));
    EXPECT_EQ(source->titleFontSize, hit.blockTitleTarget->fontSize);
    EXPECT_EQ(source->applications.size(), hit.blockApplicationTargets.size());
    ASSERT_FALSE(source->applications.empty());
    // The fixture numbers a block's applications 100 * block + index, so the first one of block 1
    // is 100 and its three run from 100 to 102.
    EXPECT_EQ(source->applications[0].id, placementID(100));
    EXPECT_EQ(source->applications[0].name, "App 100");
    // Top-down: the block sits at the top of the window, so its frame is near y = 0.
    EXPECT_LT(source->frame.minY(), 982.0 / 2);
    // From here on this local hides the content() helper, so conversions that need the content
    // view have to stay above it.
    const Rect content = source->applicationContentFrame();
    EXPECT_TRUE(content.contains(source->frame));
    for (const auto& application : source->applications) EXPECT_TRUE(content.contains(application.frame));

    // The hand-over is the pager's, bound to the block's glass.
    ASSERT_TRUE(source->surfaceHandoff());
    EXPECT_EQ(source->surfaceHandoff(), pager().blockSurfaceHandoff);
    EXPECT_TRUE(source->surfaceHandoff()->isActive());
    EXPECT_EQ(source->surfaceHandoff()->compactRoot(), hit.glassView);
    EXPECT_TRUE(source->surfaceHandoff()->compactGlass());

    // The re-layout closure renders the block again without one application.
    ASSERT_TRUE(source->compactLayout);
    // Excluding placement 100 leaves two of the three applications. The block is passed in by the
    // caller, so the closure can lay out a state newer than the one captured.
    const auto relaid = source->compactLayout(blockOf(1), placementID(100));
    ASSERT_TRUE(relaid);
    EXPECT_EQ(relaid->applications.size(), source->applications.size() - 1);
    for (const auto& application : relaid->applications) EXPECT_NE(application.id, placementID(100));
    // The header is the one the page draws, with the same hand-over.
    EXPECT_EQ(relaid->titleFrame, source->titleFrame);
    EXPECT_EQ(relaid->countFrame, source->countFrame);
    EXPECT_EQ(relaid->surfaceHandoff(), source->surfaceHandoff());

    // It never keeps the pager alive.
    const auto block = blockOf(1);
    // Two owners hold the host, the window and the fixture, and both must let go before the pager
    // can die. The block was copied beforehand because blockOf() reads through the pager; after
    // the reset neither pager() nor the hit reference may be used.
    window->setContentView(ui::View::create({0, 0, 1512, 982}));
    host.reset();
    // With the pager gone the closure answers with an empty result, so a caller has to check it
    // before use.
    EXPECT_FALSE(source->compactLayout(block, std::nullopt));
}

TEST_F(PagerExpansionCapture, NoSourceAndNoHandOffTouchedInTheFailureCases) {
    // Stands in as the current hand-over and belongs to block 2, while the captures below ask for
    // other blocks. One that touched the hand-over before finding its failure would replace or
    // deactivate it, and the checks at the end would notice.
    const auto previous = std::make_shared<BlockSurfaceHandoff>(blockID(2));
    pager().blockSurfaceHandoff = previous;
    // Each of the three copies spoils one field and keeps the others valid, so each refusal has a
    // single cause: no title, a title that does not convert, a frame that does not convert.
    auto noTitle = hitOf(0, 1);
    noTitle.blockTitleTarget.reset();
    auto unconvertibleTitle = hitOf(0, 1);
    unconvertibleTitle.blockTitleTarget->rect = Rect::null();
    auto unconvertibleFrame = hitOf(0, 1);
    unconvertibleFrame.blockTransitionRect = Rect::infinite();
    EXPECT_FALSE(capture(1, noTitle));
    EXPECT_FALSE(capture(1, unconvertibleTitle));
    EXPECT_FALSE(capture(1, unconvertibleFrame));
    EXPECT_FALSE(capture(9, hitOf(0, 1)));        // not rendered
    EXPECT_FALSE(capture(3, hitOf(2, 3)));        // the settings block never opens
    EXPECT_EQ(pager().blockSurfaceHandoff, previous);
    EXPECT_TRUE(previous->isActive());

    // Kept for last because the callbacks stay empty afterwards, and every later capture would
    // fail for this reason alone.
    pager().setCallbacks({});  // no one to open it for
    EXPECT_FALSE(capture(1));
    EXPECT_EQ(pager().blockSurfaceHandoff, previous);
}

// A hand-over is reused only while it is active and belongs to the same block; otherwise the pager
// restores the old one and makes another. Sharing matters because a click follows its press, and a
// second hand-over for the same glass would undo the first.
TEST_F(PagerExpansionCapture, PressAndClickShareAHandOffAndAnotherBlockRestoresIt) {
    const auto press = capture(1);
    const auto click = capture(1);
    ASSERT_TRUE(press && click);
    EXPECT_EQ(press->surfaceHandoff(), click->surfaceHandoff());
    const auto first = press->surfaceHandoff();
    // Puts the hand-over to use before block 2 is captured, so the checks below look at one that
    // was given back after work, not at a fresh one.
    first->preserveCompactBackground();

    const auto other = capture(2);
    ASSERT_TRUE(other && other->surfaceHandoff());
    EXPECT_NE(other->surfaceHandoff(), first);
    EXPECT_FALSE(first->isActive());  // given back before the new one was made
    EXPECT_EQ(first->hiddenControlCount(), 0u);

    // An inactive hand-over of the same block is replaced too.
    other->surfaceHandoff()->restore();
    // The earlier source still holds its hand-over, so the new one cannot happen to get the same
    // address and the comparison of pointers is reliable.
    const auto again = capture(2);
    EXPECT_NE(again->surfaceHandoff(), other->surfaceHandoff());

    // Without a glass view the pager keeps no hand-over.
    auto glassless = hitOf(0, 1);
    // Glass is optional for a capture: the source still comes back, only without a hand-over. The
    // pager also drops the one it held for block 2 and restores it, as the last two checks show.
    glassless.glassView.reset();
    const auto bare = capture(1, glassless);
    ASSERT_TRUE(bare);
    EXPECT_FALSE(bare->surfaceHandoff());
    EXPECT_FALSE(pager().blockSurfaceHandoff);
    EXPECT_FALSE(again->surfaceHandoff()->isActive());
}

// Unlike the title and the block's frame, these parts are optional: one that is absent or does not
// convert leaves its own field empty and the capture still succeeds.
TEST_F(PagerExpansionCapture, CountLabelAndDisclosureOnlyEmptyTheirFields) {
    // The context is sized in pixels and painted in points, so at scale 2 the 10 x 5 fill covers
    // all 20 x 10 pixels.
    graphics::BitmapContext context(20, 10, 2);
    context.painter().fill(Rect(0, 0, 10, 5), graphics::Color::white());
    const auto image = context.makeImage();

    auto hit = hitOf(0, 1);
    hit.blockCountTarget.reset();
    hit.blockEmptyLabelTarget = textTarget(Rect(10, 10, 50, 12), 11);
    hit.blockDisclosureTarget = textTarget(Rect(80, 10, 8, 12), 11);
    auto source = capture(1, hit);
    ASSERT_TRUE(source);
    EXPECT_FALSE(source->countFrame);
    EXPECT_FALSE(source->countFontSize);
    EXPECT_FALSE(source->emptyLabel);   // no image
    EXPECT_FALSE(source->disclosure);

    // A count target whose rectangle does not convert differs from no target at all: the frame is
    // empty in both cases, but here the font size of 12 survives.
    hit.blockCountTarget = textTarget(Rect::null(), 12);
    hit.blockEmptyLabelTarget->image = image;
    hit.blockDisclosureTarget->image = image;
    source = capture(1, hit);
    EXPECT_FALSE(source->countFrame);
    EXPECT_EQ(source->countFontSize, 12);
    ASSERT_TRUE(source->emptyLabel && source->disclosure);
    EXPECT_EQ(source->emptyLabel->frame, pager().blockOpening().transitionRect(Rect(10, 10, 50, 12), content()));
    EXPECT_EQ(source->disclosure->image, image);
}

// Coordinates are divided by the scale, so a scale of 2 halves origin and size alike. A scale that
// is zero, negative, infinite or not a number counts as 1, which keeps such values out of the
// frames.
TEST_F(PagerExpansionCapture, TransitionRectanglesByScale) {
    const Rect rect(100, 200, 40, 30);
    // Measured before any scale is set, as the base that each case multiplies by its factor.
    const Rect unscaled = *pager().blockOpening().transitionRect(rect, content());
    struct Case {
        double scale;
        double factor;
    } cases[] = {{0, 1}, {-1, 1}, {std::numeric_limits<double>::infinity(), 1},
                 {std::numeric_limits<double>::quiet_NaN(), 1}, {2, 0.5}, {1, 1}};
    // The cases share one pager and the scale persists between them, so the final case also puts
    // it back to 1 for the checks after the loop.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.scale);
        pager().setTransitionCoordinateScale(c.scale);
        EXPECT_EQ(pager().blockOpening().transitionRect(rect, content()),
                  Rect(unscaled.origin.x * c.factor, unscaled.origin.y * c.factor, unscaled.width() * c.factor,
                       unscaled.height() * c.factor));
    }
    // Rectangles without a usable position give no value instead of a converted one; the refused
    // captures above rest on this.
    EXPECT_FALSE(pager().blockOpening().transitionRect(Rect::null(), content()));
    EXPECT_FALSE(pager().blockOpening().transitionRect(Rect::infinite(), content()));
}

// The rectangle spans 100 to 150 from the bottom of a view 800 high, so measured from the top it
// begins at 800 - 150 = 650. Its x and its size do not change.
TEST(PagerTransitionRect, AnUnflippedContentViewIsTurnedTopDown) {
    ui::Application::shared();
    auto contentView = ui::View::create({0, 0, 1000, 800});
    ASSERT_FALSE(contentView->isFlipped());
    auto pager = ApplicationPagerView::create({0, 0, 1000, 800});
    contentView->addSubview(pager);
    EXPECT_EQ(pager->blockOpening().transitionRect({30, 100, 60, 50}, *contentView), Rect(30, 650, 60, 50));
}

TEST_F(PagerExpansionCapture, NamesAndTheirTruncation) {
    auto hit = hitOf(0, 1);
    const std::string name = "App 100";
    const double fontSize = 11;
    // Must use the same font and weight as the pager's own measurement: the cases lie only 0.1
    // points apart, so a slightly different width would flip them.
    const double width = graphics::TextLine(name, graphics::Font::system(fontSize, graphics::FontWeight::medium())).width();
    // Refers into the copied hit, so the edits below reach each applicationSources call, which
    // receives the target as it stands at that moment.
    auto& target = hit.blockApplicationTargets.at(0);
    target.transitionNameImage.reset();
    struct Case {
        double tooWide;
        bool truncated;
    } cases[] = {{0.2, false}, {0.3, true}, {-5, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.tooWide);
        target.transitionNameTarget = textTarget(Rect(20, 300, width - c.tooWide, 16), fontSize);
        const auto sources = pager().blockOpening().applicationSources({target}, blockOf(1), content());
        ASSERT_EQ(sources.size(), 1u);
        EXPECT_EQ(sources[0].isNameTruncated, c.truncated);
        EXPECT_EQ(sources[0].nameFontSize, fontSize);
        EXPECT_FALSE(sources[0].hasCenteredNameImage);
        // The name is the shared block-text raster of its frame; its ink lies inside the frame.
        ASSERT_TRUE(sources[0].nameImage && sources[0].nameInkBounds);
        // The ink bounds count from the name frame's own corner, hence the comparison with its
        // width and not its maxX. The half point allows for antialiased edges.
        EXPECT_LE(sources[0].nameInkBounds->maxX(), sources[0].nameFrame->width() + 0.5);
    }
    // A name frame that does not convert leaves no name image and no truncation.
    target.transitionNameTarget = textTarget(Rect::null(), fontSize);
    const auto sources = pager().blockOpening().applicationSources({target}, blockOf(1), content());
    EXPECT_FALSE(sources[0].nameFrame);
    EXPECT_FALSE(sources[0].nameImage);
    EXPECT_FALSE(sources[0].isNameTruncated);
    // A target whose icon rectangle does not convert is left out.
    target.transitionRect = Rect::null();
    EXPECT_TRUE(pager().blockOpening().applicationSources({target}, blockOf(1), content()).empty());
}

TEST_F(PagerExpansionCapture, TheReComposedTileGivesIconAndCaptionStrip) {
    // A copy, because the tile's geometry follows from the four metrics set next. Fixing them
    // makes the expected numbers below independent of the fixture's settings.
    DashboardBlockSnapshot block = blockOf(1);
    block.expandedGridIconTitleSpacing = 6;
    block.expandedGridContentInset = 0;
    block.expandedGridIconScale = 100;
    block.applicationTitleFontSize = 12;
    auto target = hitOf(0, 1).blockApplicationTargets.at(0);
    auto& app = target.application.resolved.application;
    const auto cached = app.cachedIconImage;
    ASSERT_TRUE(cached);

    auto sources = pager().blockOpening().applicationSources({target}, block, content());
    ASSERT_EQ(sources.size(), 1u);
    // The fixture's tile is 224 x 252 pixels at scale 2, or 112 x 126 points. The icon square
    // takes 10 + 92 + 10 across and 34 + 92 in height, which leaves a caption strip 34 points
    // high.
    EXPECT_EQ(sources[0].tileIconFrame, Rect(10, 34, 92, 92));
    EXPECT_EQ(sources[0].tileCaptionHeight, 34);
    EXPECT_EQ(sources[0].iconImage, cached);  // the catalog's icon is preferred
    ASSERT_TRUE(sources[0].captionImage);
    // The strip is the tile's full width: 112 x 34 points at scale 2 give 224 x 68 pixels.
    EXPECT_EQ(sources[0].captionImage->pixelWidth(), 224);
    EXPECT_EQ(sources[0].captionImage->pixelHeight(), 68);
    ASSERT_TRUE(sources[0].captionInkBounds);  // the caption's letters, in tile points
    EXPECT_GT(sources[0].captionInkBounds->width(), 10);
    EXPECT_LE(sources[0].captionInkBounds->maxY(), 34);

    // Without a cached icon the picture is cut from the tile's icon square, so its 92 points
    // become 184 pixels.
    app.cachedIconImage.reset();
    sources = pager().blockOpening().applicationSources({target}, block, content());
    ASSERT_TRUE(sources[0].iconImage);
    EXPECT_EQ(sources[0].iconImage->pixelWidth(), 184);
    // The fixture's icon is opaque in the middle of the icon square.
    EXPECT_GT(sources[0].iconImage->pixel(92, 92).a, 200);

    // No tile: the cached icon alone, no caption.
    app.tileImage.reset();
    app.cachedIconImage = cached;
    sources = pager().blockOpening().applicationSources({target}, block, content());
    EXPECT_EQ(sources[0].iconImage, cached);
    EXPECT_FALSE(sources[0].captionImage);
    EXPECT_FALSE(sources[0].captionInkBounds);
}

// Placements 2, 1 and 3 is the reading order here, row by row. Taking out 2 moves 1 to column 0
// and 3 to column 1 of the first row, so the compact block shows no gap where the application was.
TEST(PagerCompactTransitionBlock, ManualBlocksAreRenumberedInReadingOrder) {
    DashboardBlockSnapshot block;
    block.record = testing::block(1, BlockKinds::manualGroup);
    auto entry = [](int n, GridPoint origin) {
        return ResolvedBlockApplication{{placementID(n), appID(n), origin}, {appID(n), AppItem{}}};
    };
    // Listed out of reading order on purpose; with a sorted list the test could not tell sorting
    // from keeping the order given.
    block.applications = {entry(1, {1, 0}), entry(2, {0, 0}), entry(3, {0, 1})};
    const auto reduced = BlockOpening::compactTransitionBlock(block, placementID(2));
    ASSERT_EQ(reduced.applications.size(), 2u);
    EXPECT_EQ(reduced.applications[0].id(), placementID(1));
    EXPECT_EQ(reduced.applications[0].placement.origin, (GridPoint{0, 0}));
    EXPECT_EQ(reduced.applications[1].id(), placementID(3));
    EXPECT_EQ(reduced.applications[1].placement.origin, (GridPoint{1, 0}));
    // Without an exclusion everything stays, sorted.
    EXPECT_EQ(BlockOpening::compactTransitionBlock(block, std::nullopt).applications[0].id(), placementID(2));

    // Any other source comes back unchanged, the excluded placement included.
    block.record.content.source = BlockSourceDescriptor::allApplications();
    // Placement 1 is still first and still at column 1, so neither the sorting nor the renumbering
    // has run, and all three applications remain.
    const auto automatic = BlockOpening::compactTransitionBlock(block, placementID(2));
    EXPECT_EQ(automatic.applications.size(), 3u);
    EXPECT_EQ(automatic.applications[0].placement.origin, (GridPoint{1, 0}));
}

}  // namespace
}  // namespace vintrel::testing
