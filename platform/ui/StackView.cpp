/*
 * Gives each visible entry a frame and answers how large the stack itself wants to be. A pass
 * starts in measure(), which pairs the visible entries with the sizes they ask for; in a row or
 * column mainLengths() then adjusts them along the main axis, and placeAcross() settles the other
 * axis. An overlay has no main axis and uses placeAcross() both ways. layout() and
 * heightForWidth() share these helpers, so they agree on the widths that items' heights follow,
 * while fittingSize() works from the asked sizes alone. Changes to the entries or settings only
 * ask for a new layout.
 */
#include "platform/ui/StackView.h"

#include <algorithm>
#include <cmath>

namespace vintrel::ui {

using graphics::Rect;
using graphics::Size;

void StackView::setSpacing(double spacing) {
    // A spacing that is not finite counts as 0, since it would spread through the running cursor
    // into the frames that follow. A negative one is kept and lets neighbours overlap.
    spacing_ = std::isfinite(spacing) ? spacing : 0;
    setNeedsLayout(true);
}

void StackView::setAlignment(Alignment alignment) {
    alignment_ = alignment;
    setNeedsLayout(true);
}

void StackView::setPadding(graphics::EdgeInsets padding) {
    padding_ = padding;
    setNeedsLayout(true);
}

void StackView::addArrangedSubview(const std::shared_ptr<View>& view, StackItem item) {
    if (!view) return;
    // A view has at most one entry: adding it again moves it to the end with the new sizing.
    removeArrangedSubview(view);
    entries_.push_back({view, item, false});
    addSubview(view);
    setNeedsLayout(true);
}

void StackView::addSpacer(double minLength) {
    auto spacer = View::create();
    StackItem item;
    // Both minimums are set, so the spacer works in a row and in a column alike; the length
    // therefore also counts across the stack.
    item.minWidth = item.minHeight = std::max(0.0, minLength);
    entries_.push_back({spacer, item, true});
    addSubview(spacer);
    setNeedsLayout(true);
}

void StackView::removeArrangedSubview(const std::shared_ptr<View>& view) {
    auto it = std::find_if(entries_.begin(), entries_.end(), [&](const Entry& e) { return e.view == view; });
    if (it == entries_.end()) return;
    // The entry goes before the view is detached, so willRemoveSubview() has nothing left to erase
    // for it. A view that has since moved to another parent loses its entry here but stays where
    // it is.
    entries_.erase(it);
    if (view->superview().get() == this) view->removeFromSuperview();
    setNeedsLayout(true);
}

void StackView::willRemoveSubview(const std::shared_ptr<View>& view) {
    // A view taken away by other means stops being arranged too.
    entries_.erase(std::remove_if(entries_.begin(), entries_.end(), [&](const Entry& e) { return e.view == view; }),
                   entries_.end());
    setNeedsLayout(true);
}

std::vector<std::shared_ptr<View>> StackView::arrangedSubviews() const {
    std::vector<std::shared_ptr<View>> result;
    for (const auto& e : entries_)
        if (!e.spacer) result.push_back(e.view);
    return result;
}

void StackView::setItem(const std::shared_ptr<View>& view, StackItem item) {
    for (auto& e : entries_)
        if (e.view == view) e.item = item;
    setNeedsLayout(true);
}

// The size an entry asks for before any room is shared out.
Size StackView::itemSize(const Entry& entry) const {
    // A spacer's own view is never asked for a size; its minimums are all it claims.
    if (entry.spacer) return {entry.item.minWidth, entry.item.minHeight};
    const Size fitting = entry.view->fittingSize();
    const auto axis = [](std::optional<double> fixed, double fit, double min, double max) {
        if (fixed) return std::max(0.0, *fixed);
        // The maximum is applied after the minimum, so it wins when the two conflict: fitting 50,
        // minimum 80 and maximum 60 give 60. A negative or infinite maximum does not limit the
        // asked size; an infinite one matters later, when room is shared out.
        double v = std::max(fit, min);
        if (max >= 0 && std::isfinite(max)) v = std::min(v, max);
        return v;
    };
    return {axis(entry.item.width, fitting.width, entry.item.minWidth, entry.item.maxWidth),
            axis(entry.item.height, fitting.height, entry.item.minHeight, entry.item.maxHeight)};
}

Size StackView::fittingSize() const {
    double main = 0, cross = 0;
    std::size_t shown = 0;
    for (const auto& e : entries_) {
        if (e.view->isHidden()) continue;
        const Size s = itemSize(e);
        ++shown;
        if (orientation_ == Orientation::vertical) {
            main += s.height;
            cross = std::max(cross, s.width);
        } else if (orientation_ == Orientation::horizontal) {
            main += s.width;
            cross = std::max(cross, s.height);
        } else {
            main = std::max(main, s.height);
            cross = std::max(cross, s.width);
        }
    }
    // Spacing lies only between shown entries, so a hidden one leaves no gap. A column of heights
    // 20 and 30.5 with spacing 8 and 10 points of padding above and below needs 78.5, rounded up
    // to 79 so that nothing is cut off.
    if (orientation_ != Orientation::overlay && shown > 1) main += spacing_ * double(shown - 1);
    const double w = (orientation_ == Orientation::horizontal ? main : cross) + padding_.left + padding_.right;
    const double h = (orientation_ == Orientation::horizontal ? cross : main) + padding_.top + padding_.bottom;
    return {std::ceil(w), std::ceil(h)};
}

namespace {
// Where an item lands across the stack: its offset and length in `available` points.
std::pair<double, double> placeAcross(StackView::Alignment alignment, double size, double available, double start,
                                      double max, bool fixed) {
    double length = size;
    // With fill, an item without a maximum takes all the room, and a finite maximum caps it: asked
    // 80 in 200 points with maximum 120 gives 120. A fixed length is kept as it is.
    if (alignment == StackView::Alignment::fill && !fixed)
        length = max >= 0 && std::isfinite(max) ? std::min(available, std::max(size, max)) : available;
    // An infinite maximum takes the whole room under the other alignments too, which leaves an
    // offset of 0.
    if (max > 0 && std::isinf(max) && !fixed) length = available;
    double offset = 0;
    // An item longer than the room gets a negative offset here and sticks out equally at both
    // ends; with trailing it sticks out at the start.
    if (alignment == StackView::Alignment::center) offset = (available - length) / 2;
    if (alignment == StackView::Alignment::trailing) offset = available - length;
    return {start + offset, length};
}
}  // namespace

// An item's height once its width is known: wrapping text needs the width to say.
double StackView::itemHeight(const Entry& entry, double width) const {
    if (entry.spacer) return entry.item.minHeight;
    if (entry.item.height) return std::max(0.0, *entry.item.height);
    // The limits follow the same order as in itemSize(), with the maximum winning over the
    // minimum.
    double h = std::max(entry.view->heightForWidth(width), entry.item.minHeight);
    if (entry.item.maxHeight >= 0 && std::isfinite(entry.item.maxHeight)) h = std::min(h, entry.item.maxHeight);
    return h;
}

// Main-axis lengths of the visible entries in `room` points: what each asks for, then the
// rest shared equally among the flexible ones (an item that reaches its maximum gives the
// rest back). `sizes` holds the asked sizes.
std::vector<double> StackView::mainLengths(const std::vector<const Entry*>& visible, const std::vector<graphics::Size>& sizes,
                                           double room) const {
    const bool vertical = orientation_ == Orientation::vertical;
    std::vector<double> lengths;
    double used = 0;
    std::vector<std::size_t> flexible;
    for (std::size_t i = 0; i < visible.size(); ++i) {
        const double length = vertical ? sizes[i].height : sizes[i].width;
        lengths.push_back(length);
        used += length;
        const StackItem& item = visible[i]->item;
        const bool fixed = vertical ? item.height.has_value() : item.width.has_value();
        const double max = vertical ? item.maxHeight : item.maxWidth;
        // The default maximum of -1 never exceeds the length, so an ordinary item keeps its asked
        // size. A spacer has that default as well and is flexible by its flag.
        if (!fixed && (visible[i]->spacer || max > length)) flexible.push_back(i);
    }
    if (visible.size() > 1) used += spacing_ * double(visible.size() - 1);
    double remaining = room - used;
    // Too little room in a row: the items that fill give way, down to their minimum, so the
    // fixed ones after them stay whole and inside (a long path beside fixed columns).
    if (!vertical && remaining < -1e-9) {
        std::vector<std::size_t> yielding;
        for (std::size_t i = 0; i < visible.size(); ++i) {
            const StackItem& item = visible[i]->item;
            // Only items with an infinite maximum width yield; spacers already stand at their
            // minimum.
            if (!visible[i]->spacer && !item.width && std::isinf(item.maxWidth) && lengths[i] > item.minWidth)
                yielding.push_back(i);
        }
        while (remaining < -1e-9 && !yielding.empty()) {
            // Each round splits the shortage equally, and items that reach their minimum drop out.
            // A path asking 150 (minimum 40) beside a fixed 50 in 100 points, without spacing, is
            // 100 short and shrinks to 50.
            const double share = -remaining / double(yielding.size());
            std::vector<std::size_t> still;
            for (std::size_t i : yielding) {
                const double take = std::min(share, lengths[i] - visible[i]->item.minWidth);
                lengths[i] -= take;
                remaining += take;
                if (lengths[i] - visible[i]->item.minWidth > 1e-9) still.push_back(i);
            }
            // If no item dropped out, each gave its full share and the shortage is covered up to
            // rounding, so another round would gain nothing.
            if (still.size() == yielding.size()) break;
            yielding = still;
        }
        // When the minimums are reached first, the lengths still add up to more than the room and
        // the row runs past its trailing edge.
        return lengths;
    }
    while (remaining > 1e-9 && !flexible.empty()) {
        // Two items of 40 in 200 points, without spacing, leave 120, a share of 60 each. If the
        // first has maximum 60 it takes only 20; the other 40 go to the second in the next round,
        // giving 60 and 140.
        const double share = remaining / double(flexible.size());
        std::vector<std::size_t> still;
        double given = 0;
        for (std::size_t i : flexible) {
            const StackItem& item = visible[i]->item;
            // A spacer's stored maximum is -1, which would make the added length negative, so it
            // counts as infinite here.
            const double max = visible[i]->spacer ? StackItem::infinity : (vertical ? item.maxHeight : item.maxWidth);
            const double add = std::min(share, max - lengths[i]);
            lengths[i] += add;
            given += add;
            if (max - lengths[i] > 1e-9) still.push_back(i);
        }
        remaining -= given;
        if (still.size() == flexible.size()) break;
        flexible = still;
    }
    return lengths;
}

// The visible entries with the sizes they ask for at `innerWidth` (heights of a column's
// items follow the width each will get).
void StackView::measure(double innerWidth, std::vector<const Entry*>& visible, std::vector<graphics::Size>& sizes) const {
    for (const auto& e : entries_) {
        if (e.view->isHidden()) continue;
        // These pointers lead into entries_ and hold only until an entry is added or removed, so
        // they must not outlive the pass.
        visible.push_back(&e);
        Size s = itemSize(e);
        if (orientation_ != Orientation::horizontal) {
            // This is the width layout() will give the item, so its text is measured at the width
            // it is shown with. A row's widths are not known until mainLengths() has run, so its
            // heights are worked out afterwards.
            const double w =
                placeAcross(alignment_, s.width, innerWidth, 0, e.item.maxWidth, e.item.width.has_value()).second;
            s.height = itemHeight(e, w);
        }
        sizes.push_back(s);
    }
}

double StackView::heightForWidth(double width) const {
    const double inner = std::max(0.0, width - padding_.left - padding_.right);
    std::vector<const Entry*> visible;
    std::vector<Size> sizes;
    measure(inner, visible, sizes);
    double height = 0;
    if (orientation_ == Orientation::vertical) {
        for (const Size& s : sizes) height += s.height;
        if (visible.size() > 1) height += spacing_ * double(visible.size() - 1);
    } else if (orientation_ == Orientation::overlay) {
        for (const Size& s : sizes) height = std::max(height, s.height);
    } else {
        const auto lengths = mainLengths(visible, sizes, inner);
        // A row is as tall as its tallest item at its final width, since an item that had to yield
        // may wrap onto more lines.
        for (std::size_t i = 0; i < visible.size(); ++i) height = std::max(height, itemHeight(*visible[i], lengths[i]));
    }
    return std::ceil(height + padding_.top + padding_.bottom);
}

void StackView::layout() {
    const Rect inner{padding_.left, padding_.top, std::max(0.0, bounds().size.width - padding_.left - padding_.right),
                     std::max(0.0, bounds().size.height - padding_.top - padding_.bottom)};
    std::vector<const Entry*> visible;
    std::vector<Size> sizes;
    measure(inner.size.width, visible, sizes);

    if (orientation_ == Orientation::overlay) {
        for (std::size_t i = 0; i < visible.size(); ++i) {
            const Entry& e = *visible[i];
            // One alignment serves both axes: center centres the item both ways, and leading puts
            // it at the top leading corner.
            auto [x, w] = placeAcross(alignment_, sizes[i].width, inner.size.width, inner.origin.x, e.item.maxWidth, e.item.width.has_value());
            auto [y, h] = placeAcross(alignment_, sizes[i].height, inner.size.height, inner.origin.y, e.item.maxHeight, e.item.height.has_value());
            e.view->setFrame({x, y, w, h});
        }
        return;
    }

    const bool vertical = orientation_ == Orientation::vertical;
    const auto lengths = mainLengths(visible, sizes, vertical ? inner.size.height : inner.size.width);
    double cursor = vertical ? inner.origin.y : inner.origin.x;
    for (std::size_t i = 0; i < visible.size(); ++i) {
        const Entry& e = *visible[i];
        if (vertical) {
            auto [x, w] = placeAcross(alignment_, sizes[i].width, inner.size.width, inner.origin.x, e.item.maxWidth, e.item.width.has_value());
            e.view->setFrame({x, cursor, w, lengths[i]});
        } else {
            // The height in `sizes` came from the fitting size; it is asked again now that the
            // final width is known.
            const double height = itemHeight(e, lengths[i]);
            auto [y, h] = placeAcross(alignment_, height, inner.size.height, inner.origin.y, e.item.maxHeight, e.item.height.has_value());
            e.view->setFrame({cursor, y, lengths[i], h});
        }
        cursor += lengths[i] + spacing_;
    }
}

}  // namespace vintrel::ui
