// The values the panel derives and the metrics of its small views, as tables.
#include <gtest/gtest.h>

#include <functional>

#include "panel/DashboardToolbar.h"
#include "panel/DashboardToolbarButton.h"
#include "panel/MainGridViewport.h"
#include "panel/PageIndicator.h"
#include "panel/PanelSessionDerived.h"

namespace vintrel {
namespace {

TEST(PanelDerivedValues, BlockingDimmingAndModalsFollowTheSurfacesUp) {
    struct Case {
        const char* name;
        std::function<void(PanelSessionState&)> set;
        bool blocks;
        double dimming;
        bool modal;
    };
    // Dimming follows the topmost surface, not the sum or the largest value: an open block gives
    // 0.36, the picker over it lowers that to 0.34, and the rename dialog above both gives 0.44.
    // Blocking is decided separately: a picker on its way in blocks with no dimming, an expanded
    // block still opening does neither, and the lone deletion flag dims as a modal without
    // blocking.
    const Case cases[] = {
        {"nothing up", [](auto&) {}, false, 0, false},
        {"a block only pressed", [](auto& s) { s.preparedBlockSource = std::make_shared<BlockExpansionSource>(BlockID(), nullptr); }, false, 0, false},
        {"an expanded block opening", [](auto& s) { s.expandedBlockID = BlockID(); }, false, 0, false},
        {"an expanded block open", [](auto& s) { s.expandedBlockID = BlockID(); s.isExpandedBlockPresented = true; }, true, 0.36, false},
        {"the picker presented over an open block",
         [](auto& s) { s.expandedBlockID = BlockID(); s.isExpandedBlockPresented = true; s.isAddingBlock = true; s.isBlockCreationPresented = true; },
         true, 0.34, false},
        {"the picker on its way in", [](auto& s) { s.isAddingBlock = true; }, true, 0, false},
        {"the rename dialog above both",
         [](auto& s) { s.expandedBlockID = BlockID(); s.isExpandedBlockPresented = true; s.isAddingBlock = true;
                       s.isBlockCreationPresented = true; s.contextRenameTarget = DashboardRenameTarget::block(BlockID(), "A"); s.isRenamePresented = true; },
         true, 0.44, true},
        {"a pending import confirmation", [](auto& s) { s.settingsConfirmation = DashboardSettingsConfirmation::importDocument({}); }, true, 0, false},
        {"the import notice presented", [](auto& s) { s.isShowingImportResult = true; s.isImportResultPresented = true; }, true, 0.44, true},
        {"a deletion dialog presented alone", [](auto& s) { s.isApplicationDeletionPresented = true; }, false, 0.44, true},
        {"the block settings sheet", [](auto& s) { s.settingsBlockID = BlockID(); }, true, 0, false},
    };
    for (const auto& c : cases) {
        // A fresh state for each row keeps the flags of one case out of the next.
        PanelSessionState state;
        c.set(state);
        EXPECT_EQ(PanelSessionDerived::blocksEditingGesture(state), c.blocks) << c.name;
        EXPECT_EQ(PanelSessionDerived::chromeDimmingTarget(state), c.dimming) << c.name;
        EXPECT_EQ(PanelSessionDerived::hasPresentedSystemModal(state), c.modal) << c.name;
    }
}

TEST(PanelDerivedValues, GalleryTitleFollowsTheMainGridTileScale) {
    DashboardSettings settings = DashboardSettings::defaults();
    settings.applicationTitleFontSize = 14;
    settings.gridSize = {2, 1};
    settings.pageGridTopInset = 0;
    settings.pageGridBottomInset = 0;
    // Two 126-point cells with a 20-point gap and 64-point sides: 400 × 126 fits them exactly.
    const struct { graphics::Size viewport; double expected; } cases[] = {
        {{0, 0}, 14}, {{400, 126}, 14}, {{400 - 136, 63}, 7},
    };
    // In the last row, 264 points less the two fixed 64-point sides leave 136, half of the 272
    // that two cells and their gap take at full size, and 63 is half of 126; the scale is 0.5 and
    // 14 becomes 7. An empty viewport yields no usable scale, so the size stays 14.
    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ(PanelSessionDerived::galleryApplicationTitleFontSize(settings, c.viewport), c.expected)
            << c.viewport.width;
}

TEST(PanelDerivedValues, CanvasAndContentScales) {
    // The scale is the height over 900, so 1800 gives 2; zero, negative and NaN heights fall back
    // to 1.
    const struct { double height, scale; } canvas[] = {{900, 1}, {1800, 2}, {0, 1}, {-5, 1}, {std::nan(""), 1}};
    for (const auto& c : canvas) EXPECT_DOUBLE_EQ(PanelSessionDerived::layoutScale(c.height), c.scale) << c.height;
    // The scale falls linearly from 1.12 to 1, so halfway it is 1.12 - 0.06 = 1.06; the tolerance
    // absorbs floating-point rounding.
    const struct { double progress, scale; } content[] = {{0, 1.12}, {0.5, 1.06}, {1, 1}};
    for (const auto& c : content) EXPECT_NEAR(PanelSessionDerived::contentScale(c.progress), c.scale, 1e-12);
}

TEST(PanelMetrics, FieldHeightsSymbolSizesAndIndicatorLabels) {
    EXPECT_EQ(DashboardToolbar::searchFieldHeight(12, 37), 28);
    EXPECT_EQ(DashboardToolbar::searchFieldHeight(30, 37), 35);
    EXPECT_EQ(DashboardToolbar::searchFieldHeight(26, 60), 31);
    // These two symbols get 1.125 times the requested size: 14 × 1.125 = 15.75.
    for (const char* drawnLarger : {"square.and.pencil", "checkmark"})
        EXPECT_DOUBLE_EQ(DashboardToolbarButton::symbolPointSize(drawnLarger, 14), 15.75);
    for (const char* plain : {"plus", "gearshape"}) EXPECT_DOUBLE_EQ(DashboardToolbarButton::symbolPointSize(plain, 14), 14);
    // The index counts from zero and is clamped: index 1 reads as page 2, index 5 of two pages
    // reads as the last one, and a count of zero still reads as one page.
    EXPECT_EQ(PageIndicator::accessibilityLabelFor(3, 1), "Page 2 of 3");
    EXPECT_EQ(PageIndicator::accessibilityLabelFor(0, 0), "Page 1 of 1");
    EXPECT_EQ(PageIndicator::accessibilityLabelFor(2, 5), "Page 2 of 2");
}

TEST(PanelMetrics, ViewportValuesCombineByTheirRules) {
    const graphics::Rect frame{64, 120, 800, 600};
    const struct {
        const char* name;
        MainGridViewport results, main, combined;
    } cases[] = {
        {"the main grid's usable values win", {{400, 300}, {1, 2, 3, 4}}, {{800, 600}, frame}, {{800, 600}, frame}},
        {"an unusable main grid leaves the results'", {{400, 300}, {1, 2, 3, 4}}, {{0, 600}, {5, 5, 0, 9}}, {{400, 300}, {1, 2, 3, 4}}},
        {"nothing usable: the defaults", {{-1, 3}, {}}, {{3, 0}, graphics::Rect::null()}, {{0, 0}, {}}},
    };
    // The fold starts from an empty viewport and applies the results before the main grid, so
    // order matters: later values win where usable, otherwise the earlier ones stay. A size with a
    // zero or negative side, such as 0 by 600, is not usable, and neither is a null frame or one
    // without width.
    for (const auto& c : cases) EXPECT_EQ(MainGridViewport{}.combined(c.results).combined(c.main), c.combined) << c.name;
}

}  // namespace
}  // namespace vintrel
