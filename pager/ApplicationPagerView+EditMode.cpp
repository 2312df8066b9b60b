// Edit mode on the pages: which badge and handles the pointer shows, the badges themselves
// (made hidden by page building, wired to the owner's callbacks), and the lifting of badges
// into the window's content view where the pager would clip them.
#include <algorithm>

#include "pager/ApplicationPagerView.h"
#include "pager/BlockResizeChrome.h"
#include "pager/DashboardRemovalButton.h"
#include "platform/layers/Transaction.h"
#include "platform/ui/GlassEffectView.h"
#include "platform/ui/Window.h"
#include "ui-kit/l10n/L10n.h"

namespace vintrel {

using graphics::Point;
using graphics::Rect;

namespace {

constexpr double kBadgeZPosition = 50000;
constexpr double kBadgeSize = 24;

bool contains(const std::vector<std::shared_ptr<DashboardRemovalButton>>& list, const DashboardRemovalButton* button) {
    return std::any_of(list.begin(), list.end(), [&](const auto& b) { return b.get() == button; });
}

}  // namespace

// ---- Badges of a hit record

std::vector<std::shared_ptr<DashboardRemovalButton>> ApplicationPagerView::removalControls(const std::shared_ptr<ui::View>& view) {
    if (!view) return {};
    if (auto badge = std::dynamic_pointer_cast<DashboardRemovalButton>(view)) return {badge};
    std::vector<std::shared_ptr<DashboardRemovalButton>> found;
    for (const auto& sub : view->subviews())
        for (auto& badge : removalControls(sub)) found.push_back(std::move(badge));
    return found;
}

std::vector<std::shared_ptr<DashboardRemovalButton>> ApplicationPagerView::removalControls(const HitRect& hit) const {
    std::vector<std::shared_ptr<DashboardRemovalButton>> badges;
    auto add = [&](const std::shared_ptr<DashboardRemovalButton>& badge) {
        if (badge && !contains(badges, badge.get())) badges.push_back(badge);
    };
    add(hit.removalButton);
    if (hit.glassView) {
        for (const auto& badge : removalControls(hit.glassView)) add(badge);
        for (const auto& mounted : mountedRemovalControls_)
            for (auto v = mounted.originalParent; v; v = v->superview())
                if (v == hit.glassView) {
                    add(mounted.button);
                    break;
                }
    }
    return badges;
}

bool ApplicationPagerView::isMounted(const DashboardRemovalButton& button) const {
    return std::any_of(mountedRemovalControls_.begin(), mountedRemovalControls_.end(),
                       [&](const MountedRemovalControl& m) { return m.button.get() == &button; });
}

// ---- Making badges

std::shared_ptr<DashboardRemovalButton> ApplicationPagerView::makeRemovalButton(
    const DashboardRemovalTarget& target, const std::optional<ApplicationID>& applicationID, const std::string& label,
    const Rect& frame, const std::shared_ptr<ui::View>& parent, std::shared_ptr<layers::Layer> removalLayer) {
    if (!onRemove_ || !parent) return nullptr;
    std::shared_ptr<ui::View> host = parent;
    Rect hostFrame = frame;
    if (auto glass = std::dynamic_pointer_cast<ui::GlassEffectView>(parent); glass && glass->contentView()) {
        host = glass->contentView();
        hostFrame = host->convertRectFrom(frame, glass.get());
    }
    auto badge = DashboardRemovalButton::create(hostFrame);
    badge->removalTarget = target;
    badge->showsApplicationActions = applicationID.has_value();
    badge->setAccessibilityLabel(label);
    badge->setToolTip(label);

    std::weak_ptr<ApplicationPagerView> weakPager = sharedAs<ApplicationPagerView>();
    std::weak_ptr<DashboardRemovalButton> weakBadge = badge;
    badge->onRemove = [weakPager, weakBadge, target, removalLayer] {
        auto pager = weakPager.lock();
        auto badge = weakBadge.lock();
        if (pager && badge) pager->pressRemovalButton(badge, target, removalLayer);
    };
    if (applicationID) {
        badge->onWillExpand = [weakPager, weakBadge] {
            auto pager = weakPager.lock();
            auto badge = weakBadge.lock();
            if (!pager || !badge) return;
            pager->expandedRemovalControl_ = badge;
            pager->mountRemovalControlIfNeeded(badge, true);
        };
        badge->onDidCollapse = [weakPager, weakBadge](bool) {
            auto pager = weakPager.lock();
            auto badge = weakBadge.lock();
            if (!pager || !badge || pager->expandedRemovalControl_.lock() != badge) return;
            pager->expandedRemovalControl_.reset();
            const auto parent = badge->superview();
            if (!parent) return;
            const Rect inPager = pager->convertRectFrom(badge->collapsedCornerFrame, parent.get());
            // A collapsed badge that still sticks out stays in the window.
            if (pager->bounds().contains(inPager))
                pager->restoreMountedRemovalControlAfterActionTransition(badge, false);
        };
        badge->onDelete = [weakPager, id = *applicationID] {
            auto pager = weakPager.lock();
            if (!pager || !pager->isEditing_ || pager->isEditingInteractionBusy()) return;
            if (pager->onContextAction_) pager->onContextAction_(DashboardContextAction::deleteApplication(id));
        };
    }
    host->addSubview(badge);
    badge->layer()->setZPosition(kBadgeZPosition);
    badge->setDragVisible(false, false, false);
    return badge;
}

bool ApplicationPagerView::isEditingInteractionBusy() const {
    return hasActiveItemDrag() || blockResize_->isActive() || isAnimatingPage_ ||
           isTrackingGesture_;
}

void ApplicationPagerView::pressRemovalButton(const std::shared_ptr<DashboardRemovalButton>& badge,
                                              const DashboardRemovalTarget& target,
                                              const std::shared_ptr<layers::Layer>& removalLayer) {
    if (!isEditing_ || isEditingInteractionBusy() || !onRemove_) return;
    if (target.kind() == DashboardRemovalTarget::Case::block) {
        // The owner confirms, then starts the block's removal itself.
        if (onContextAction_) onContextAction_(DashboardContextAction::deleteBlock(*target.blockID()));
        return;
    }
    std::vector<std::shared_ptr<layers::Layer>> removed;
    if (removalLayer) removed.push_back(removalLayer);
    if (badge->layer()) removed.push_back(badge->layer());
    animateRemoval(target, removed, badge, [propose = onRemove_, target] { return propose(target); });
}

void ApplicationPagerView::addTileEditDecorations(HitRect& hit, const ResolvedDashboardApplication& resolved,
                                                  const Rect& iconFrame, std::int64_t pageIndex) {
    const double offset = bounds().width() * static_cast<double>(pageIndex);
    // Over the icon's top-right corner, reaching 10 points above it.
    const Rect frame{iconFrame.maxX() - 14 + offset, iconFrame.maxY() + 10 - kBadgeSize, kBadgeSize, kBadgeSize};
    hit.removalButton = makeRemovalButton(DashboardRemovalTarget::applicationPlacement(hit.placement.id), resolved.id,
                                          L10n::tr("Actions for %@", {resolved.application.name}), frame,
                                          glassPagesView_, hit.layer);
}

std::shared_ptr<DashboardRemovalButton> ApplicationPagerView::makeBlockRemovalButton(
    const DashboardBlockSnapshot& block, const std::shared_ptr<ui::View>& view, const std::optional<Rect>& surfaceFrame) {
    if (!view) return nullptr;
    const Rect bounds = view->bounds();
    // A standard group's badge sits over its surface's corner, any other block's 48 points in
    // from the right, reaching 12 points above.
    Rect frame;
    if (block.record.isStandardGroup() && surfaceFrame)
        frame = {surfaceFrame->maxX() - 14, surfaceFrame->maxY() + 10 - kBadgeSize, kBadgeSize, kBadgeSize};
    else
        frame = {std::min(std::max(bounds.maxX() - 48, 0.0), bounds.width() - kBadgeSize), bounds.maxY() + 12 - kBadgeSize,
                 kBadgeSize, kBadgeSize};
    return makeRemovalButton(DashboardRemovalTarget::block(block.id()), std::nullopt,
                             L10n::tr("Remove block %@ from Vintrel", {block.displayTitle()}), frame, view, view->layer());
}

void ApplicationPagerView::addBlockEditDecorations(HitRect& hit, const DashboardBlockSnapshot& block,
                                                   const std::optional<Rect>& surfaceFrame) {
    const auto& view = hit.glassView;
    if (!view) return;
    const Rect bounds = view->bounds();
    if (hit.blockIsResizable) BlockResizeChrome::addResizeHandles(*view->layer(), bounds, graphics::Color::white());

    hit.removalButton = makeBlockRemovalButton(block, view, surfaceFrame);

    for (const auto& target : hit.blockApplicationTargets) {
        const auto removal = block.removalTarget(target.application);
        if (!removal) continue;
        const Rect icon = target.transitionRect.offsetBy(-hit.rect.minX(), -hit.rect.minY());
        const double s = std::min(std::max(0.3 * icon.height(), 16.0), 22.0);
        makeRemovalButton(*removal, target.application.resolved.id,
                          L10n::tr("Actions for %@", {target.application.resolved.application.name}),
                          {icon.maxX() - s / 2 - 2, icon.maxY() + s / 2 - 2 - s, s, s}, view, target.layer);
    }
}

void ApplicationPagerView::hideRemovalControls(const HitRect& hit) {
    for (const auto& badge : removalControls(hit)) {
        badge->setDragVisible(false, false, false);
        restoreMountedRemovalControl(badge);
    }
}

// ---- What lies under the pointer

std::optional<DashboardRemovalTarget> ApplicationPagerView::editingTarget(Point p) const {
    if (!isEditing_ || currentPage_ < 0 || currentPage_ >= static_cast<std::int64_t>(pageHitRects_.size())) return std::nullopt;
    const auto& page = pageHitRects_[static_cast<std::size_t>(currentPage_)];
    for (const auto& hit : page)
        for (const auto& badge : removalControls(hit))
            if (!badge->isHidden() && convertRectFrom(badge->bounds(), badge.get()).contains(p)) return badge->removalTarget;
    if (!bounds().contains(p)) return std::nullopt;
    const HitRect* record = hitAt(p);
    if (!record) return std::nullopt;
    if (record->action.kind() == Action::Case::openBlock) {
        if (record->blockApplicationsAreInteractive)
            for (const auto& target : record->blockApplicationTargets) {
                if (!applicationTargetContains(target, p)) continue;
                if (const auto* block = blockAt(currentPage_, record->placement.id))
                    if (auto removal = block->removalTarget(target.application)) return removal;
                break;
            }
        return DashboardRemovalTarget::block(*record->action.blockID());
    }
    return record->removalButton ? record->removalButton->removalTarget : std::nullopt;
}

std::optional<BlockID> ApplicationPagerView::editingBlock(Point p) const {
    if (!isEditing_ || currentPage_ < 0 || currentPage_ >= static_cast<std::int64_t>(pageHitRects_.size())) return std::nullopt;
    const bool inside = bounds().contains(p);
    for (const auto& hit : pageHitRects_[static_cast<std::size_t>(currentPage_)]) {
        if (hit.action.kind() != Action::Case::openBlock) continue;
        for (const auto& badge : removalControls(hit))
            if (!badge->isHidden() && convertRectFrom(badge->bounds(), badge.get()).contains(p)) return hit.action.blockID();
        if (inside && hit.rect.contains(p)) return hit.action.blockID();
    }
    return std::nullopt;
}

bool ApplicationPagerView::editingHoverIncludes(const std::optional<DashboardRemovalTarget>& target) const {
    if (hiddenBlockID_ || !target) return false;
    if (target == hoveredEditingTarget_) return true;
    if (target->kind() == DashboardRemovalTarget::Case::block) return target->blockID() == hoveredEditingBlockID_;
    return false;
}

// ---- The hover

void ApplicationPagerView::updateEditingHover(std::optional<Point> location, bool animated, bool force) {
    lastEditingHoverLocation_ = location;
    const bool cleared = hiddenBlockID_ || !location;
    const auto target = cleared ? std::nullopt : editingTarget(*location);
    const auto block = cleared ? std::nullopt : editingBlock(*location);

    if (force || target != hoveredEditingTarget_ || block != hoveredEditingBlockID_) {
        hoveredEditingTarget_ = target;
        hoveredEditingBlockID_ = block;
        const bool shows = !hiddenBlockID_ && isEditing_ && !hasActiveItemDrag();
        for (std::size_t pageIndex = 0; pageIndex < pageHitRects_.size(); ++pageIndex) {
            const bool current = static_cast<std::int64_t>(pageIndex) == currentPage_;
            for (const auto& hit : pageHitRects_[pageIndex]) {
                const bool glassShown = !hit.glassView || hit.glassView->alphaValue() > 0;
                for (const auto& badge : removalControls(hit)) {
                    if (shows && current && glassShown && editingHoverIncludes(badge->removalTarget)) {
                        if (!isMounted(*badge)) mountRemovalControlIfNeeded(badge, false);
                        badge->setDragVisible(true, animated, false);
                    } else {
                        badge->setDragVisible(false, animated, false);
                        if (isMounted(*badge)) restoreMountedRemovalControlAfterActionTransition(badge, true);
                    }
                }
                const auto blockID = hit.action.kind() == Action::Case::openBlock ? hit.action.blockID() : std::nullopt;
                const bool handles = blockID && shows && current &&
                                     (blockID == hoveredEditingBlockID_ || blockID == pinnedResizeBlockID_);
                setResizeHandlesVisible(handles, hit, animated);
            }
        }
    }

    // The pointer highlight of the badge under the pointer.
    if (currentPage_ < 0 || currentPage_ >= static_cast<std::int64_t>(pageHitRects_.size())) return;
    for (const auto& hit : pageHitRects_[static_cast<std::size_t>(currentPage_)])
        for (const auto& badge : removalControls(hit)) {
            const bool over = !cleared && convertRectFrom(badge->bounds(), badge.get()).contains(*location) &&
                              badge->isEnabled() && !badge->isHidden();
            const bool wanted = over && !badge->areActionsExpanded();
            if (badge->isPointerHighlighted() != wanted) badge->setPointerHighlighted(wanted);
        }
}

void ApplicationPagerView::updateTrackingAreas() {
    View::updateTrackingAreas();
    if (hoverTrackingArea_) removeTrackingArea(hoverTrackingArea_);
    hoverTrackingArea_ = ui::TrackingArea::create(
        {}, ui::TrackingArea::mouseEnteredAndExited | ui::TrackingArea::mouseMoved | ui::TrackingArea::activeInKeyWindow |
                ui::TrackingArea::inVisibleRect,
        sharedAs<ui::Responder>());
    addTrackingArea(hoverTrackingArea_);
}

void ApplicationPagerView::mouseEntered(const ui::Event& event) {
    updateEditingHover(convertPointFrom(event.locationInWindow(), nullptr), true, false);
}
void ApplicationPagerView::mouseMoved(const ui::Event& event) {
    updateEditingHover(convertPointFrom(event.locationInWindow(), nullptr), true, false);
}
void ApplicationPagerView::mouseExited(const ui::Event& event) {
    updateEditingHover(convertPointFrom(event.locationInWindow(), nullptr), true, false);
}

void ApplicationPagerView::updateOverflowRemovalHover(Point windowPoint) {
    if (!isEditing_ || currentPage_ < 0 || currentPage_ >= static_cast<std::int64_t>(pageHitRects_.size())) return;
    const Point p = convertPointFrom(windowPoint, nullptr);
    // Inside its bounds the pager's own tracking area drives the hover.
    if (!bounds().contains(p)) updateEditingHover(p, true, false);
    const auto expanded = expandedRemovalControl_.lock();
    if (!expanded || !expanded->areActionsExpanded()) return;
    for (const auto& action : {expanded->deleteActionButton(), expanded->hideActionButton()}) {
        const auto parent = action->superview();
        const Point local = parent ? parent->convertPointFrom(windowPoint, nullptr) : Point{};
        action->setHoverHighlighted(action->isEnabled() && action->frame().contains(local));
    }
}

// ---- Mounting

void ApplicationPagerView::mountRemovalControlIfNeeded(const std::shared_ptr<DashboardRemovalButton>& badge, bool forced) {
    const auto parent = badge->superview();
    const auto w = window();
    const auto content = w ? w->contentView() : nullptr;
    if (isMounted(*badge) || !parent || !content || parent == content) return;
    if (!forced && bounds().contains(convertRectFrom(badge->collapsedCornerFrame, parent.get()))) return;
    const Rect inContent = content->convertRectFrom(badge->collapsedCornerFrame, parent.get());
    layers::ScopedTransaction transaction(true);
    mountedRemovalControls_.push_back({badge, parent, foundation::Uuid::random()});
    content->addSubview(badge);
    badge->collapsedCornerFrame = inContent;
    badge->setFrame(badge->areActionsExpanded() ? badge->expandedActionFrame() : inContent);
    badge->setNeedsLayout();
    badge->layer()->setZPosition(kBadgeZPosition);
    badge->didChangeCoordinateSpace();
}

void ApplicationPagerView::restoreMountedRemovalControl(const std::shared_ptr<DashboardRemovalButton>& badge) {
    const auto entry = std::find_if(mountedRemovalControls_.begin(), mountedRemovalControls_.end(),
                                    [&](const MountedRemovalControl& m) { return m.button == badge; });
    if (entry == mountedRemovalControls_.end()) return;
    const auto originalParent = entry->originalParent;
    mountedRemovalControls_.erase(entry);
    const auto current = badge->superview();
    if (!current) return;
    const Rect back = originalParent->convertRectFrom(badge->collapsedCornerFrame, current.get());
    layers::ScopedTransaction transaction(true);
    originalParent->addSubview(badge);
    badge->collapsedCornerFrame = back;
    badge->setFrame(badge->areActionsExpanded() ? badge->expandedActionFrame() : back);
    badge->setNeedsLayout();
    badge->layer()->setZPosition(kBadgeZPosition);
    badge->didChangeCoordinateSpace();
}

void ApplicationPagerView::restoreMountedRemovalControlAfterActionTransition(
    const std::shared_ptr<DashboardRemovalButton>& badge, bool onlyIfHidden) {
    const auto entry = std::find_if(mountedRemovalControls_.begin(), mountedRemovalControls_.end(),
                                    [&](const MountedRemovalControl& m) { return m.button == badge; });
    if (entry == mountedRemovalControls_.end()) return;
    if (!badge->layer()->animation("actionExpansion")) {
        restoreMountedRemovalControl(badge);
        return;
    }
    const std::int64_t generation = badge->actionTransitionGeneration();
    const foundation::Uuid token = entry->token;
    std::weak_ptr<ApplicationPagerView> weakPager = sharedAs<ApplicationPagerView>();
    std::weak_ptr<DashboardRemovalButton> weakBadge = badge;
    foundation::MainQueue::postAfter(kMountedRestoreDelay, [weakPager, weakBadge, generation, token, onlyIfHidden] {
        auto pager = weakPager.lock();
        auto badge = weakBadge.lock();
        if (!pager || !badge || badge->areActionsExpanded() || badge->actionTransitionGeneration() != generation) return;
        const auto& mounted = pager->mountedRemovalControls_;
        const auto entry = std::find_if(mounted.begin(), mounted.end(),
                                        [&](const MountedRemovalControl& m) { return m.button == badge; });
        if (entry == mounted.end() || !(entry->token == token)) return;
        if (onlyIfHidden && badge->isEnabled()) return;
        pager->restoreMountedRemovalControl(badge);
    });
}

void ApplicationPagerView::restoreAllMountedRemovalControls() {
    const auto mounted = mountedRemovalControls_;
    for (const auto& entry : mounted) {
        entry.button->setActionsExpanded(false, false);
        restoreMountedRemovalControl(entry.button);
    }
}

Rect ApplicationPagerView::originalCornerFrame(const DashboardRemovalButton& badge) const {
    const auto entry = std::find_if(mountedRemovalControls_.begin(), mountedRemovalControls_.end(),
                                    [&](const MountedRemovalControl& m) { return m.button.get() == &badge; });
    const auto current = badge.superview();
    if (entry == mountedRemovalControls_.end() || !current) return badge.collapsedCornerFrame;
    return entry->originalParent->convertRectFrom(badge.collapsedCornerFrame, current.get());
}

bool ApplicationPagerView::ownsMountedRemovalControl(const ui::View& view) const {
    for (const ui::View* v = &view; v; v = v->superview().get())
        if (const auto* badge = dynamic_cast<const DashboardRemovalButton*>(v)) return isMounted(*badge);
    return false;
}

// ---- Hit testing: a visible badge wins over the page

std::optional<std::shared_ptr<ui::View>> ApplicationPagerView::removalControlHit(Point p) {
    if (currentPage_ < 0 || currentPage_ >= static_cast<std::int64_t>(pageHitRects_.size())) return std::nullopt;
    for (const auto& hit : pageHitRects_[static_cast<std::size_t>(currentPage_)])
        for (const auto& badge : removalControls(hit)) {
            if (!convertRectFrom(badge->bounds(), badge.get()).contains(p)) continue;
            if (hit.glassView && (hit.glassView->isHidden() || hit.glassView->alphaValue() <= 0))
                return sharedAs<ui::View>();
            const auto parent = badge->superview();
            if (!badge->isEnabled() || badge->isHidden() || badge->window() != window() || !parent) continue;
            return badge->hitTest(parent->convertPointFrom(p, this));
        }
    return std::nullopt;
}

}  // namespace vintrel
