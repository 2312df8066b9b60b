#pragma once
// Stand-ins for the views the launcher window meets in its tree: pagers, removal badges and
// expanded-block cells, recording what the shell asks of them.
#include <memory>
#include <optional>
#include <string>
#include <unordered_set>
#include <vector>

#include "platform/ui/View.h"
#include "shell/ApplicationPagerInterface.h"
#include "shell/BlockApplicationSlotInterface.h"
#include "shell/DashboardRemovalControl.h"

namespace vintrel::testing {

class StubRemovalButton : public ui::View, public DashboardRemovalControl {
public:
    static std::shared_ptr<StubRemovalButton> create(const graphics::Rect& frame) { return make<StubRemovalButton>(frame); }
    Kind removalControlKind() const override { return Kind::badge; }

protected:
    using View::View;
    friend class ui::View;
};

// Starts in edit mode, so a test for the normal state has to switch editing off. Only ending the
// presentation and the hover calls are recorded; the other requests are ignored or get a fixed
// answer.
class StubPager : public ui::View, public ApplicationPagerInterface {
public:
    static std::shared_ptr<StubPager> create(const graphics::Rect& frame) { return make<StubPager>(frame); }

    bool editing = true;
    // Listing a badge here does not add it to a view. The test must also give it a superview,
    // which the hit test below needs to convert the point.
    std::vector<std::shared_ptr<ui::View>> mounted;  // badges it placed outside its bounds
    std::vector<std::string> calls;
    std::unordered_set<foundation::FileUrl> shown;  // the applications on the page it shows

    bool isTrackingGesture() const override { return false; }
    bool isEditing() const override { return editing; }
    bool hasBlockResizeCandidate() const override { return false; }
    bool hasBlockResizeState() const override { return false; }
    void setPagePagingSuppressed(bool) override {}
    void refreshDynamicArtwork(DashboardStore&) override {}
    // One shared application is enough. An empty set on either side gives false.
    bool showsAnyOf(const std::unordered_set<foundation::FileUrl>& applications) const override {
        for (const auto& url : applications)
            if (shown.contains(url)) return true;
        return false;
    }
    void endPresentation() override { calls.push_back("endPresentation"); }
    // Compares by identity, and accepts views inside a badge too, because a hit may land on a part
    // of it.
    bool ownsMountedRemovalControl(const ui::View& view) const override {
        for (const auto& badge : mounted)
            if (&view == badge.get() || view.isDescendantOf(*badge)) return true;
        return false;
    }
    void updateOverflowRemovalHover(graphics::Point) override { calls.push_back("hover"); }
    void updateEditingHover(std::optional<graphics::Point> location, bool animated, bool force) override {
        // Records just the forced, unanimated call without a location, which is how hover is
        // cleared. Other combinations leave no trace, so a test that expects clearHover fails if
        // the shell passes different arguments.
        if (!location && !animated && force) calls.push_back("clearHover");
    }
    void cancelOperation() override {}
    bool hasActiveItemDrag() const override { return false; }
    bool usesWindowLevelDragOverlay() const override { return false; }
    bool hasNativeApplicationLandingScene() const override { return false; }
    std::optional<DragTarget> blockDragTarget() const override { return std::nullopt; }
    bool externalApplicationUsesLiveArtwork() const override { return false; }
    std::optional<DragTarget> externalApplicationDragTarget() const override { return std::nullopt; }
    void useLocalDragOverlay() override {}

    // In edit mode its mounted badges answer first, even outside its bounds, as the real
    // pager's hit test does.
    std::shared_ptr<ui::View> hitTest(graphics::Point point) override {
        if (editing)
            for (auto& badge : mounted) {
            auto parent = badge->superview();
            // The point arrives in the coordinates of this pager's superview, while a badge
            // expects those of its own superview. The two may differ, so it is converted for each
            // badge.
            const auto local = parent->convertPointFrom(point, superview().get());
                if (auto hit = badge->hitTest(local)) return hit;
            }
        // Reached when no badge answers or editing is off; the usual search through the pager and
        // its subviews then applies.
        return View::hitTest(point);
    }

protected:
    using View::View;
    friend class ui::View;
};

// A cell whose drag state is set by hand. The recorded calls do not change the flags: after
// completeDrag, isDragging still returns true until the test resets it.
class StubSlot : public ui::View, public BlockApplicationSlotInterface {
public:
    static std::shared_ptr<StubSlot> create() { return make<StubSlot>(graphics::Rect{0, 0, 10, 10}); }
    bool dragging = false;
    bool scene = false;
    bool cancellable = false;
    std::vector<std::string> calls;

    bool isDragging() const override { return dragging; }
    void completeDrag() override { calls.push_back("completeDrag"); }
    bool hasDragScene() const override { return scene; }
    void restoreDragScene() override { calls.push_back("restore"); }
    void forgetDragScene() override { calls.push_back("forget"); }
    void clearMouseDownPoint() override { calls.push_back("clearMouseDown"); }
    bool runsCancellableDrag() const override { return cancellable; }
    // Recorded whether or not a cancellable drag is set, so a test can notice a cancel sent to a
    // cell that has none.
    void cancelOperation() override { calls.push_back("cancel"); }
    bool systemDrag = false;
    bool runsSystemDrag() const override { return systemDrag; }

protected:
    using View::View;
    friend class ui::View;
};

}  // namespace vintrel::testing
