/*
 * Lays out a column of rows from heights asked for up front, and makes a row's view once scrolling
 * brings it near. reload fills offsets_ and heights_, always equal in length, and the frame size,
 * row rectangles and search for visible rows all read them. A layout pass, or a bounds change of
 * the observed clip view, fits the frame first and then builds. Built rows stay in built_ until
 * the next reload.
 */
#include "platform/ui/LazyListView.h"

#include <algorithm>

#include "platform/ui/ClipView.h"

namespace vintrel::ui {

using graphics::Rect;

void LazyListView::reload(std::size_t count) {
    for (auto& [index, row] : built_) row->removeFromSuperview();
    built_.clear();
    offsets_.clear();
    heights_.clear();
    offsets_.reserve(count);
    heights_.reserve(count);
    double y = metrics_.padding.top;
    for (std::size_t i = 0; i < count; ++i) {
        // A missing height function or a negative height counts as 0; with spacing of 0 or more,
        // offsets_ stays sorted, as the binary search in buildVisibleRows needs.
        const double h = std::max(0.0, rowHeight_ ? rowHeight_(i) : 0);
        offsets_.push_back(y);
        heights_.push_back(h);
        y += h + metrics_.spacing;
    }
    fitToClip();
    setNeedsLayout(true);
}

double LazyListView::contentHeight() const {
    if (offsets_.empty()) return metrics_.padding.top + metrics_.padding.bottom;
    // With padding 10 above and below, spacing 4 and heights 20 and 30, the offsets are 10 and 34
    // and the result is 74: no spacing follows the last row.
    return offsets_.back() + heights_.back() + metrics_.padding.bottom;
}

Rect LazyListView::rowRect(std::size_t index) const {
    if (index >= offsets_.size()) return Rect::null();
    const double width = std::max(0.0, bounds().size.width - metrics_.padding.left - metrics_.padding.right);
    return {metrics_.padding.left, offsets_[index], width, heights_[index]};
}

std::shared_ptr<View> LazyListView::builtRow(std::size_t index) const {
    auto it = built_.find(index);
    return it == built_.end() ? nullptr : it->second;
}

void LazyListView::viewDidMoveToSuperview() {
    if (auto old = std::dynamic_pointer_cast<ClipView>(observedClip_.lock())) old->boundsDidChangeSignal().disconnect(clipToken_);
    clipToken_ = 0;
    observedClip_.reset();
    auto clip = std::dynamic_pointer_cast<ClipView>(superview());
    if (!clip) return;
    observedClip_ = clip;
    // The connection holds the list weakly, so the clip view's signal does not keep it alive.
    std::weak_ptr<LazyListView> weak = sharedAs<LazyListView>();
    clipToken_ = clip->boundsDidChangeSignal().connect([weak] {
        if (auto self = weak.lock()) {
            self->fitToClip();
            self->buildVisibleRows();
        }
    });
    fitToClip();
}

// As wide as the clip view, as tall as its rows.
void LazyListView::fitToClip() {
    auto clip = observedClip_.lock();
    const double width = clip ? clip->bounds().size.width : frame().size.width;
    const graphics::Size size{width, contentHeight()};
    // layout comes through here on each pass; without this exit each one would ask the scroll view
    // for another.
    if (size == frame().size) return;
    setFrameSize(size);
    // The scroll view around the clip sizes its scroller by this height.
    if (clip)
        if (auto scroll = clip->superview()) scroll->setNeedsLayout(true);
}

void LazyListView::layout() {
    fitToClip();
    for (auto& [index, row] : built_) row->setFrame(rowRect(index));
    buildVisibleRows();
}

void LazyListView::buildVisibleRows() {
    if (offsets_.empty() || !builder_) return;
    Rect visible = visibleRect();
    if (visible.isNull()) {
        // Not on screen yet: the top of the list is what shows first.
        auto clip = observedClip_.lock();
        visible = {0, 0, bounds().size.width, clip ? clip->bounds().size.height : 0};
    }
    const double margin = visible.size.height;
    const double top = visible.minY() - margin, bottom = visible.maxY() + margin;
    // The row before the first one starting past top may still reach across it: with offsets 0,
    // 50, 100 and top 60 the search stops at 2 and building starts at 1.
    auto first = std::upper_bound(offsets_.begin(), offsets_.end(), top);
    std::size_t index = first == offsets_.begin() ? 0 : std::size_t(first - offsets_.begin()) - 1;
    for (; index < offsets_.size() && offsets_[index] <= bottom; ++index) {
        if (built_.count(index)) continue;
        auto row = builder_(index);
        // A row the builder declines is not recorded, so the next pass asks for it again.
        if (!row) continue;
        built_.emplace(index, row);
        addSubview(row);
        row->setFrame(rowRect(index));
    }
}

}  // namespace vintrel::ui
