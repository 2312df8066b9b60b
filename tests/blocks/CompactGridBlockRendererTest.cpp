/*
 * Checks the compact grid, small grid and list blocks by building their layer trees and reading
 * back the layers and the targets that describe them. Each test makes a block snapshot, sends it
 * through the presentation registry with a frame, and compares the numbers of the result with
 * geometry worked out by hand. Coordinates run upwards from the bottom. The application, title and
 * empty label targets include the origin of the block's frame, while layers inside the block are
 * placed relative to their parent, so tests add the offsets when they compare the two.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "BlockFixtures.h"
#include "RenderDescription.h"
#include "blocks/BlockPresentationRegistry.h"
#include "blocks/CompactGridBlockRenderer.h"
#include "platform/layers/TextLayer.h"

namespace vintrel {
namespace {

using testing::blockApplications;
using testing::blockSnapshot;

// In points; wide enough for expected values written with two decimals, such as 51.24.
constexpr double kTolerance = 0.01;

// Goes through the registry instead of calling a renderer directly, so the kind stored in the
// block decides what is drawn.
CompactBlockRenderResult render(const DashboardBlockSnapshot& block, graphics::Rect frame, double displayScale = 2) {
    return BlockPresentationRegistry::shared().makeCompactLayer(block, frame, {displayScale, 1, false});
}

// The content sits one level down: the first sublayer of the result is the clip, and it must exist
// because front() is dereferenced unchecked.
const layers::Layer& clipOf(const CompactBlockRenderResult& result) { return *result.layer->sublayers().front(); }

std::vector<std::string> clipNames(const CompactBlockRenderResult& result) {
    std::vector<std::string> names;
    for (const auto& layer : clipOf(result).sublayers()) names.push_back(layer->name());
    return names;
}

void expectRect(const graphics::Rect& actual, const graphics::Rect& expected) {
    EXPECT_NEAR(actual.minX(), expected.minX(), kTolerance);
    EXPECT_NEAR(actual.minY(), expected.minY(), kTolerance);
    EXPECT_NEAR(actual.width(), expected.width(), kTolerance);
    EXPECT_NEAR(actual.height(), expected.height(), kTolerance);
}

std::size_t distinct(const CompactBlockRenderResult& result, bool columns) {
    std::set<long> values;
    // Edges are rounded to hundredths of a point before they are compared, so floating-point noise
    // cannot split one column into two. Left edges tell columns apart and bottom edges tell rows
    // apart.
    for (const auto& t : result.applicationTargets) values.insert(std::lround((columns ? t.rect.minX() : t.rect.minY()) * 100));
    return values.size();
}

TEST(CompactGridBlockRenderer, TheGridFitsAsManyCellsAsTheFrameHolds) {
    struct Row {
        graphics::Size size;
        const char* kind;
        std::size_t columns, rows;
    };
    const Row rows[] = {
        {{272, 272}, BlockKinds::compactGrid.data(), 3, 2},
        {{418, 272}, BlockKinds::compactGrid.data(), 4, 2},
        {{418, 418}, BlockKinds::compactGrid.data(), 4, 4},
        {{272, 126}, BlockKinds::compactGrid.data(), 3, 1},
        {{126, 272}, BlockKinds::compactGrid.data(), 1, 2},
        {{272, 272}, BlockKinds::compactSmallGrid.data(), 14, 12},
        {{272, 272}, BlockKinds::compactList.data(), 1, 8},
    };
    // 200 applications exceed the largest case, 14 × 12 = 168, so it is the frame that limits the
    // count and not the supply.
    const auto block = [](const char* kind) { return blockSnapshot(kind, blockApplications(200)); };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.kind) + " " + std::to_string(row.size.width) + "x" + std::to_string(row.size.height));
        const auto result = render(block(row.kind), {40, 30, row.size.width, row.size.height});
        // The total alone could hide a wrong shape, since 3 × 2 and 2 × 3 both give 6; the
        // distinct edges settle it.
        EXPECT_EQ(result.applicationTargets.size(), row.columns * row.rows);
        EXPECT_EQ(distinct(result, true), row.columns);
        EXPECT_EQ(distinct(result, false), row.rows);
    }
}

TEST(CompactGridBlockRenderer, WorkedExampleOfATwoByTwoGrid) {
    const graphics::Rect frame{100, 200, 272, 272};
    const auto result = render(blockSnapshot(BlockKinds::compactGrid, blockApplications(8)), frame);
    // Three columns by two rows hold 6 of the 8 applications; the rest are left out.
    ASSERT_EQ(result.applicationTargets.size(), 6u);
    // Icons of 51.24 in 75.24-point cells (caption 15, spacing 9), three columns 35 apart,
    // centred over the 250-point content; the two rows start at the top of the 240-point
    // content below the 22-point title row.
    const double gridX = 11 + (250 - (3 * 51.24 + 2 * 35)) / 2;
    // In numbers, gridX is 11 + 26.28 / 2 = 24.14 and gridTop is 120 + 165.48 / 2 = 202.74, where
    // 120 is the middle of the 240-point content. The first cell's bottom is then 127.5 before the
    // frame's origin is added.
    const double gridTop = 120 + (2 * 75.24 + 15) / 2;
    expectRect(result.applicationTargets[0].rect, graphics::Rect(gridX, gridTop - 75.24, 51.24, 75.24).offsetBy(100, 200));
    // Index 4 is the second row's middle cell, as cells fill row by row: one step of 51.24 + 35 =
    // 86.24 to the right, and its bottom at 202.74 − 150.48 − 15 = 37.26.
    expectRect(result.applicationTargets[4].rect,
               graphics::Rect(gridX + 86.24, gridTop - 2 * 75.24 - 15, 51.24, 75.24).offsetBy(100, 200));
    // The square icons fill the top of their cells.
    expectRect(result.applicationTargets[0].transitionRect,
               graphics::Rect(gridX, gridTop - 51.24, 51.24, 51.24).offsetBy(100, 200));
    // Left edge and width depend on the measured text, so they are taken from the result itself
    // and just the row's place and height are tested: 240 to 262 in a block 272 high.
    expectRect(result.titleTarget.rect.offsetBy(0, 0), {result.titleTarget.rect.minX(), 200 + 240, result.titleTarget.rect.width(), 22});
    EXPECT_DOUBLE_EQ(result.titleTarget.fontSize, 12);
    // At this size 0.16 of the height would be 43.52, yet the radius is 26.
    EXPECT_DOUBLE_EQ(result.layer->cornerRadius(), 26);
    EXPECT_EQ(result.layer->frame(), frame);
    EXPECT_EQ(result.transitionFrame, frame);
    // The surface is given in the block's own coordinates and starts at zero, unlike the
    // transition frame above, which keeps the place on the canvas.
    EXPECT_EQ(result.surfaceFrame, graphics::Rect(0, 0, 272, 272));
    EXPECT_TRUE(result.launchesApplications);
    EXPECT_FALSE(result.externalLayer);
    // A 126-point-high block takes 0.16 of its height as radius.
    EXPECT_NEAR(render(blockSnapshot(BlockKinds::compactGrid, {}), {0, 0, 272, 126}).layer->cornerRadius(), 20.16, 1e-9);
}

TEST(CompactGridBlockRenderer, VerticalLayoutMovesRowsButNeverChangesTheCount) {
    const graphics::Rect frame{0, 0, 272, 272};
    CompactBlockSettings centered;
    centered.verticalLayout = CompactBlockVerticalLayout::centered;
    const auto top = render(blockSnapshot(BlockKinds::compactGrid, blockApplications(2)), frame);
    const auto middle = render(blockSnapshot(BlockKinds::compactGrid, blockApplications(2), centered), frame);
    ASSERT_EQ(top.applicationTargets.size(), 2u);
    ASSERT_EQ(middle.applicationTargets.size(), 2u);
    // Top layout places the rows as if the grid were full: the two-row grid ends at 202.74, so a
    // single row still stands at its top with its bottom at 127.5.
    EXPECT_NEAR(top.applicationTargets[0].rect.minY(), 120 + 82.74 - 75.24, kTolerance);  // top row
    EXPECT_NEAR(top.applicationTargets[1].rect.minX() - top.applicationTargets[0].rect.minX(), 86.24, kTolerance);
    // Centred layout counts just the rows in use: 120 − 75.24 / 2 = 82.38.
    EXPECT_NEAR(middle.applicationTargets[0].rect.minY(), 82.38, kTolerance);  // the one row centred
    // With nine applications both rows are in use and the capacity is still six.
    EXPECT_EQ(render(blockSnapshot(BlockKinds::compactGrid, blockApplications(9), centered), frame).applicationTargets.size(), 6u);

    // The list centres its used rows too.
    const auto list = render(blockSnapshot(BlockKinds::compactList, blockApplications(2), centered), frame);
    ASSERT_EQ(list.applicationTargets.size(), 2u);
    // Two list rows of 17.94 with a gap of 9 are 44.88 high, so the upper one ends at 120 + 22.44
    // = 142.44.
    EXPECT_NEAR(list.applicationTargets[0].rect.maxY(), 120 + (2 * 17.94 + 9) / 2, kTolerance);
}

TEST(CompactGridBlockRenderer, PreviewLimitAndCount) {
    const graphics::Rect frame{0, 0, 272, 272};
    struct Row {
        std::int64_t limit;
        std::size_t drawn;
    };
    // A limit of 0 means no limit, 4 cuts the six cells short, and 9 has no effect because the
    // frame holds just six.
    for (const Row row : {Row{0, 6}, Row{4, 4}, Row{9, 6}}) {
        SCOPED_TRACE(row.limit);
        CompactBlockSettings settings;
        settings.previewLimit = row.limit;
        const auto result = render(blockSnapshot(BlockKinds::compactGrid, blockApplications(20), settings), frame);
        EXPECT_EQ(result.applicationTargets.size(), row.drawn);
        auto count = std::dynamic_pointer_cast<layers::TextLayer>(result.layer->firstLayer("compactBlockCount"));
        ASSERT_TRUE(count);
        EXPECT_EQ(count->string(), "20");  // all of the block's applications
        ASSERT_TRUE(result.countTarget);
        // The block stands at the origin, so the layer's frame and the target need no offset
        // between them.
        EXPECT_EQ(result.countTarget->rect, count->frame());
    }
}

TEST(CompactGridBlockRenderer, LayerTreeNamesOrderAndScales) {
    const auto result = render(blockSnapshot(BlockKinds::compactGrid, blockApplications(2)), {0, 0, 272, 272}, 3);
    // The order matters to the lines below: title, disclosure, count and empty label come first,
    // then one unnamed layer for each application, which makes index 4 the first cell.
    EXPECT_EQ(clipNames(result), (std::vector<std::string>{"compactBlockTitle", "compactBlockDisclosure",
                                                            "compactBlockCount", "compactBlockEmptyLabel", "", ""}));
    const auto& clip = clipOf(result);
    // The inner layer does the clipping, with the same radius as the outer one, which stays
    // unclipped.
    EXPECT_TRUE(clip.masksToBounds());
    EXPECT_EQ(clip.cornerRadius(), result.layer->cornerRadius());
    EXPECT_EQ(result.layer->cornerCurve(), graphics::CornerStyle::continuous);
    EXPECT_FALSE(result.layer->masksToBounds());

    const auto& cell = *clip.sublayers()[4];
    ASSERT_EQ(cell.sublayers().size(), 2u);
    const auto& icon = *cell.sublayers()[0];
    EXPECT_EQ(icon.name(), "compactGridIcon");
    EXPECT_EQ(icon.contentsGravity(), layers::ContentsGravity::resizeAspect);
    EXPECT_EQ(icon.minificationFilter(), layers::ContentsFilter::trilinear);
    EXPECT_EQ(icon.contentsScale(), 3);
    EXPECT_EQ(cell.sublayers()[1]->name(), "blockCaption:App 1");
    EXPECT_EQ(cell.sublayers()[1]->contentsScale(), 3);
    // The target points at the cell layer in the tree itself, not at a copy.
    EXPECT_EQ(result.applicationTargets[0].layer.get(), &cell);

    auto title = std::dynamic_pointer_cast<layers::TextLayer>(result.layer->firstLayer("compactBlockTitle"));
    ASSERT_TRUE(title);
    EXPECT_EQ(title->string(), "Work");
    EXPECT_EQ(title->contentsScale(), 3);
    EXPECT_EQ(title->truncation(), layers::TextTruncation::end);
    auto disclosure = std::dynamic_pointer_cast<layers::TextLayer>(result.layer->firstLayer("compactBlockDisclosure"));
    ASSERT_TRUE(disclosure);
    EXPECT_EQ(disclosure->string(), "›");
    // The display scale of 3 times the 1.5 enlargement, so the enlarged glyph still has one
    // picture pixel for each screen pixel.
    EXPECT_EQ(disclosure->contentsScale(), 4.5);
    // Enlarged 1.5 times: its frame spans the slot.
    ASSERT_TRUE(result.disclosureFrame);
    EXPECT_NEAR(disclosure->frame().width(), result.disclosureFrame->width(), 1e-9);
    EXPECT_NEAR(disclosure->frame().midX(), result.disclosureFrame->midX(), 1e-9);
    ASSERT_TRUE(result.disclosureTarget);
    EXPECT_EQ(result.disclosureTarget->rect, disclosure->frame());
    EXPECT_DOUBLE_EQ(result.disclosureTarget->fontSize, 18);
    EXPECT_TRUE(result.disclosureTarget->image);

    // Header row: title, count and disclosure centred on the block, in that order.
    const graphics::Rect titleRect = result.titleTarget.rect;
    EXPECT_LT(titleRect.maxX(), result.countTarget->rect.minX());
    EXPECT_LT(result.countTarget->rect.maxX(), result.disclosureFrame->minX());
    // The three parts are centred as one group, from the title's left edge to the disclosure's
    // right edge, on 272 / 2 = 136.
    EXPECT_NEAR((titleRect.minX() + result.disclosureFrame->maxX()) / 2, 136, 1e-9);

    // List rows: icon and caption inside each row layer.
    const auto list = render(blockSnapshot(BlockKinds::compactList, blockApplications(1)), {0, 0, 272, 272});
    auto row = list.layer->firstLayer("compactListRow");
    ASSERT_TRUE(row);
    ASSERT_EQ(row->sublayers().size(), 2u);
    EXPECT_EQ(row->sublayers()[0]->name(), "compactListIcon");
    EXPECT_EQ(row->sublayers()[1]->name(), "compactListCaption");
    ASSERT_TRUE(list.applicationTargets[0].transitionNameTarget);
    // A list row gives its name a target but no picture, whereas a grid caption supplies both.
    EXPECT_FALSE(list.applicationTargets[0].transitionNameImage);
}

TEST(CompactGridBlockRenderer, HiddenTitleKeepsItsTarget) {
    const graphics::Rect frame{0, 0, 272, 272};
    CompactBlockSettings hidden;
    hidden.showsTitle = false;
    // The rectangle the title would have had: hiding the title hides the count too.
    CompactBlockSettings titleOnly;
    titleOnly.showsApplicationCount = false;
    // The count has to be off here as well, because the title shares its row with it and would not
    // get the same rectangle beside it.
    const auto shown = render(blockSnapshot(BlockKinds::compactGrid, blockApplications(12), titleOnly), frame);
    const auto result = render(blockSnapshot(BlockKinds::compactGrid, blockApplications(12), hidden), frame);
    // With the title row gone, the empty label moves to the front of the clip's sublayers.
    EXPECT_EQ(clipNames(result).front(), "compactBlockEmptyLabel");
    EXPECT_FALSE(result.layer->firstLayer("compactBlockCount"));
    EXPECT_FALSE(result.showsTitle);
    EXPECT_FALSE(result.countTarget);
    EXPECT_FALSE(result.disclosureFrame);
    EXPECT_FALSE(result.disclosureTarget);
    // The target outlives the hidden title. Twelve applications are enough to show the extra row
    // below: three rows need 3 × 75.24 + 2 × 15 = 255.72 points, more than the 240 left under a
    // title.
    EXPECT_EQ(result.titleTarget.rect, shown.titleTarget.rect);
    // Without the title row the content takes the full height: three rows fit.
    EXPECT_EQ(result.applicationTargets.size(), 9u);
}

TEST(CompactGridBlockRenderer, EmptyBlocksShowTheirLabel) {
    const graphics::Rect frame{10, 10, 272, 272};
    for (const char* kind : {BlockKinds::compactGrid.data(), BlockKinds::compactList.data()}) {
        SCOPED_TRACE(kind);
        const auto empty = render(blockSnapshot(kind, {}), frame);
        auto label = std::dynamic_pointer_cast<layers::TextLayer>(empty.layer->firstLayer("compactBlockEmptyLabel"));
        ASSERT_TRUE(label);
        EXPECT_EQ(label->string(), "Empty block");
        EXPECT_EQ(label->opacity(), 1);
        EXPECT_TRUE(empty.applicationTargets.empty());
        ASSERT_TRUE(empty.emptyLabelTarget);
        // The block stands at (10, 10), so the target is the label's frame moved by that much.
        EXPECT_EQ(empty.emptyLabelTarget->rect, label->frame().offsetBy(10, 10));
        ASSERT_TRUE(empty.emptyLabelTarget->image);
        // Two pixels for each point, with a partly covered last column rounded up to a whole one.
        EXPECT_EQ(empty.emptyLabelTarget->image->pixelWidth(), std::ceil(label->frame().width() * 2));

        const auto full = render(blockSnapshot(kind, blockApplications(1)), frame);
        // The label layer stays in the tree once there are applications; it is just made fully
        // transparent and loses its target.
        EXPECT_EQ(full.layer->firstLayer("compactBlockEmptyLabel")->opacity(), 0);
        EXPECT_FALSE(full.emptyLabelTarget);
    }
}

TEST(CompactGridBlockRenderer, UnreadableSettingsDrawWithDefaults) {
    const graphics::Rect frame{0, 0, 272, 272};
    const std::string expected = testing::describe(render(blockSnapshot(BlockKinds::compactGrid, blockApplications(3)), frame));
    // The first payload is well-formed JSON but carries 2 where the others carry 1. The second has
    // a string where a number belongs, and this one bad field discards the whole payload: its
    // showsTitle of false is not applied either. The third is not JSON at all.
    for (auto payload : {BlockConfigurationPayload{2, foundation::Data::fromString(R"({"showsTitle":false})")},
                         BlockConfigurationPayload{1, foundation::Data::fromString(R"({"showsTitle":false,"previewLimit":"2"})")},
                         BlockConfigurationPayload{1, foundation::Data::fromString("not json")}}) {
        auto block = blockSnapshot(BlockKinds::compactGrid, blockApplications(3));
        block.record.compactPresentation.configuration = payload;
        // Comparing the descriptions of whole results catches a stray setting anywhere, not just a
        // missing title.
        EXPECT_EQ(testing::describe(render(block, frame)), expected);
    }
}

TEST(CompactGridBlockRenderer, TooSmallOrDegenerateBlocksDrawNoApplications) {
    auto block = blockSnapshot(BlockKinds::compactGrid, blockApplications(4));
    // Zero spacings and zero icons would divide by zero.
    block.compactGridItemSpacing = 0;
    block.compactGridVerticalItemSpacing = 0;
    block.compactGridIconScale = 0;
    // Without captions, nothing else adds to the height of a cell, so cell and gap really do come
    // to zero.
    block.showsCompactGridApplicationTitles = false;
    EXPECT_TRUE(render(block, {0, 0, 272, 272}).applicationTargets.empty());
    // The remaining cases have normal spacing but no room: a tiny grid, a list just 30 points
    // wide, and a frame with no area.
    EXPECT_TRUE(render(blockSnapshot(BlockKinds::compactGrid, blockApplications(4)), {0, 0, 40, 30}).applicationTargets.empty());
    EXPECT_TRUE(render(blockSnapshot(BlockKinds::compactList, blockApplications(4)), {0, 0, 30, 272}).applicationTargets.empty());
    EXPECT_TRUE(render(blockSnapshot(BlockKinds::compactGrid, blockApplications(4)), {0, 0, 0, 0}).applicationTargets.empty());
}

TEST(CompactGridBlockRenderer, SmallGridDrawsNoNamesAndOpensAsAWhole) {
    const auto result = render(blockSnapshot(BlockKinds::compactSmallGrid, blockApplications(3)), {0, 0, 272, 272});
    // The small grid still reports a target for each icon, but those targets carry no names and
    // the block does not launch applications.
    EXPECT_FALSE(result.launchesApplications);
    EXPECT_FALSE(result.layer->firstLayerWithNamePrefix("blockCaption:"));
    for (const auto& target : result.applicationTargets) {
        EXPECT_FALSE(target.transitionNameTarget);
        EXPECT_NEAR(target.rect.width(), 19.09, kTolerance);
    }
}

TEST(CompactGridBlockRenderer, AZeroCaptionWidthKeepsTheLayerButNoNameTarget) {
    auto block = blockSnapshot(BlockKinds::compactGrid, blockApplications(2));
    block.blockApplicationTitleSpacing = 2000;  // no room for either caption beside the other
    const auto result = render(block, {0, 0, 272, 272});
    ASSERT_EQ(result.applicationTargets.size(), 2u);
    // The caption layer remains in the tree, so code that looks it up by its prefix finds it; what
    // is missing is a name target, as a caption without width has nothing to animate.
    for (const auto& target : result.applicationTargets) {
        EXPECT_TRUE(target.layer->firstLayerWithNamePrefix("blockCaption:"));
        EXPECT_FALSE(target.transitionNameTarget);
        EXPECT_FALSE(target.transitionNameImage);
    }
}

// The first pixel row holding white text (not the black shadow), from the top.
std::optional<int> firstTextRow(const graphics::Image& image) {
    for (int y = 0; y < image.pixelHeight(); ++y)
        for (int x = 0; x < image.pixelWidth(); ++x) {
            const auto p = image.pixel(x, y);
            // The shadow has alpha but no colour, so alpha alone would stop at it; a pixel counts
            // once one of its colour channels is above zero.
            if (p.a != 0 && (p.r | p.g | p.b) != 0) return y;
        }
    return std::nullopt;
}

TEST(CompactGridBlockRenderer, CaptionsOfARowStandAtOneHeightByTheirInk) {
    // Names of x-height letters only beside one with a capital and ascenders.
    std::vector<ResolvedBlockApplication> apps{testing::blockApplication(0, "acme"),
                                               testing::blockApplication(1, "Hollow"),
                                               testing::blockApplication(2, "norm"),
                                               testing::blockApplication(3, "warn")};
    // Three columns put the first three names in row one and leave "warn" alone in row two.
    const auto result = render(blockSnapshot(BlockKinds::compactGrid, apps), {0, 0, 272, 272});
    ASSERT_EQ(result.applicationTargets.size(), 4u);

    // Row one: three cells; the line sits 9 points below the icons' bottom.
    std::optional<double> top;
    std::vector<int> firstRows;
    for (std::size_t i = 0; i < 3; ++i) {
        const auto& target = result.applicationTargets[i];
        auto caption = target.layer->firstLayerWithNamePrefix("blockCaption:");
        ASSERT_TRUE(caption);
        // Both rectangles are on the canvas; their difference gives the icon's bottom within the
        // cell, 75.24 − 51.24 = 24, and so a caption top at 15.
        const double iconBottom = target.transitionRect.minY() - target.rect.minY();
        EXPECT_NEAR(caption->frame().maxY(), iconBottom - 9, 1e-9);
        if (top) {
            EXPECT_NEAR(caption->frame().maxY(), *top, 1e-9);
        }
        top = caption->frame().maxY();
        ASSERT_TRUE(target.transitionNameTarget);
        // The caption's frame is relative to its cell, so the cell's origin is added before it is
        // compared with the target.
        expectRect(target.transitionNameTarget->rect, caption->frame().offsetBy(target.rect.minX(), target.rect.minY()));
        ASSERT_TRUE(target.transitionNameImage);
        EXPECT_TRUE(target.transitionNameImage->isSameImage(caption->contents()));
        EXPECT_LT(caption->frame().height(), 15);  // cropped
        // The picture has exactly two pixel rows for each point of height, so it is shown
        // unscaled.
        EXPECT_NEAR(caption->frame().height() * 2, caption->contents().pixelHeight(), 1e-9);
        // A caption without text becomes −1, which fails the comparisons below instead of passing
        // as row 0.
        firstRows.push_back(firstTextRow(caption->contents()).value_or(-1));
    }
    // The tallest letters touch the line; shorter names stand lower by their own ink.
    EXPECT_EQ(firstRows[1], 0);
    // "acme" and "norm" have no tall letters, so they begin lower than "Hollow" and at the same
    // row as each other, which keeps the baselines of the row level.
    EXPECT_GT(firstRows[0], 0);
    EXPECT_EQ(firstRows[0], firstRows[2]);

    // Row two is aligned on its own: its x-height name touches its line.
    auto lone = result.applicationTargets[3].layer->firstLayerWithNamePrefix("blockCaption:");
    EXPECT_EQ(firstTextRow(lone->contents()), 0);

    // Built again, the block shows the caption pictures it drew before, where the ink needs no cut.
    const auto again = render(blockSnapshot(BlockKinds::compactGrid, apps), {0, 0, 272, 272});
    // Just "Hollow" and "warn" are compared, the names whose ink touches the line of their row.
    for (std::size_t i : {std::size_t(1), std::size_t(3)}) {
        SCOPED_TRACE(i);
        EXPECT_TRUE(again.applicationTargets[i].layer->firstLayerWithNamePrefix("blockCaption:")->contents().isSameImage(
            result.applicationTargets[i].layer->firstLayerWithNamePrefix("blockCaption:")->contents()));
    }
}

}  // namespace
}  // namespace vintrel
