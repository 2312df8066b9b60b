/*
 * Draws one slot of an open block with two layers, an icon and a caption, and turns a short press
 * into a launch or an empty click. update, layout and a move to a window all end in refresh, which
 * sets both layers from the slot and the current bounds. The press location, set on mouse down and
 * dropped once the pointer strays, is all the state a click needs.
 */
#include "expansion/PlainBlockApplicationCell.h"

#include <cmath>

#include "expansion/BlockExpansionCaptionRasterCache.h"
#include "platform/layers/Transaction.h"
#include "platform/ui/Event.h"
#include "expansion/ExpandedBlockMetrics.h"

namespace vintrel {

namespace {

using expanded_block::kTileCaptionHeight;

// A press that travels further than this is no click.
constexpr double kClickSlop = 4;
// The caption band of a 112 × 126-point page tile, at which the title font size applies.

}  // namespace

std::shared_ptr<PlainBlockApplicationCell> PlainBlockApplicationCell::create(const BlockApplicationSlot& slot) {
    return View::make<PlainBlockApplicationCell>(slot);
}

void PlainBlockApplicationCell::viewDidCreate() {
    iconLayer_ = layers::Layer::create();
    captionLayer_ = layers::Layer::create();
    layer()->addSublayer(iconLayer_);
    layer()->addSublayer(captionLayer_);
    refresh();
}

void PlainBlockApplicationCell::update(const BlockApplicationSlot& slot, const graphics::Rect& slotRect) {
    slot_ = slot;
    // The frame comes first because refresh lays out both parts from the bounds it sets.
    setFrame(slot_.cellFrame(slotRect));
    refresh();
}

void PlainBlockApplicationCell::refresh() {
    layers::ScopedTransaction transaction(true);
    if (!slot_.application) {
        iconLayer_->setHidden(true);
        captionLayer_->setHidden(true);
        return;
    }
    const AppItem& application = slot_.application->resolved.application;
    // The same parts the transition measures, laid out in this cell's own (bottom-up) space.
    const graphics::Rect local{0, 0, bounds().width(), bounds().height()};
    // Outside a window there is no backing scale to ask for, so 2 is used; the refresh on moving
    // to a window measures again.
    const auto parts = applicationCellDestinations(slot_, local, window() ? backingScaleFactor() : 2);
    auto bottomUp = [&](const graphics::Rect& r) { return graphics::Rect{r.minX(), local.height() - r.maxY(), r.width(), r.height()}; };

    iconLayer_->setHidden(!application.cachedIconImage);
    if (application.cachedIconImage) {
        iconLayer_->setContents(*application.cachedIconImage);
        iconLayer_->setFrame(bottomUp(parts.at(BlockExpansionElementID::application(slot_.application->id()))));
    }

    const graphics::Rect name = bottomUp(parts.at(BlockExpansionElementID::applicationName(slot_.application->id())));
    // A grid caption's font grows with its tile, whose 28-point caption band it fills, as the
    // flight's caption does on its way here.
    const double gridFontSize = slot_.applicationTitleFontSize * name.height() / kTileCaptionHeight;
    // A list caption keeps the slot's font size as it is, while a grid caption is scaled: at 12
    // points and a name 21 points high it becomes 12 × 21 / 28 = 9.
    const auto raster = slot_.displayStyle == ExpandedBlockStyle::list
                            ? BlockExpansionCaptionRasterCache::list(application.name, slot_.applicationTitleFontSize, name.size)
                            : BlockExpansionCaptionRasterCache::grid(application.name, gridFontSize, name.size);
    captionLayer_->setHidden(!raster);
    if (raster) {
        captionLayer_->setContents(raster->image);
        captionLayer_->setContentsScale(2);
        captionLayer_->setFrame(name);
    }
}

void PlainBlockApplicationCell::mouseDown(const ui::Event& event) { pressLocation_ = event.locationInWindow(); }

void PlainBlockApplicationCell::mouseDragged(const ui::Event& event) {
    if (!pressLocation_) return;
    const graphics::Point now = event.locationInWindow();
    // Straying is final: the press is forgotten, so coming back to where it began makes no click.
    // A move of 3 by 4 points travels 5 and ends the press; exactly 4 still counts.
    if (std::hypot(now.x - pressLocation_->x, now.y - pressLocation_->y) > kClickSlop) pressLocation_.reset();
}

bool PlainBlockApplicationCell::accessibilityPerformPress() {
    if (!slot_.application || !slot_.onLaunch) return false;
    slot_.onLaunch(slot_.application->resolved.application.url);
    return true;
}

void PlainBlockApplicationCell::mouseUp(const ui::Event& event) {
    // The release point is tested like a drag, for a pointer that moved with no drag event before
    // it.
    mouseDragged(event);
    if (!pressLocation_) return;
    pressLocation_.reset();
    if (slot_.application) {
        if (slot_.onLaunch) slot_.onLaunch(slot_.application->resolved.application.url);
    } else if (slot_.onEmptyClick) {
        slot_.onEmptyClick();
    }
}

}  // namespace vintrel
