#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "grid/ExpandedBlockGridGeometry.h"

namespace vintrel {

// The caption widths of an expanded grid, remembered with everything they depend on, so that
// a layout pass with unchanged inputs costs one comparison. One entry: any change of
// geometry, font size, spacing, names, order or indices replaces it. Main thread only.
class ExpandedBlockCaptionLayoutCache {
public:
    struct Item {
        std::int64_t index = 0;  // the application's slot in the grid, row-major
        std::string name;
        friend bool operator==(const Item&, const Item&) = default;
    };
    struct Key {
        ExpandedBlockGridGeometry grid;
        double fontSize = 0;
        double minimumSpacing = 0;
        std::vector<Item> items;
        friend bool operator==(const Key&, const Key&) = default;
    };

    // Caption width in points by item index. Names are measured through the program-wide
    // caption-width memo, so a change of spacing alone measures no name again.
    const std::unordered_map<std::int64_t, double>& widths(const Key& key);

    const std::optional<Key>& key() const { return key_; }

private:
    std::optional<Key> key_;
    std::unordered_map<std::int64_t, double> result_;
};

}  // namespace vintrel
