/*
 * Maps views to functions that turn a frame into transition destinations, then walks a canvas's
 * tree to gather them. Entries are keyed by address but hold their views weakly, so a registration
 * does not keep a view alive. Walking the tree rather than the map gives duplicate ids a definite
 * winner.
 */
#include "expansion/BlockExpansionDestinationRegistry.h"

namespace vintrel {

void BlockExpansionDestinationRegistry::add(const std::shared_ptr<ui::View>& view, BlockExpansionElementID id) {
    add(view, [id = std::move(id)](const graphics::Rect& frame) { return BlockExpansionDestinations{{id, frame}}; });
}

void BlockExpansionDestinationRegistry::add(const std::shared_ptr<ui::View>& view, Measure measure) {
    if (!view) return;
    // Entries of views that have gone are dropped here rather than on a timer.
    std::erase_if(entries_, [](const auto& entry) { return entry.second.view.expired(); });
    entries_.insert_or_assign(view.get(), Entry{view, std::move(measure)});
}

void BlockExpansionDestinationRegistry::remove(const ui::View& view) { entries_.erase(&view); }

BlockExpansionDestinations BlockExpansionDestinationRegistry::collect(const ui::View& canvas) const {
    BlockExpansionDestinations result;
    if (!entries_.empty()) collect(canvas, canvas, result);
    return result;
}

void BlockExpansionDestinationRegistry::collect(const ui::View& view, const ui::View& canvas,
                                                BlockExpansionDestinations& result) const {
    // Returning here leaves out the hidden view's whole subtree.
    if (view.isHidden()) return;
    // A new, unregistered view may have the address of one that has gone; the expiry test stops it
    // from publishing the old entry.
    if (auto found = entries_.find(&view); found != entries_.end() && !found->second.view.expired()) {
        graphics::Rect frame = view.convertRectTo(view.bounds(), &canvas).standardized();
        // The canvas is read top-down whatever its own orientation.
        if (!canvas.isFlipped()) frame.origin.y = canvas.bounds().height() - frame.maxY();
        foldDestinations(result, found->second.measure(frame));
    }
    // Children are folded after their parent, so a descendant wins a shared id.
    for (const auto& child : view.subviews()) collect(*child, canvas, result);
}

}  // namespace vintrel
