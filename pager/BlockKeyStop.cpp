/*
 * Turns keys pressed on a pager block into calls on the pager, which is held weakly and locked
 * anew in each method that needs it. Until place() has run, or once the pager is gone, the stop
 * refuses the keyboard and hands its keys to View. The page index given to place() must follow the
 * block, since focus is accepted just while it equals the pager's current page.
 */
#include "pager/BlockKeyStop.h"

#include "pager/ApplicationPagerView.h"
#include "pager/ApplicationSelection.h"
#include "platform/ui/Event.h"
#include "platform/ui/KeyCodes.h"
#include "platform/ui/Window.h"

namespace vintrel {

namespace {
// Flags outside these four are ignored, so a key still matches when some other flag is set.
bool isUnmodifiedKey(const ui::Event& event, std::uint16_t keyCode) {
    constexpr std::uint32_t held =
        ui::ModifierFlag::shift | ui::ModifierFlag::control | ui::ModifierFlag::option | ui::ModifierFlag::command;
    return event.keyCode() == keyCode && (event.modifierFlags() & held) == 0;
}
}  // namespace

std::shared_ptr<BlockKeyStop> BlockKeyStop::create(std::weak_ptr<ApplicationPagerView> pager) {
    auto stop = make<BlockKeyStop>(graphics::Rect{});
    stop->pager_ = std::move(pager);
    stop->layer()->setName("blockKeyStop");
    return stop;
}

void BlockKeyStop::place(const PlacementID& placement, std::int64_t pageIndex, const graphics::Rect& surface, double cornerRadius) {
    placement_ = placement;
    pageIndex_ = pageIndex;
    cornerRadius_ = cornerRadius;
    setFrame(surface);
}

bool BlockKeyStop::acceptsFirstResponder() const {
    auto pager = pager_.lock();
    return pager && placement_ && !pager->isEditing() && pageIndex_ == pager->currentPage();
}

void BlockKeyStop::keyDown(const ui::Event& event) {
    auto pager = pager_.lock();
    if (!pager || !placement_) return View::keyDown(event);
    // A strong reference to itself lasts until the call returns, so the stop outlives whatever the
    // menu, the opening or the focus change releases.
    auto keep = sharedAs<BlockKeyStop>();
    if (event.isContextMenuKey()) {
        pager->showMenu(pageIndex_, *placement_);
        return;
    }
    if (isUnmodifiedKey(event, ui::KeyCode::returnKey) || isUnmodifiedKey(event, ui::KeyCode::keypadEnter) ||
        isUnmodifiedKey(event, ui::KeyCode::space)) {
        // The opened block takes the keyboard's walk; its compact form, hidden meanwhile, keeps
        // no ring.
        if (!event.isARepeat() && pager->pressPlacement(pageIndex_, *placement_))
            if (auto w = window()) w->makeFirstResponder(nullptr);
        // A repeat or a refused press ends here too and never reaches View.
        return;
    }
    const std::uint16_t key = event.keyCode();
    // The range test counts on consecutive arrow codes, left first and up last. An arrow with a
    // modifier goes to View.
    if (key >= ui::KeyCode::leftArrow && key <= ui::KeyCode::upArrow && isUnmodifiedKey(event, key)) {
        // The arrows belong to the applications: the keyboard goes back to where they reach.
        if (auto w = window()) w->makeFirstResponder(nullptr);
        pager->applicationSelection().handleKeyDown(event);
        return;
    }
    View::keyDown(event);
}

std::shared_ptr<ui::AccessibilityElement> BlockKeyStop::accessibilityFocusElement() {
    auto pager = pager_.lock();
    return pager && placement_ ? pager->accessibilityElement(*placement_) : nullptr;
}

}  // namespace vintrel
