#pragma once
// Application cells of an opened block, headless, in a 1000 × 700 window at scale 2 with the
// manual clock: a manual block of eight applications (and an automatic one on request) whose
// cells report to a recording owner.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "block-drag/BlockApplicationDragContext.h"
#include "block-drag/BlockApplicationSlotView.h"
#include "expansion/BlockApplicationSlot.h"
#include "pager/DashboardRemovalButton.h"
#include "platform/foundation/MainQueue.h"
#include "platform/graphics/BitmapContext.h"
#include "platform/ui/Application.h"
#include "platform/ui/Window.h"
#include "platform/ui/WindowTestHarness.h"
#include "support/DocumentBuilders.h"
#include "support/InterfaceLanguage.h"

namespace vintrel::testing {

// A 112 × 126 tile whose icon is `iconWidth` × 80 points of colour.
inline AppItem slotApp(int n, double iconWidth = 80) {
    graphics::BitmapContext context(224, 252, 2);
    context.painter().fill(graphics::Rect(56 - iconWidth / 2, 42, iconWidth, 80),
                           graphics::Color::sRGB(0.1 * (n % 10), 0.5, 0.9));
    return AppItem::make(foundation::FileUrl::fromPath("/Applications/App" + std::to_string(n) + ".app"),
                         "App " + std::to_string(n), std::nullopt, context.makeImage());
}

inline ResolvedBlockApplication blockApp(int n, double iconWidth = 80) {
    return {BlockApplicationPlacement{placementID(n), appID(n), {n % 4, n / 4}},
            ResolvedDashboardApplication{appID(n), slotApp(n, iconWidth)}};
}

// What the cells asked of their owner.
struct SlotOwner {
    std::vector<foundation::FileUrl> launches;
    int emptyClicks = 0;
    int removals = 0;
    bool acceptsRemoval = true;
    std::vector<DashboardContextAction> actions;
};

class SlotTest : public ::testing::Test {
protected:
    void SetUp() override {
        ui::Application::shared();
        language = std::make_unique<test_support::InterfaceLanguage>();
        clock = ui::WindowTestHarness::installManualClock();
        foundation::MainQueue::drain();
        window = ui::Window::create({0, 0, 1000, 700});
        harness = std::make_unique<ui::WindowTestHarness>(window);
        window->makeKeyWindow();
        context = BlockApplicationDragContext::create();
        for (int i = 0; i < 8; ++i) applications.push_back(blockApp(i));
    }
    void TearDown() override {
        harness.reset();
        window->orderOut();
        foundation::MainQueue::drain();
        ui::Application::shared().setReduceMotionForTesting(std::nullopt);
        language.reset();
    }

    // The value the overlay would hand the cell of `index` (none: an empty slot).
    BlockApplicationSlot slot(std::optional<int> index, ExpandedBlockStyle style = ExpandedBlockStyle::grid) {
        BlockApplicationSlot value;
        if (index) value.application = applications.at(*index);
        value.origin = index ? GridPoint{*index % 4, *index / 4} : GridPoint{0, 2};
        value.blockID = blockID(1);
        value.blockApplications = applications;
        value.isEditing = editing;
        value.isAutomatic = automatic;
        value.dragContext = context;
        value.onLaunch = [this](const foundation::FileUrl& url) { owner.launches.push_back(url); };
        value.onEmptyClick = [this] { ++owner.emptyClicks; };
        value.displayStyle = style;
        value.gridItemSize = {112, 126};
        value.applicationTitleFontSize = 18;
        value.tileIconTitleSpacing = 6;
        value.expandedListIconTitleSpacing = 12;
        value.regularTileIconSize = 88;
        value.listIconSize = 34;
        value.gridCaptionWidth = style == ExpandedBlockStyle::grid ? 112 : 0;
        if (index) {
            value.onRemove = [this] {
                ++owner.removals;
                return owner.acceptsRemoval;
            };
        }
        value.onContextAction = [this](const DashboardContextAction& action) { owner.actions.push_back(action); };
        return value;
    }

    // A cell for `value` in the window, its slot rectangle `slotRect` (window points).
    std::shared_ptr<BlockApplicationSlotView> place(const BlockApplicationSlot& value, const graphics::Rect& slotRect,
                                                    const std::shared_ptr<ui::View>& parent = nullptr) {
        auto cell = BlockApplicationSlotView::create();
        (parent ? parent : window->contentView())->addSubview(cell);
        cell->update(value, slotRect);
        window->displayIfNeeded();
        return cell;
    }

    static graphics::Point centre(const ui::View& view) {
        const graphics::Rect r = view.convertRectTo(view.bounds(), nullptr);
        return {r.midX(), r.midY()};
    }
    // A window point at `local` in the cell's coordinates.
    static graphics::Point at(const ui::View& view, graphics::Point local) { return view.convertPointTo(local, nullptr); }

    // Lets a bounce, a fade or a delayed return run out.
    void settle(double seconds = 0.5) {
        for (double t = 0; t < seconds; t += 1.0 / 60) harness->step(1.0 / 60);
        foundation::MainQueue::drain();
    }

    std::unique_ptr<test_support::InterfaceLanguage> language;
    std::shared_ptr<foundation::ManualClock> clock;
    std::shared_ptr<ui::Window> window;
    std::unique_ptr<ui::WindowTestHarness> harness;
    std::shared_ptr<BlockApplicationDragContext> context;
    std::vector<ResolvedBlockApplication> applications;
    SlotOwner owner;
    bool editing = false;
    bool automatic = false;
};

}  // namespace vintrel::testing
