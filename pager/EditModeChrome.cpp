// Edit mode on the pages: which badge and handles the pointer shows, the badges themselves
// (made hidden by page building, wired to the owner's callbacks), the lifting of badges into
// the window's content view where the pager would clip them, and the handles' fades and cursors.
#include "pager/EditModeChrome.h"

#include <algorithm>

#include "pager/BlockResizeChrome.h"
#include "pager/DashboardContextAction.h"
#include "pager/DashboardRemovalButton.h"
#include "pager/PlacementMotion.h"
#include "platform/foundation/MainQueue.h"
#include "platform/layers/BasicAnimation.h"
#include "platform/layers/Transaction.h"
#include "platform/ui/GlassEffectView.h"
#include "platform/ui/Screen.h"
#include "platform/ui/Window.h"
#include "ui-kit/l10n/L10n.h"

namespace vintrel {

using graphics::Point;
using graphics::Rect;

namespace {

// Applied when a badge is made and again after both moves between parents, in mountIfNeeded and
// restoreMounted, so that it stacks the same way in either place.
constexpr double kBadgeZPosition = 50000;
constexpr double kBadgeSize = 24;
// Handle fades share one key, so a new fade can remove the one still running on the same handle.
constexpr const char* kHandleVisibilityKey = "dragResizeVisibility";

bool contains(const std::vector<std::shared_ptr<DashboardRemovalButton>>& list, const DashboardRemovalButton* button) {
    return std::any_of(list.begin(), list.end(), [&](const auto& b) { return b.get() == button; });
}

}  // namespace

// The badge callbacks and the delayed restore reach this object through weak_from_this, which only
// works while a shared_ptr owns it. An object made any other way would have callbacks that
// silently do nothing.
std::shared_ptr<EditModeChrome> EditModeChrome::create(std::unique_ptr<Host> host) {
    return std::make_shared<EditModeChrome>(std::move(host));
}

// Returns null when the host's page index is negative or past the last page, so callers must test
// it. The result points into the host's own records: use it at once and don't keep it across a
// rebuild of the pages.
const std::vector<PagerHitRect>* EditModeChrome::currentPageHits() const {
    const auto& pages = host().pageHitRects();
    const std::int64_t page = host().currentPage();
    if (page < 0 || page >= static_cast<std::int64_t>(pages.size())) return nullptr;
    return &pages[static_cast<std::size_t>(page)];
}

// ---- Badges of a hit record

std::vector<std::shared_ptr<DashboardRemovalButton>> EditModeChrome::removalControls(const std::shared_ptr<ui::View>& view) {
    if (!view) return {};
    // The search stops at a badge and doesn't look inside it. Badges elsewhere come back depth
    // first, in subview order.
    if (auto badge = std::dynamic_pointer_cast<DashboardRemovalButton>(view)) return {badge};
    std::vector<std::shared_ptr<DashboardRemovalButton>> found;
    for (const auto& sub : view->subviews())
        for (auto& badge : removalControls(sub)) found.push_back(std::move(badge));
    return found;
}

// Gathers the badges of one record from three places: its own button, the views below its glass
// view, and the badges currently lifted out of that glass view. The own button is usually found
// twice, hence the check in add. The result is a fresh list, so callers may lift or restore badges
// while looping over it.
std::vector<std::shared_ptr<DashboardRemovalButton>> EditModeChrome::removalControls(const PagerHitRect& hit) const {
    std::vector<std::shared_ptr<DashboardRemovalButton>> badges;
    auto add = [&](const std::shared_ptr<DashboardRemovalButton>& badge) {
        if (badge && !contains(badges, badge.get())) badges.push_back(badge);
    };
    add(hit.removalButton);
    if (hit.glassView) {
        for (const auto& badge : removalControls(hit.glassView)) add(badge);
        // A lifted badge is no longer below the glass view, so the walk starts from the parent it
        // came from. Without this, a lifted badge would drop out of hover, hit testing and hiding
        // as soon as it was lifted.
        for (const auto& mounted : mountedRemovalControls_)
            for (auto v = mounted.originalParent; v; v = v->superview())
                if (v == hit.glassView) {
                    add(mounted.button);
                    break;
                }
    }
    return badges;
}

bool EditModeChrome::isMounted(const DashboardRemovalButton& button) const {
    return std::any_of(mountedRemovalControls_.begin(), mountedRemovalControls_.end(),
                       [&](const MountedRemovalControl& m) { return m.button.get() == &button; });
}

// ---- Making badges

std::shared_ptr<DashboardRemovalButton> EditModeChrome::makeBadge(
    const DashboardRemovalTarget& target, const std::optional<ApplicationID>& applicationID, const std::string& label,
    const Rect& frame, const std::shared_ptr<ui::View>& parent, std::shared_ptr<layers::Layer> removalLayer) {
    // With no removal callback from the owner there is nothing a badge could do, so none is made.
    // Callers must accept null.
    if (!host().onRemove() || !parent) return nullptr;
    std::shared_ptr<ui::View> container = parent;
    Rect containerFrame = frame;
    // A glass view takes its children in its content view, so the frame is converted from the
    // glass view's coordinates to those of the content view.
    if (auto glass = std::dynamic_pointer_cast<ui::GlassEffectView>(parent); glass && glass->contentView()) {
        container = glass->contentView();
        containerFrame = container->convertRectFrom(frame, glass.get());
    }
    auto badge = DashboardRemovalButton::create(containerFrame);
    badge->removalTarget = target;
    badge->showsApplicationActions = applicationID.has_value();
    badge->setAccessibilityLabel(label);
    badge->setToolTip(label);

    // The badge stores these callbacks itself, so capturing it strongly would keep it alive
    // forever. Each callback locks both pointers and gives up if either object has gone.
    std::weak_ptr<EditModeChrome> weakSelf = weak_from_this();
    std::weak_ptr<DashboardRemovalButton> weakBadge = badge;
    badge->onRemove = [weakSelf, weakBadge, target, removalLayer] {
        auto self = weakSelf.lock();
        auto badge = weakBadge.lock();
        if (self && badge) self->pressBadge(badge, target, removalLayer);
    };
    // Only application badges expand into actions. A block's badge passes no application and gets
    // neither the expansion callbacks nor onDelete.
    if (applicationID) {
        badge->onWillExpand = [weakSelf, weakBadge] {
            auto self = weakSelf.lock();
            auto badge = weakBadge.lock();
            if (!self || !badge) return;
            self->expandedRemovalControl_ = badge;
            // Forced, because the expanded actions can need room beyond the pager even when the
            // collapsed corner lies wholly inside it.
            self->mountIfNeeded(badge, true);
        };
        badge->onDidCollapse = [weakSelf, weakBadge](bool) {
            auto self = weakSelf.lock();
            auto badge = weakBadge.lock();
            // If another badge has expanded in the meantime, expandedRemovalControl_ already names
            // that one and a late collapse of this badge must not clear it.
            if (!self || !badge || self->expandedRemovalControl_.lock() != badge) return;
            self->expandedRemovalControl_.reset();
            const auto parent = badge->superview();
            if (!parent) return;
            // The corner frame is in the coordinates of the badge's present parent, which is the
            // window's content view while it is lifted, so it is converted from there.
            const Rect inPager = self->host().view().convertRectFrom(badge->collapsedCornerFrame, parent.get());
            // A collapsed badge that still sticks out stays in the window.
            if (self->host().view().bounds().contains(inPager))
                self->restoreMountedAfterActionTransition(badge, false);
        };
        // Deleting only reports the request to the host. The fade starts when
        // animateApplicationDeletion is called.
        badge->onDelete = [weakSelf, id = *applicationID] {
            auto self = weakSelf.lock();
            if (!self || !self->host().isEditing() || self->host().isInteractionBusy()) return;
            self->host().reportContextAction(DashboardContextAction::deleteApplication(id));
        };
    }
    container->addSubview(badge);
    badge->layer()->setZPosition(kBadgeZPosition);
    // Badges start hidden; updateHover shows them when the pointer reaches their item.
    badge->setDragVisible(false, false, false);
    return badge;
}

void EditModeChrome::pressBadge(const std::shared_ptr<DashboardRemovalButton>& badge,
                                const DashboardRemovalTarget& target,
                                const std::shared_ptr<layers::Layer>& removalLayer) {
    // Checked at the moment of the press, since editing may have ended or another interaction
    // begun after the badge was made.
    if (!host().isEditing() || host().isInteractionBusy() || !host().onRemove()) return;
    if (target.kind() == DashboardRemovalTarget::Case::block) {
        // The owner confirms, then starts the block's removal itself.
        host().reportContextAction(DashboardContextAction::deleteBlock(*target.blockID()));
        return;
    }
    // The item and its badge fade together. The badge needs its own entry because it may sit in
    // another view than the item, or be lifted into the window.
    std::vector<std::shared_ptr<layers::Layer>> removed;
    if (removalLayer) removed.push_back(removalLayer);
    if (badge->layer()) removed.push_back(badge->layer());
    // The owner's callback is copied into the closure, because it runs later, from the removal
    // animation. If a badge removal is already pending or a layer is already fading,
    // animateRemoval refuses and the press has no effect.
    animateRemoval(target, removed, badge, [propose = host().onRemove(), target] { return propose(target); });
}

void EditModeChrome::addTileDecorations(PagerHitRect& hit, const ResolvedDashboardApplication& resolved,
                                        const Rect& iconFrame, std::int64_t pageIndex) {
    // Tile badges live in the one view that holds the pages side by side, so the page's offset is
    // added to x. With pages 1000 wide, page 2 and an icon whose maxX is 100 and maxY is 200, the
    // badge starts at x 2086 and spans y 186 to 210.
    const double offset = host().view().bounds().width() * static_cast<double>(pageIndex);
    // Over the icon's top-right corner, reaching 10 points above it.
    const Rect frame{iconFrame.maxX() - 14 + offset, iconFrame.maxY() + 10 - kBadgeSize, kBadgeSize, kBadgeSize};
    hit.removalButton = makeBadge(DashboardRemovalTarget::applicationPlacement(hit.placement.id), resolved.id,
                                  L10n::tr("Actions for %@", {resolved.application.name}), frame,
                                  host().glassPagesView(), hit.layer);
}

std::shared_ptr<DashboardRemovalButton> EditModeChrome::makeBlockBadge(
    const DashboardBlockSnapshot& block, const std::shared_ptr<ui::View>& view, const std::optional<Rect>& surfaceFrame) {
    if (!view) return nullptr;
    const Rect bounds = view->bounds();
    // A standard group's badge sits over its surface's corner, any other block's 48 points in
    // from the right, reaching 12 points above.
    Rect frame;
    // A standard group without a surface frame is placed like any other block. For a block 300 by
    // 200 at the origin, that gives x 252 and y 188 to 212. For a block 40 wide, 40 - 48 is
    // negative, so x is held at 0.
    if (block.record.isStandardGroup() && surfaceFrame)
        frame = {surfaceFrame->maxX() - 14, surfaceFrame->maxY() + 10 - kBadgeSize, kBadgeSize, kBadgeSize};
    else
        frame = {std::min(std::max(bounds.maxX() - 48, 0.0), bounds.width() - kBadgeSize), bounds.maxY() + 12 - kBadgeSize,
                 kBadgeSize, kBadgeSize};
    return makeBadge(DashboardRemovalTarget::block(block.id()), std::nullopt,
                     L10n::tr("Remove block %@ from Vintrel", {block.displayTitle()}), frame, view, view->layer());
}

void EditModeChrome::addBlockDecorations(PagerHitRect& hit, const DashboardBlockSnapshot& block,
                                         const std::optional<Rect>& surfaceFrame) {
    const auto& view = hit.glassView;
    if (!view) return;
    const Rect bounds = view->bounds();
    // Handles are added to the view's layer whether or not they should show yet;
    // setResizeHandlesVisible sets their opacity later.
    if (hit.blockIsResizable) BlockResizeChrome::addResizeHandles(*view->layer(), bounds, graphics::Color::white());

    hit.removalButton = makeBlockBadge(block, view, surfaceFrame);

    // The badges of applications inside the block are not stored in the record. They are found
    // again by removalControls, which searches the glass view they are added to, and told apart by
    // their removalTarget.
    for (const auto& target : hit.blockApplicationTargets) {
        const auto removal = block.removalTarget(target.application);
        if (!removal) continue;
        // The target's rectangle is in page points; subtracting the block's origin gives the block
        // view's own coordinates.
        const Rect icon = target.transitionRect.offsetBy(-hit.rect.minX(), -hit.rect.minY());
        // The badge is 30% of the icon's height, held between 16 and 22 points: an icon of 40
        // gives 16, one of 64 gives 19.2 and one of 80 gives 22. The frame below centres it 2
        // points in from the icon's top-right corner.
        const double s = std::min(std::max(0.3 * icon.height(), 16.0), 22.0);
        makeBadge(*removal, target.application.resolved.id,
                  L10n::tr("Actions for %@", {target.application.resolved.application.name}),
                  {icon.maxX() - s / 2 - 2, icon.maxY() + s / 2 - 2 - s, s, s}, view, target.layer);
    }
}

void EditModeChrome::hideRemovalControls(const PagerHitRect& hit) {
    for (const auto& badge : removalControls(hit)) {
        // Hidden without animation, so the badge can go straight back to its original parent
        // without a visible jump.
        badge->setDragVisible(false, false, false);
        restoreMounted(badge);
    }
}

// ---- What lies under the pointer

std::optional<DashboardRemovalTarget> EditModeChrome::editingTarget(Point p) const {
    const auto* page = currentPageHits();
    if (!host().isEditing() || !page) return std::nullopt;
    // Badges are tested before the pager's bounds, because a lifted badge may stick out of the
    // pager and must keep its target while the pointer is on that part. Hidden badges don't count.
    for (const auto& hit : *page)
        for (const auto& badge : removalControls(hit))
            if (!badge->isHidden() && host().view().convertRectFrom(badge->bounds(), badge.get()).contains(p)) return badge->removalTarget;
    if (!host().view().bounds().contains(p)) return std::nullopt;
    const PagerHitRect* record = host().hitAt(p);
    if (!record) return std::nullopt;
    if (record->action.kind() == PagerAction::Case::openBlock) {
        // An application inside the block wins over the block. If that application has no removal
        // target of its own, the search ends and the block becomes the target.
        if (record->blockApplicationsAreInteractive)
            for (const auto& target : record->blockApplicationTargets) {
                if (!host().applicationTargetContains(target, p)) continue;
                if (const auto* block = host().blockAt(host().currentPage(), record->placement.id))
                    if (auto removal = block->removalTarget(target.application)) return removal;
                break;
            }
        return DashboardRemovalTarget::block(*record->action.blockID());
    }
    return record->removalButton ? record->removalButton->removalTarget : std::nullopt;
}

std::optional<BlockID> EditModeChrome::editingBlock(Point p) const {
    const auto* page = currentPageHits();
    if (!host().isEditing() || !page) return std::nullopt;
    // As in editingTarget, a visible badge counts even outside the pager, while the block's
    // rectangle counts only inside it. The first matching record of the page wins.
    const bool inside = host().view().bounds().contains(p);
    for (const auto& hit : *page) {
        if (hit.action.kind() != PagerAction::Case::openBlock) continue;
        for (const auto& badge : removalControls(hit))
            if (!badge->isHidden() && host().view().convertRectFrom(badge->bounds(), badge.get()).contains(p)) return hit.action.blockID();
        if (inside && hit.rect.contains(p)) return hit.action.blockID();
    }
    return std::nullopt;
}

bool EditModeChrome::hoverIncludes(const std::optional<DashboardRemovalTarget>& target) const {
    if (host().hiddenBlockID() || !target) return false;
    if (target == hoveredTarget_) return true;
    // While the pointer is on an application inside a block, hoveredTarget_ names the application
    // and hoveredBlockID_ the block. This comparison keeps the block's own badge visible at the
    // same time.
    if (target->kind() == DashboardRemovalTarget::Case::block) return target->blockID() == hoveredBlockID_;
    return false;
}

// ---- The hover

void EditModeChrome::forgetHover() {
    // Clears only the remembered state; badges already showing stay until updateHover next runs.
    // If that run also finds nothing under the pointer, it sees no change and needs force to hide
    // them.
    hoveredTarget_.reset();
    hoveredBlockID_.reset();
}

void EditModeChrome::updateHover(std::optional<Point> location, bool animated, bool force) {
    lastHoverLocation_ = location;
    // A hidden block or a missing location counts as hovering over nothing.
    const bool cleared = host().hiddenBlockID() || !location;
    const auto target = cleared ? std::nullopt : editingTarget(*location);
    const auto block = cleared ? std::nullopt : editingBlock(*location);

    // Pointer moves within the same target skip the walk over the pages. Pass force when something
    // else that decides visibility has changed, such as editing, an item drag or the current page.
    if (force || target != hoveredTarget_ || block != hoveredBlockID_) {
        // Stored before the loop, because hoverIncludes and the handle test below read these
        // fields.
        hoveredTarget_ = target;
        hoveredBlockID_ = block;
        const bool shows = !host().hiddenBlockID() && host().isEditing() && !host().hasActiveItemDrag();
        // Every page is walked, not just the current one, so that badges and handles left showing
        // on another page are hidden.
        for (std::size_t pageIndex = 0; pageIndex < host().pageHitRects().size(); ++pageIndex) {
            const bool current = static_cast<std::int64_t>(pageIndex) == host().currentPage();
            for (const auto& hit : host().pageHitRects()[pageIndex]) {
                const bool glassShown = !hit.glassView || hit.glassView->alphaValue() > 0;
                for (const auto& badge : removalControls(hit)) {
                    if (shows && current && glassShown && hoverIncludes(badge->removalTarget)) {
                        // Lifted before it is shown, so a badge that sticks out doesn't first
                        // appear clipped by the pager.
                        if (!isMounted(*badge)) mountIfNeeded(badge, false);
                        badge->setDragVisible(true, animated, false);
                    } else {
                        badge->setDragVisible(false, animated, false);
                        // Goes home only after any running expansion animation, and then only if
                        // the badge is still disabled, so one that was shown again in the meantime
                        // stays lifted.
                        if (isMounted(*badge)) restoreMountedAfterActionTransition(badge, true);
                    }
                }
                const auto blockID = hit.action.kind() == PagerAction::Case::openBlock ? hit.action.blockID() : std::nullopt;
                // A pinned block keeps its handles without the pointer. The test that blockID is
                // set matters: for an application record it is empty and would otherwise equal an
                // empty hoveredBlockID_.
                const bool handles = blockID && shows && current &&
                                     (blockID == hoveredBlockID_ || blockID == pinnedResizeBlockID_);
                setResizeHandlesVisible(handles, hit, animated);
            }
        }
    }

    // The pointer highlight of the badge under the pointer.
    const auto* page = currentPageHits();
    if (!page) return;
    for (const auto& hit : *page)
        for (const auto& badge : removalControls(hit)) {
            // Runs on each call, even when the target is unchanged, since the pointer can move
            // onto the badge from the item it belongs to. The test of cleared comes first because
            // location may be empty.
            const bool over = !cleared && host().view().convertRectFrom(badge->bounds(), badge.get()).contains(*location) &&
                              badge->isEnabled() && !badge->isHidden();
            const bool wanted = over && !badge->areActionsExpanded();
            if (badge->isPointerHighlighted() != wanted) badge->setPointerHighlighted(wanted);
        }
}

void EditModeChrome::updateOverflowHover(Point windowPoint) {
    if (!host().isEditing() || !currentPageHits()) return;
    // A null view stands for window coordinates here.
    const Point p = host().view().convertPointFrom(windowPoint, nullptr);
    // Inside its bounds the pager's own tracking area drives the hover.
    if (!host().view().bounds().contains(p)) updateHover(p, true, false);
    // The buttons of an expanded badge can lie outside the pager, so their highlight is worked out
    // here from the window point, each in its own parent's coordinates.
    const auto expanded = expandedRemovalControl_.lock();
    if (!expanded || !expanded->areActionsExpanded()) return;
    for (const auto& action : {expanded->deleteActionButton(), expanded->hideActionButton()}) {
        const auto parent = action->superview();
        const Point local = parent ? parent->convertPointFrom(windowPoint, nullptr) : Point{};
        action->setHoverHighlighted(action->isEnabled() && action->frame().contains(local));
    }
}

// ---- Mounting

void EditModeChrome::mountIfNeeded(const std::shared_ptr<DashboardRemovalButton>& badge, bool forced) {
    const auto parent = badge->superview();
    const auto w = host().view().window();
    const auto content = w ? w->contentView() : nullptr;
    // Nothing to do if the badge is already lifted, is in no view, has no window to go to, or
    // already sits directly in the content view.
    if (isMounted(*badge) || !parent || !content || parent == content) return;
    if (!forced && host().view().bounds().contains(host().view().convertRectFrom(badge->collapsedCornerFrame, parent.get()))) return;
    // Converted while the badge is still in its old parent; collapsedCornerFrame is rewritten
    // after the move because it is relative to whichever parent the badge has.
    const Rect inContent = content->convertRectFrom(badge->collapsedCornerFrame, parent.get());
    layers::ScopedTransaction transaction(true);
    // The entry holds the badge and its original parent strongly, so the way back exists as long
    // as the badge is lifted. The random token marks this one lift, letting a delayed restore tell
    // it from a later lift of the same badge.
    mountedRemovalControls_.push_back({badge, parent, foundation::Uuid::random()});
    content->addSubview(badge);
    badge->collapsedCornerFrame = inContent;
    badge->setFrame(badge->areActionsExpanded() ? badge->expandedActionFrame() : inContent);
    badge->setNeedsLayout();
    badge->layer()->setZPosition(kBadgeZPosition);
    badge->didChangeCoordinateSpace();
}

void EditModeChrome::restoreMounted(const std::shared_ptr<DashboardRemovalButton>& badge) {
    const auto entry = std::find_if(mountedRemovalControls_.begin(), mountedRemovalControls_.end(),
                                    [&](const MountedRemovalControl& m) { return m.button == badge; });
    if (entry == mountedRemovalControls_.end()) return;
    // Copied out first, because erasing the entry invalidates the iterator.
    const auto originalParent = entry->originalParent;
    // The entry goes even if the badge has since left its view: in that case it is merely
    // forgotten, not put back.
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

void EditModeChrome::restoreMountedAfterActionTransition(
    const std::shared_ptr<DashboardRemovalButton>& badge, bool onlyIfHidden) {
    const auto entry = std::find_if(mountedRemovalControls_.begin(), mountedRemovalControls_.end(),
                                    [&](const MountedRemovalControl& m) { return m.button == badge; });
    if (entry == mountedRemovalControls_.end()) return;
    // With no expansion animation running, nothing visible would be interrupted and the badge goes
    // home at once.
    if (!badge->layer()->animation("actionExpansion")) {
        restoreMounted(badge);
        return;
    }
    // Generation and token are remembered so the delayed block acts only on the situation it was
    // posted for.
    const std::int64_t generation = badge->actionTransitionGeneration();
    const foundation::Uuid token = entry->token;
    std::weak_ptr<EditModeChrome> weakSelf = weak_from_this();
    std::weak_ptr<DashboardRemovalButton> weakBadge = badge;
    foundation::MainQueue::postAfter(kMountedRestoreDelay, [weakSelf, weakBadge, generation, token, onlyIfHidden] {
        auto self = weakSelf.lock();
        auto badge = weakBadge.lock();
        // Expanded again, or started another transition since: that newer transition decides when
        // the badge goes home.
        if (!self || !badge || badge->areActionsExpanded() || badge->actionTransitionGeneration() != generation) return;
        const auto& mounted = self->mountedRemovalControls_;
        const auto entry = std::find_if(mounted.begin(), mounted.end(),
                                        [&](const MountedRemovalControl& m) { return m.button == badge; });
        // A different token means the badge went home and was lifted again during the wait.
        if (entry == mounted.end() || !(entry->token == token)) return;
        if (onlyIfHidden && badge->isEnabled()) return;
        self->restoreMounted(badge);
    });
}

void EditModeChrome::restoreAllMountedRemovalControls() {
    // Loops over a copy, because restoreMounted erases from the member list.
    const auto mounted = mountedRemovalControls_;
    for (const auto& entry : mounted) {
        // Collapsed first so the badge returns with its corner frame. If the collapse itself
        // already sent it home, restoreMounted finds no entry and does nothing.
        entry.button->setActionsExpanded(false, false);
        restoreMounted(entry.button);
    }
}

// Gives the corner frame in the coordinates of the original parent without moving the badge, so
// lifted and unlifted badges can be compared with frames computed for their item.
Rect EditModeChrome::originalCornerFrame(const DashboardRemovalButton& badge) const {
    const auto entry = std::find_if(mountedRemovalControls_.begin(), mountedRemovalControls_.end(),
                                    [&](const MountedRemovalControl& m) { return m.button.get() == &badge; });
    const auto current = badge.superview();
    if (entry == mountedRemovalControls_.end() || !current) return badge.collapsedCornerFrame;
    return entry->originalParent->convertRectFrom(badge.collapsedCornerFrame, current.get());
}

bool EditModeChrome::ownsMountedRemovalControl(const ui::View& view) const {
    // Climbs from the view to the nearest badge around it, so the action buttons inside a lifted
    // badge count as well.
    for (const ui::View* v = &view; v; v = v->superview().get())
        if (const auto* badge = dynamic_cast<const DashboardRemovalButton*>(v)) return isMounted(*badge);
    return false;
}

// ---- Hit testing: a visible badge wins over the page

std::optional<std::shared_ptr<ui::View>> EditModeChrome::removalControlHit(Point p) {
    // An empty result means no badge claims the point and the page decides. A result that is set
    // is final, whatever view it holds.
    const auto* page = currentPageHits();
    if (!page) return std::nullopt;
    for (const auto& hit : *page)
        for (const auto& badge : removalControls(hit)) {
            if (!host().view().convertRectFrom(badge->bounds(), badge.get()).contains(p)) continue;
            // Over the badge of an invisible block the shared view takes the hit, so the press
            // doesn't reach the badge.
            if (hit.glassView && (hit.glassView->isHidden() || hit.glassView->alphaValue() <= 0))
                return host().sharedView();
            const auto parent = badge->superview();
            // A badge that can't take the press is passed over and the search goes on with the
            // next one.
            if (!badge->isEnabled() || badge->isHidden() || badge->window() != host().view().window() || !parent) continue;
            return badge->hitTest(parent->convertPointFrom(p, &host().view()));
        }
    return std::nullopt;
}

// ---- Handles

void EditModeChrome::setResizeHandlesVisible(bool visible, const PagerHitRect& hit, bool animated) {
    // Handles can hang on the record's own layer, its supplementary layers or its glass view's
    // layer, so they are collected from all three.
    std::vector<std::shared_ptr<layers::Layer>> handles = BlockResizeChrome::resizeHandleLayers(hit.layer);
    for (const auto& layer : hit.supplementaryContentLayers)
        for (auto& handle : BlockResizeChrome::resizeHandleLayers(layer)) handles.push_back(std::move(handle));
    if (hit.glassView)
        for (auto& handle : BlockResizeChrome::resizeHandleLayers(hit.glassView->layer())) handles.push_back(std::move(handle));
    if (handles.empty()) return;
    const double target = visible ? 1 : 0;
    const auto w = host().view().window();
    auto screen = w ? w->screen() : std::nullopt;
    if (!screen) screen = ui::Screen::main();
    // At least 60, also when no screen is known; a 120 Hz screen gives 120.
    const double rate = std::max(60.0, screen ? screen->maximumFramesPerSecond : 60.0);
    for (const auto& handle : handles) {
        layers::ScopedTransaction transaction(true);
        // Read before the running fade is removed, so a reversal starts from what is on screen. A
        // handle caught at 0.4 while fading in fades out from 0.4 instead of jumping to 1 first.
        const double shown = handle->presentationProperties().opacity;
        handle->removeAnimation(kHandleVisibilityKey);
        // The layer gets its final opacity at once and the fade only plays over it, so the value
        // holds when the animation ends.
        handle->setOpacity(target);
        if (!animated || shown == target) continue;
        auto fade = layers::BasicAnimation::create("opacity");
        fade->setFromValue(layers::AnimationValue(shown));
        fade->setToValue(layers::AnimationValue(target));
        fade->setDuration(0.14);
        fade->setTimingFunction(layers::TimingFunction::easeInEaseOut());
        fade->setPreferredFrameRateRange(layers::FrameRateRange{60, rate, rate});
        handle->addAnimation(fade, kHandleVisibilityKey);
    }
}

void EditModeChrome::addCursorRects() {
    const auto* page = currentPageHits();
    if (!host().isEditing() || !page) return;
    // Page rectangles are in page points; the cursor rectangles follow the strip's translation.
    const double dx = host().currentPagesTranslation() + host().view().bounds().width() * static_cast<double>(host().currentPage());
    // With pages 800 wide, page 2 and the strip at -1600, dx is 0 and the rectangles stay put.
    // With the strip at -1500 partway through a move they shift right by 100.
    auto add = [&](const Rect& rect, const ui::Cursor& cursor) { host().view().addCursorRect(rect.offsetBy(dx, 0), cursor); };
    for (const auto& hit : *page) {
        // Added before the handles' zones of the same block, which must come later to win.
        add(hit.rect, ui::Cursor::arrow());
        if (hit.action.kind() != PagerAction::Case::openBlock) continue;
        if (hit.blockApplicationsAreInteractive)
            for (const auto& target : hit.blockApplicationTargets)
                add(target.transitionNameTarget ? target.rect.unionWith(target.transitionNameTarget->rect) : target.rect,
                    ui::Cursor::arrow());
        // Our window lets the later rectangle win: adding the handles in reverse order lets
        // the first handle of the press order win where zones overlap, as a press decides.
        if (hit.blockIsResizable)
            for (auto handle = kAllBlockResizeHandles.rbegin(); handle != kAllBlockResizeHandles.rend(); ++handle)
                add(BlockResizeChrome::handleZone(*handle, hit.rect), BlockResizeChrome::cursor(*handle));
    }
}

// ---- Badges moving with their items

void EditModeChrome::moveRemovalControl(const std::shared_ptr<DashboardRemovalButton>& control,
                                        const graphics::Rect& frame) {
    if (!control) return;
    // A badge lifted into the window goes home, collapsed, before it moves with its item.
    if (isMounted(*control)) {
        control->setActionsExpanded(false, false);
        restoreMounted(control);
    }
    // Compared only after the badge is home, because the given frame is in the original parent's
    // coordinates and a lifted badge's corner frame is not.
    if (control->collapsedCornerFrame == frame) return;
    const auto& layer = control->layer();
    // Taken before the frame changes. The badge then gets its new frame at once, and the host
    // animates the layer from this old position to the new one.
    const graphics::Point from = layer ? currentPlacementPosition(*layer) : graphics::Point{};
    {
        layers::ScopedTransaction transaction(true);
        control->collapsedCornerFrame = frame;
        control->setFrame(control->areActionsExpanded() ? control->expandedActionFrame() : frame);
        control->setNeedsLayout();
    }
    if (layer) host().animatePlacementLayer(*layer, from);
}

}  // namespace vintrel
