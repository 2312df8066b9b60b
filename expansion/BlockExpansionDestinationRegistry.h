#pragma once
#include <functional>
#include <memory>
#include <unordered_map>

#include "expansion/BlockExpansionElementID.h"
#include "platform/ui/View.h"

namespace vintrel {

// Where the expanded block's element views register the destination ids they stand for. The
// overlay owns one, hands it to its panel (which hands it on to the cells), and after each
// layout pass folds the frames of the registered views in view order: a later view publishing
// the same id wins. A view that is not in the overlay's tree, or is hidden, publishes nothing.
// Main thread only.
class BlockExpansionDestinationRegistry {
public:
    // The entries a view publishes when it lies at `frameInCanvas` (the overlay's top-down points).
    using Measure = std::function<BlockExpansionDestinations(const graphics::Rect& frameInCanvas)>;

    BlockExpansionDestinationRegistry() = default;
    BlockExpansionDestinationRegistry(const BlockExpansionDestinationRegistry&) = delete;
    BlockExpansionDestinationRegistry& operator=(const BlockExpansionDestinationRegistry&) = delete;

    // Registers `view` (held weakly) as the element `id`, its frame published as it is.
    void add(const std::shared_ptr<ui::View>& view, BlockExpansionElementID id);
    // Registers `view` with entries of its own making; replaces an earlier registration of it.
    void add(const std::shared_ptr<ui::View>& view, Measure measure);
    void remove(const ui::View& view);

    // Element views call this when their frames may have moved without a layout of the
    // overlay (a scroll, a layout of their own); the overlay then collects again.
    void setNeedsCollection() const {
        if (onNeedsCollection) onNeedsCollection();
    }
    std::function<void()> onNeedsCollection;

    // The frames of every registered view under `canvas`, in view order.
    BlockExpansionDestinations collect(const ui::View& canvas) const;

private:
    struct Entry {
        std::weak_ptr<ui::View> view;
        Measure measure;
    };
    void collect(const ui::View& view, const ui::View& canvas, BlockExpansionDestinations& result) const;
    std::unordered_map<const ui::View*, Entry> entries_;
};

}  // namespace vintrel
