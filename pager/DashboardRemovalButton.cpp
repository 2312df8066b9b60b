/*
 * Draws a corner badge and turns presses, hover and drags into layer changes and owner callbacks.
 * viewDidCreate builds the cross, a clipping view, two action rows and a divider; layout places
 * them from the current bounds and collapsedCornerFrame. A press reaches removeItem, which either
 * reports onRemove or grows the badge through setActionsExpanded; the rows then report back
 * through weak references. Expansion and drag fading both write the final values into the layers
 * first and lay an animation from the visible state over them, so an interrupted transition
 * carries on from where it looks. Two counters tell transitions apart, and areActionsExpanded_
 * decides which part answers hover and clicks.
 */
#include "pager/DashboardRemovalButton.h"
#include "pager/PagerFrameRate.h"

#include <algorithm>
#include <cmath>

#include "platform/foundation/MainQueue.h"
#include "platform/graphics/BitmapContext.h"
#include "platform/graphics/Painter.h"
#include "platform/graphics/Symbols.h"
#include "platform/graphics/TextLine.h"
#include "platform/layers/AnimationGroup.h"
#include "platform/layers/BasicAnimation.h"
#include "platform/layers/KeyframeAnimation.h"
#include "platform/layers/Transaction.h"
#include "platform/ui/Application.h"
#include "platform/ui/Screen.h"
#include "platform/ui/Window.h"
#include "ui-kit/l10n/L10n.h"

namespace vintrel {

using graphics::Rect;

namespace {

// Both animations can sit on the badge's own layer at once, so they have separate keys: removing
// the expansion leaves a running fade alone, and the other way round.
constexpr const char* kActionExpansionKey = "actionExpansion";
constexpr const char* kDragVisibilityKey = "dragVisibility";
// Scale of a badge hidden by setDragVisible: one 24 points wide shrinks to 17.28.
constexpr double kHiddenScale = 0.72;

graphics::Font actionFont() { return graphics::Font::system(11, graphics::FontWeight::medium()); }

// Shared by the expansion and the drag fade, so both move alike: quick at first, then slowing into
// the end value.
layers::TimingFunction badgeCurve() { return {0.2, 0.75, 0.2, 1.0}; }

// The symbol at 11 points, medium, centred on a 16-point square; none for an unknown name.
std::optional<graphics::Image> actionIcon(std::string_view symbol) {
    // An unknown symbol ends as nullopt; makeAction then sets no button image and configureContent
    // gives the icon view an empty one, so the title keeps its place.
    if (!graphics::Symbols::exists(symbol)) return std::nullopt;
    const graphics::Size size = graphics::Symbols::size(symbol, 11);
    auto context = graphics::BitmapContext::forSize({16, 16}, 2);
    if (!context->isValid()) return std::nullopt;
    // Centring halves the space left over: a symbol 12 points wide starts at x = (16 - 12) / 2 =
    // 2.
    graphics::Symbols::draw(context->painter(), symbol,
                            {(16 - size.width) / 2, (16 - size.height) / 2, size.width, size.height},
                            graphics::Color::black(), graphics::FontWeight::medium());
    return context->makeImage();
}

// Entering and leaving the bounds, whatever window is key.
void replaceHoverTrackingArea(ui::View& view, std::shared_ptr<ui::TrackingArea>& area) {
    // The old area has to go before its pointer is overwritten, or it would stay registered with
    // nothing left here to remove it by. The caller's pointer is updated in place for the next
    // call.
    if (area) view.removeTrackingArea(area);
    area = ui::TrackingArea::create(
        view.bounds(), ui::TrackingArea::mouseEnteredAndExited | ui::TrackingArea::activeAlways | ui::TrackingArea::inVisibleRect,
        view.shared_from_this());
    view.addTrackingArea(area);
}

}  // namespace

// ---- Action

// The badges belong to the pager's tiles, which the keyboard reaches through the pager itself:
// they are no stops of the key view loop.
DashboardRemovalActionButton::DashboardRemovalActionButton(const Rect& frame) : Button(frame) {
    setRefusesFirstResponder(true);
}

void DashboardRemovalActionButton::viewDidCreate() {
    Button::viewDidCreate();
    // The subviews draw icon and title; the button itself draws nothing.
    setDrawHook([](graphics::Painter&, const ui::Button&) {});
    actionIconView_ = ui::ImageView::create();
    actionTitleView_ = ui::Label::create();
}

// Copies font() into the label, so the button's font must be set before this call. It may be
// called again: the superview checks keep the two subviews from being added twice. Neither is an
// accessibility element, which leaves the button itself to speak for them.
void DashboardRemovalActionButton::configureContent(const std::string& title, const std::optional<graphics::Image>& icon) {
    actionIconView_->setImage(icon.value_or(graphics::Image()));
    actionIconView_->setContentTintColor(graphics::Color::white());
    actionIconView_->setAccessibilityElement(false);
    actionTitleView_->setStringValue(title);
    actionTitleView_->setFont(font());
    actionTitleView_->setTextColor(ui::DynamicColor(graphics::Color::white()));
    actionTitleView_->setSelectable(false);
    actionTitleView_->setAccessibilityElement(false);
    if (actionIconView_->superview().get() != this) addSubview(actionIconView_);
    if (actionTitleView_->superview().get() != this) addSubview(actionTitleView_);
    setNeedsLayout();
}

// Measures the button's own title and font, not the label, so the width is known before any
// layout. setTitle and setFont must have run, as makeAction sees to.
double DashboardRemovalActionButton::titleTextWidth() const { return graphics::TextLine(title(), font()).width(); }

void DashboardRemovalActionButton::layout() {
    Button::layout();
    const double H = bounds().height();
    const graphics::Size fitting = actionTitleView_->fittingSize();
    // Rounded up so that a fraction of a point does not cut the last letter.
    const double tw = std::ceil(fitting.width), th = std::ceil(fitting.height);
    actionIconView_->setFrame({16, (H - 16) / 2, 16, 16});
    // The title starts at 36: 16 of margin, 16 of icon and 4 of gap. A title 30 points wide gets a
    // 34-point frame ending at 70.
    actionTitleView_->setFrame({36, (H - th) / 2, tw + 4, th});
}

// The point is in the superview's coordinates, hence the test against frame(). Answering with the
// button itself keeps the icon and label from taking the click. A disabled action gives null,
// which is how the transparent rows of a collapsed badge stay out of the way.
std::shared_ptr<ui::View> DashboardRemovalActionButton::hitTest(graphics::Point point) {
    if (isEnabled() && !isHidden() && frame().standardized().contains(point)) return sharedAs<ui::View>();
    return nullptr;
}

void DashboardRemovalActionButton::updateTrackingAreas() {
    replaceHoverTrackingArea(*this, hoverTrackingArea_);
    Button::updateTrackingAreas();
}

void DashboardRemovalActionButton::mouseEntered(const ui::Event&) { setHoverHighlighted(true); }
void DashboardRemovalActionButton::mouseExited(const ui::Event&) { setHoverHighlighted(false); }

void DashboardRemovalActionButton::setHoverHighlighted(bool highlighted) {
    // A request to highlight a disabled action ends as not highlighted, so callers must enable the
    // action first; clearing works in either state.
    isHoverHighlighted_ = highlighted && isEnabled();
    {
        layers::ScopedTransaction transaction(true);
        layer()->setBackgroundColor(isHoverHighlighted_ ? graphics::Color::white(0.4, 0.98) : graphics::Color::clear());
    }
    // Comes after the flag is stored, because the badge's handler reads isHoverHighlighted() to
    // choose the divider's opacity.
    if (onHoverChanged) onHoverChanged();
}

// ---- Badge

graphics::Color DashboardRemovalButton::normalColor() { return graphics::Color::white(0.22, 0.96); }
// The same values as a hovered action's background in setHoverHighlighted; change both together to
// keep them matching.
graphics::Color DashboardRemovalButton::highlightedColor() { return graphics::Color::white(0.4, 0.98); }

// The creation frame counts as the collapsed one until an owner assigns another.
DashboardRemovalButton::DashboardRemovalButton(const Rect& frame) : Button(frame), collapsedCornerFrame(frame) {
    setRefusesFirstResponder(true);
}

DashboardRemovalButton::~DashboardRemovalButton() = default;

// The parts are built here and not in the constructor because the handlers take weak references to
// the badge, which need a shared owner to exist already.
void DashboardRemovalButton::viewDidCreate() {
    Button::viewDidCreate();
    // The look lives in the layers below; the button draws nothing itself.
    setDrawHook([](graphics::Painter&, const ui::Button&) {});
    setBordered(false);
    setContentTintColor(graphics::Color::white());
    const auto& badge = layer();
    badge->setBackgroundColor(normalColor());
    badge->setBorderColor(graphics::Color::white(1, 0.45));
    badge->setBorderWidth(0.75);
    badge->setShadowColor(graphics::Color::black());
    badge->setShadowOpacity(0.4);
    badge->setShadowRadius(3);
    badge->setShadowOffset({0, -1});
    // The badge owns this handler, so a strong reference to itself would keep it alive for good.
    std::weak_ptr<DashboardRemovalButton> weak = sharedAs<DashboardRemovalButton>();
    setAction([weak](ui::Control&) {
        if (auto self = weak.lock()) self->removeItem();
    });

    crossLayer_ = layers::ShapeLayer::create();
    crossLayer_->setStrokeColor(graphics::Color::white());
    crossLayer_->setFillColor(std::nullopt);
    graphics::StrokeStyle stroke;
    stroke.width = 2;
    stroke.cap = graphics::LineCap::round;
    crossLayer_->setStrokeStyle(stroke);
    const auto screen = ui::Screen::main();
    crossLayer_->setContentsScale(screen ? screen->backingScaleFactor : 2);

    // Clipping is done by an inner view and not by the badge's own layer, whose shadow lies
    // outside the bounds and would be cut off with the rest. makeAction adds its buttons to this
    // view, so it has to exist first.
    actionClipView_ = ui::View::create(bounds());
    actionClipView_->layer()->setMasksToBounds(true);
    actionClipView_->setClipsToBounds(true);
    addSubview(actionClipView_);
    actionClipView_->layer()->addSublayer(crossLayer_);

    deleteActionButton_ = makeAction(L10n::tr("Delete"), "trash", &DashboardRemovalButton::deleteApplication);
    hideActionButton_ = makeAction(L10n::tr("Hide"), "eye.slash", &DashboardRemovalButton::hideApplication);

    actionDivider_ = layers::Layer::create();
    actionDivider_->setBackgroundColor(graphics::Color::white(1, 0.3));
    actionDivider_->setName("applicationActionDivider");
    // Starts transparent to match the collapsed state; updateActionDividerVisibility shows it
    // later.
    actionDivider_->setOpacity(0);
    actionClipView_->layer()->addSublayer(actionDivider_);
    updateActionAccessibility();
}

// Builds an action in the collapsed state: disabled, transparent and hidden from accessibility.
// setActionsExpanded later switches these three together. The member function passed in is called
// on the badge if it still exists when the press comes.
std::shared_ptr<DashboardRemovalActionButton> DashboardRemovalButton::makeAction(const std::string& title,
                                                                                 std::string_view symbol,
                                                                                 void (DashboardRemovalButton::*action)()) {
    auto button = DashboardRemovalActionButton::create();
    button->setBordered(false);
    button->setEnabled(false);
    button->setFont(actionFont());
    // The button draws nothing, but its title is still needed: titleTextWidth measures it. The
    // visible text is the label filled by configureContent, which must follow setFont.
    button->setTitle(title);
    const auto icon = actionIcon(symbol);
    if (icon) button->setImage(*icon);
    button->setImagePosition(ui::Button::ImagePosition::imageLeading);
    button->setContentTintColor(graphics::Color::white());
    button->configureContent(title, icon);
    button->layer()->setOpacity(0);
    button->setAccessibilityHidden(true);
    std::weak_ptr<DashboardRemovalButton> weak = sharedAs<DashboardRemovalButton>();
    button->setAction([weak, action](ui::Control&) {
        if (auto self = weak.lock()) ((*self).*action)();
    });
    // Hovering one row affects the divider between both, so the action reports to the badge
    // instead of handling it alone.
    button->onHoverChanged = [weak] {
        if (auto self = weak.lock()) self->updateActionDividerVisibility();
    };
    actionClipView_->addSubview(button);
    return button;
}

// Reads areActionsExpanded_, so it has to run after that flag has changed.
void DashboardRemovalButton::updateActionAccessibility() {
    for (const auto& action : {deleteActionButton_, hideActionButton_})
        if (action) action->setAccessibilityHidden(!areActionsExpanded_);
    // Collapsed, the badge is one button; expanded, a group the reader walks into.
    setAccessibilityElement(!areActionsExpanded_);
    setAccessibilityRole(areActionsExpanded_ ? "group" : "button");
}

void DashboardRemovalButton::layout() {
    Button::layout();
    layers::ScopedTransaction transaction(true);
    const double W = bounds().width(), H = bounds().height();
    const double cw = collapsedCornerFrame.width(), ch = collapsedCornerFrame.height();
    // Half the shortest side, but at most 14. A 24 by 24 badge gets 12 and is a circle; a 99 by 72
    // panel gets 14 and is a rounded rectangle.
    const double r = std::min({W, H, 28.0}) * 0.5;
    layer()->setCornerRadius(r);
    actionClipView_->setFrame(bounds());
    actionClipView_->layer()->setCornerRadius(r);
    // The y axis points up here, so H - ch puts the cross in the upper left corner: with a
    // 24-point badge grown to 72 it lies at y = 48, over the place it had when collapsed.
    crossLayer_->setFrame({0, H - ch, cw, ch});
    // The arms reach a sixth of the shorter side from the centre: for 24 points that is 4, so the
    // strokes run from 8 to 16.
    const double a = std::min(cw, ch) / 6;
    graphics::Path cross;
    cross.moveTo({cw / 2 - a, ch / 2 - a});
    cross.lineTo({cw / 2 + a, ch / 2 + a});
    cross.moveTo({cw / 2 - a, ch / 2 + a});
    cross.lineTo({cw / 2 + a, ch / 2 - a});
    crossLayer_->setPath(cross);
    // Two equal rows with a one-point line between them. At H = 72, h is 35.5: Hide covers 0 to
    // 35.5, the divider 35.5 to 36.5 and Delete 36.5 to 72.
    const double h = (H - 1) / 2;
    deleteActionButton_->setFrame({0, h + 1, W, h});
    hideActionButton_->setFrame({0, 0, W, h});
    // A collapsed badge is narrower than the two 16-point margins; at 24 points the width would be
    // -8 without the lower limit of 0.
    actionDivider_->setFrame({16, h, std::max(W - 32, 0.0), 1});
}

// The 68 points added to the wider title hold the margins, icon and gap: a title of 30.4 gives
// 98.4, rounded up to 99. Both titles are measured, so the two rows share one width in any
// language.
Rect DashboardRemovalButton::expandedActionFrame() const {
    const double width =
        std::ceil(std::max(deleteActionButton_->titleTextWidth(), hideActionButton_->titleTextWidth()) + 68);
    const double height = std::max(collapsedCornerFrame.height(), 72.0);
    const auto parent = superview();
    // Keeps the upper edge where it was, so the panel grows downwards. In a flipped parent that
    // edge is minY; otherwise, with maxY at 200 and a height of 72, y becomes 128.
    const double y = parent && parent->isFlipped() ? collapsedCornerFrame.minY() : collapsedCornerFrame.maxY() - height;
    Rect rect{collapsedCornerFrame.minX(), y, width, height};
    const auto w = window();
    const auto content = w ? w->contentView() : nullptr;
    // Without a superview or a window there is nothing to keep the frame inside, so it is returned
    // unshifted.
    if (!parent || !content) return rect;
    Rect inContent = parent->convertRectTo(rect, content.get());
    const Rect b = content->bounds().insetBy(4, 4);
    // Shifts the frame into the inset content, one axis at a time. In content 400 wide the range
    // is 4 to 396, so a 99-point panel starting at 350 moves to 297. An axis on which it does not
    // fit is left alone, since no shift would help.
    if (inContent.width() <= b.width())
        inContent.origin.x = std::min(std::max(inContent.minX(), b.minX()), b.maxX() - inContent.width());
    if (inContent.height() <= b.height())
        inContent.origin.y = std::min(std::max(inContent.minY(), b.minY()), b.maxY() - inContent.height());
    return parent->convertRectFrom(inContent, content.get());
}

void DashboardRemovalButton::setActionsExpanded(bool expanded, bool animated) {
    // The order matters: the opacity step below skips the first two entries, the badge and its
    // clip view, which stay opaque and just change size.
    std::vector<std::shared_ptr<layers::Layer>> animatedLayers{layer(), actionClipView_->layer(), crossLayer_,
                                                               deleteActionButton_->layer(), hideActionButton_->layer(),
                                                               actionDivider_};
    // Already in the wanted state: no generation change and no callback. A call without animation
    // still ends a transition that is running, so the final state shows at once.
    if (expanded == areActionsExpanded_) {
        if (!animated)
            for (const auto& l : animatedLayers) l->removeAnimation(kActionExpansionKey);
        return;
    }
    ++actionTransitionGeneration_;
    // Finishes any outstanding layout before the start values are read, so they belong to the
    // current state.
    layoutSubtreeIfNeeded();
    const bool fromModel = actionAnimationNeedsModelStart_;
    actionAnimationNeedsModelStart_ = false;
    struct Start {
        Rect bounds;
        graphics::Point position;
        double opacity;
    };
    std::vector<Start> starts;
    for (const auto& l : animatedLayers) {
        // Read before any frame changes. The presentation values let a reversal start from the
        // visible halfway state; after a move to another superview they would belong to the old
        // coordinates, so the model is used that once.
        const layers::LayerProperties shown = fromModel ? l->model() : l->presentationProperties();
        starts.push_back({shown.bounds, shown.position, shown.opacity});
    }
    {
        layers::ScopedTransaction transaction(true);
        Rect newFrame;
        if (expanded) {
            // Saved first, because the next lines clear the highlight.
            const bool wasHighlighted = isPointerHighlighted_;
            areActionsExpanded_ = true;
            setPointerHighlighted(false);
            newFrame = expandedActionFrame();
            crossLayer_->setOpacity(0);
            setFrame(newFrame);
            setNeedsLayout();
            // Forces the layout now: the animations below read the rows' final bounds and
            // positions from their layers.
            layoutSubtreeIfNeeded();
            for (const auto& action : {deleteActionButton_, hideActionButton_}) {
                action->layer()->setOpacity(1);
                action->setEnabled(true);
            }
            // Delete takes the upper row, where the collapsed badge stood, so a pointer resting
            // there passes its highlight on. This must follow setEnabled(true), since a disabled
            // action refuses it.
            if (wasHighlighted) deleteActionButton_->setHoverHighlighted(true);
        } else {
            areActionsExpanded_ = false;
            newFrame = collapsedCornerFrame;
            crossLayer_->setOpacity(1);
            setFrame(newFrame);
            setNeedsLayout();
            layoutSubtreeIfNeeded();
            for (const auto& action : {deleteActionButton_, hideActionButton_}) {
                action->layer()->setOpacity(0);
                action->setEnabled(false);
                action->setHoverHighlighted(false);
            }
        }
        updateActionDividerVisibility();
        updateActionAccessibility();

        const bool moves = animated && !ui::Application::shared().reduceMotion();
        const bool actionHovered = deleteActionButton_->isHoverHighlighted() || hideActionButton_->isHoverHighlighted();
        for (std::size_t i = 0; i < animatedLayers.size(); ++i) {
            const auto& l = animatedLayers[i];
            l->removeAnimation(kActionExpansionKey);
            // With reduced motion or no animation the values already set simply show. The divider
            // is also skipped while a row is highlighted, or its opacity animation would bring
            // back a line that has just been hidden.
            if (!moves || (l == actionDivider_ && actionHovered)) continue;
            std::vector<std::shared_ptr<layers::Animation>> parts;
            auto bounds = layers::BasicAnimation::create("bounds");
            bounds->setFromValue(layers::AnimationValue(starts[i].bounds));
            bounds->setToValue(layers::AnimationValue(l->bounds()));
            parts.push_back(bounds);
            auto position = layers::BasicAnimation::create("position");
            position->setFromValue(layers::AnimationValue(starts[i].position));
            position->setToValue(layers::AnimationValue(l->position()));
            parts.push_back(position);
            // The cross, both rows and the divider fade as well as move.
            if (i >= 2) {
                auto opacity = layers::BasicAnimation::create("opacity");
                opacity->setFromValue(layers::AnimationValue(starts[i].opacity));
                opacity->setToValue(layers::AnimationValue(l->opacity()));
                parts.push_back(opacity);
            }
            auto group = layers::AnimationGroup::create();
            group->setAnimations(std::move(parts));
            group->setDuration(kTransitionDuration);
            group->setTimingFunction(badgeCurve());
            group->setPreferredFrameRateRange(pagerFrameRate());
            l->addAnimation(group, kActionExpansionKey);
        }
    }
    // Runs when the state is final but the animation has just begun, not when it ends; the flag
    // tells the owner whether to expect motion.
    if (!expanded && onDidCollapse) onDidCollapse(animated);
}

void DashboardRemovalButton::updateActionDividerVisibility() {
    layers::ScopedTransaction transaction(true);
    if (deleteActionButton_->isHoverHighlighted() || hideActionButton_->isHoverHighlighted()) {
        // A running opacity animation would cover the model value, so it is removed for the line
        // to vanish at once.
        actionDivider_->removeAnimation(kActionExpansionKey);
        actionDivider_->setOpacity(0);
    } else {
        actionDivider_->setOpacity(areActionsExpanded_ ? 1 : 0);
    }
}

void DashboardRemovalButton::setPointerHighlighted(bool highlighted) {
    // Turning the highlight off gets through in any state, while turning it on needs a collapsed,
    // enabled and visible badge. setActionsExpanded relies on this when it clears the highlight
    // after setting areActionsExpanded_.
    const bool value = highlighted && isEnabled() && !isHidden() && !areActionsExpanded_;
    if (value == isPointerHighlighted_) return;
    applyPointerHighlight(value);
}

void DashboardRemovalButton::applyPointerHighlight(bool highlighted) {
    isPointerHighlighted_ = highlighted;
    layers::ScopedTransaction transaction(true);
    layer()->setBackgroundColor(highlighted ? highlightedColor() : normalColor());
    layer()->setBorderColor(graphics::Color::white(1, highlighted ? 0.85 : 0.45));
}

void DashboardRemovalButton::setDragVisible(bool visible, bool animated, bool keepsLayerMountedWhenHidden) {
    if (!visible) {
        // Collapses before anything else, so a badge that returns later does not come back as an
        // open panel.
        setPointerHighlighted(false);
        setActionsExpanded(false, animated);
    }
    const double targetOpacity = visible ? 1 : 0;
    const double targetScale = visible ? 1 : kHiddenScale;
    // Before the first call the target is empty and equals neither value, so that call goes on.
    // With the target unchanged, an animated call leaves the running fade alone; one without
    // animation ends it and raises the generation, which cancels a hide still waiting.
    if (dragVisibilityTarget_ == visible) {
        if (animated) return;
        ++dragVisibilityGeneration_;
        layers::ScopedTransaction transaction(true);
        layer()->removeAnimation(kDragVisibilityKey);
        layer()->setOpacity(targetOpacity);
        setEnabled(visible);
        setHidden(!(visible || keepsLayerMountedWhenHidden));
        return;
    }
    if (!layer()) {
        dragVisibilityTarget_ = visible;
        setHidden(!visible);
        setEnabled(visible);
        return;
    }
    const std::optional<bool> previous = dragVisibilityTarget_;
    dragVisibilityTarget_ = visible;
    const std::int64_t generation = ++dragVisibilityGeneration_;
    // The first call sets the state without a fade, since there is no earlier state to come from.
    const bool animates = animated && previous.has_value();
    // Taken before the old animation is removed: a fade-out turned back at opacity 0.4 rises from
    // 0.4 instead of jumping.
    const layers::LayerProperties shown = layer()->presentationProperties();
    const double fromOpacity = shown.opacity;
    const double fromScale = shown.transform.xScale();

    layers::ScopedTransaction transaction(true);
    layer()->removeAnimation(kDragVisibilityKey);
    // Unhidden even on the way out, or the fade could not be seen.
    setHidden(false);
    setEnabled(visible);
    layer()->setOpacity(targetOpacity);
    // Scales about the anchor point, the badge's centre.
    layer()->setTransform(graphics::Transform3D::scale(targetScale, targetScale, 1));
    if (animates) {
        auto opacity = layers::KeyframeAnimation::create("opacity");
        opacity->setValues({fromOpacity, targetOpacity});
        auto scale = layers::KeyframeAnimation::create("transform.scale");
        // Keeps the starting scale from being zero or nearly so: 0.004 becomes 0.01.
        scale->setValues({fromScale <= 0.01 ? 0.01 : fromScale, targetScale});
        auto group = layers::AnimationGroup::create();
        group->setAnimations({opacity, scale});
        group->setDuration(kTransitionDuration);
        group->setTimingFunction(badgeCurve());
        group->setPreferredFrameRateRange(pagerFrameRate());
        layer()->addAnimation(group, kDragVisibilityKey);
    }
    if (!visible && !keepsLayerMountedWhenHidden) {
        if (animates) {
            std::weak_ptr<DashboardRemovalButton> weak = sharedAs<DashboardRemovalButton>();
            // Hides the view once the fade has had its time. The badge may have been shown again
            // or released meanwhile, so the generation, target and opacity must all still fit this
            // call.
            foundation::MainQueue::postAfter(kTransitionDuration, [weak, generation] {
                auto self = weak.lock();
                if (!self || self->dragVisibilityGeneration_ != generation || self->dragVisibilityTarget_ != false ||
                    self->layer()->opacity() != 0)
                    return;
                layers::ScopedTransaction hide(true);
                self->setHidden(true);
            });
        } else {
            setHidden(true);
        }
    }
}

// Positions recorded under the old superview mean nothing in the new one. The flag lasts until the
// next real change in setActionsExpanded, which clears it; the expanded state itself is untouched.
void DashboardRemovalButton::didChangeCoordinateSpace() {
    actionAnimationNeedsModelStart_ = true;
    for (const auto& l : {layer(), actionClipView_->layer(), std::shared_ptr<layers::Layer>(crossLayer_),
                          deleteActionButton_->layer(), hideActionButton_->layer(), actionDivider_})
        l->removeAnimation(kActionExpansionKey);
}

void DashboardRemovalButton::removeItem() {
    if (showsApplicationActions) {
        // A press on an already expanded badge does not announce itself again, and
        // setActionsExpanded then returns without a change.
        if (!areActionsExpanded_ && onWillExpand) onWillExpand();
        setActionsExpanded(true, true);
        return;
    }
    if (onRemove) onRemove();
}

void DashboardRemovalButton::deleteApplication() {
    // Collapsing clears areActionsExpanded_ at once, so a second press during the animation stops
    // here and onDelete is not called twice for one expansion.
    if (!isEnabled() || isHidden() || !areActionsExpanded_) return;
    setActionsExpanded(false, true);
    if (onDelete) onDelete();
}

void DashboardRemovalButton::hideApplication() {
    if (!isEnabled() || isHidden() || !areActionsExpanded_) return;
    // Unlike deleteApplication this does not collapse first: onRemove runs while the badge is
    // still expanded.
    if (onRemove) onRemove();
}

std::shared_ptr<ui::View> DashboardRemovalButton::hitTest(graphics::Point point) {
    if (!isEnabled() || isHidden() || !frame().standardized().contains(point)) return nullptr;
    if (areActionsExpanded_) {
        if (auto hit = View::hitTest(point)) {
            // Climbs from the hit view to the action that contains it. A press on the divider or
            // the clip view finds none and falls to the badge itself.
            for (auto v = hit; v && v.get() != this; v = v->superview())
                if (std::dynamic_pointer_cast<DashboardRemovalActionButton>(v)) return v;
        }
    }
    return sharedAs<ui::View>();
}

void DashboardRemovalButton::resetCursorRects() { addCursorRect(bounds(), ui::Cursor::arrow()); }

void DashboardRemovalButton::updateTrackingAreas() {
    replaceHoverTrackingArea(*this, hoverTrackingArea_);
    Button::updateTrackingAreas();
}

void DashboardRemovalButton::mouseEntered(const ui::Event&) { setPointerHighlighted(true); }

void DashboardRemovalButton::mouseExited(const ui::Event& event) {
    setPointerHighlighted(false);
    // The badge stays open when the pointer leaves; the owner decides from the event whether to
    // collapse it.
    if (areActionsExpanded_ && onExpandedPointerExit) onExpandedPointerExit(event);
}

}  // namespace vintrel
