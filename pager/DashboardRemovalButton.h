#pragma once
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/graphics/Image.h"
#include "platform/layers/ShapeLayer.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "shell/DashboardRemovalControl.h"
#include "store/DashboardRemovalTarget.h"

namespace vintrel {

// One action of an expanded application badge ("Delete" or "Hide"): an icon and a title in
// subviews over a button that draws nothing of its own. Main thread only.
class DashboardRemovalActionButton : public ui::Button, public DashboardRemovalControl {
public:
    static std::shared_ptr<DashboardRemovalActionButton> create(const graphics::Rect& frame = {}) {
        return make<DashboardRemovalActionButton>(frame);
    }

    const std::shared_ptr<ui::ImageView>& actionIconView() const { return actionIconView_; }
    const std::shared_ptr<ui::Label>& actionTitleView() const { return actionTitleView_; }
    bool isHoverHighlighted() const { return isHoverHighlighted_; }
    // Called after every hover change, also when nothing changed; the badge sets it.
    std::function<void()> onHoverChanged;

    // Highlighted only while enabled; the background shows it at once.
    void setHoverHighlighted(bool highlighted);
    // Puts the icon (none: no icon) and the title into the subviews.
    void configureContent(const std::string& title, const std::optional<graphics::Image>& icon);
    // The title's width in the action's font: what the expanded badge is measured by.
    double titleTextWidth() const;

    Kind removalControlKind() const override { return Kind::action; }
    void layout() override;
    std::shared_ptr<ui::View> hitTest(graphics::Point point) override;
    void updateTrackingAreas() override;
    void mouseEntered(const ui::Event& event) override;
    void mouseExited(const ui::Event& event) override;

protected:
    explicit DashboardRemovalActionButton(const graphics::Rect& frame);
    friend class ui::View;
    void viewDidCreate() override;

private:
    std::shared_ptr<ui::ImageView> actionIconView_;
    std::shared_ptr<ui::Label> actionTitleView_;
    std::shared_ptr<ui::TrackingArea> hoverTrackingArea_;
    bool isHoverHighlighted_ = false;
};

// The round corner badge of an item in edit mode. Plain, a click removes at once; with
// application actions it expands into a small panel with "Delete" above "Hide". It also fades
// and shrinks while its item is dragged. Its owner places, mounts and wires it; the badge
// decides nothing about what removing means. Main thread only.
class DashboardRemovalButton : public ui::Button, public DashboardRemovalControl {
public:
    static std::shared_ptr<DashboardRemovalButton> create(const graphics::Rect& frame) {
        return make<DashboardRemovalButton>(frame);
    }
    ~DashboardRemovalButton() override;

    // Called on a press without application actions, and by the Hide action.
    std::function<void()> onRemove;
    // Called by the Delete action, after the badge began to collapse.
    std::function<void()> onDelete;
    // Called just before a press expands the badge.
    std::function<void()> onWillExpand;
    // Called after every collapse with whether it animated.
    std::function<void(bool)> onDidCollapse;
    // Called when the pointer leaves an expanded badge.
    std::function<void(const ui::Event&)> onExpandedPointerExit;
    bool showsApplicationActions = false;
    std::optional<DashboardRemovalTarget> removalTarget;
    // The badge's frame in its superview when collapsed; owners that move it update it.
    graphics::Rect collapsedCornerFrame;

    bool areActionsExpanded() const { return areActionsExpanded_; }
    bool isPointerHighlighted() const { return isPointerHighlighted_; }
    std::int64_t dragVisibilityGeneration() const { return dragVisibilityGeneration_; }
    std::int64_t actionTransitionGeneration() const { return actionTransitionGeneration_; }
    const std::shared_ptr<DashboardRemovalActionButton>& deleteActionButton() const { return deleteActionButton_; }
    const std::shared_ptr<DashboardRemovalActionButton>& hideActionButton() const { return hideActionButton_; }
    const std::shared_ptr<layers::ShapeLayer>& crossLayer() const { return crossLayer_; }
    const std::shared_ptr<layers::Layer>& actionDivider() const { return actionDivider_; }

    static graphics::Color normalColor();
    static graphics::Color highlightedColor();
    static constexpr double kTransitionDuration = 0.22;

    // Expands into the two actions or collapses; every change raises the transition
    // generation and every collapse ends with onDidCollapse.
    void setActionsExpanded(bool expanded, bool animated);
    // The frame the expanded badge takes in its superview, kept inside the window's content
    // view (inset by 4 points) where it fits.
    graphics::Rect expandedActionFrame() const;
    // The hover look of a collapsed, enabled, visible badge.
    void setPointerHighlighted(bool highlighted);
    // Shows or hides the badge while its item is dragged, moved or landing; hiding also
    // collapses it. With `keepsLayerMountedWhenHidden` a hidden badge stays unhidden but
    // transparent, shrunk and disabled.
    void setDragVisible(bool visible, bool animated, bool keepsLayerMountedWhenHidden);
    // To be called right after a move to another superview: running expansion animations are
    // dropped and the next one starts from the model values.
    void didChangeCoordinateSpace();
    void updateActionDividerVisibility();

    // The three actions, as the controls send them.
    void removeItem();
    void deleteApplication();
    void hideApplication();

    Kind removalControlKind() const override { return Kind::badge; }
    void layout() override;
    std::shared_ptr<ui::View> hitTest(graphics::Point point) override;
    bool acceptsFirstMouse(const ui::Event&) override { return true; }
    void resetCursorRects() override;
    void updateTrackingAreas() override;
    void mouseEntered(const ui::Event& event) override;
    void mouseExited(const ui::Event& event) override;

protected:
    explicit DashboardRemovalButton(const graphics::Rect& frame);
    friend class ui::View;
    void viewDidCreate() override;

private:
    std::shared_ptr<DashboardRemovalActionButton> makeAction(const std::string& title, std::string_view symbol,
                                                             void (DashboardRemovalButton::*action)());
    void applyPointerHighlight(bool highlighted);
    void updateActionAccessibility();

    std::shared_ptr<DashboardRemovalActionButton> deleteActionButton_;
    std::shared_ptr<DashboardRemovalActionButton> hideActionButton_;
    std::shared_ptr<ui::View> actionClipView_;
    std::shared_ptr<layers::ShapeLayer> crossLayer_;
    std::shared_ptr<layers::Layer> actionDivider_;
    std::shared_ptr<ui::TrackingArea> hoverTrackingArea_;
    bool areActionsExpanded_ = false;
    bool isPointerHighlighted_ = false;
    std::optional<bool> dragVisibilityTarget_;
    std::int64_t dragVisibilityGeneration_ = 0;
    std::int64_t actionTransitionGeneration_ = 0;
    bool actionAnimationNeedsModelStart_ = false;
};

}  // namespace vintrel
