#pragma once
#include <cstddef>
#include <optional>
#include <vector>

#include "platform/graphics/Geometry.h"
#include "platform/graphics/Image.h"

namespace vintrel::system {

// The icon of a file as the workspace hands it out: every representation the icon file holds
// (an ICNS file holds one per size), in file order. A plain value; images are shared.
class WorkspaceIcon {
public:
    WorkspaceIcon() = default;
    explicit WorkspaceIcon(std::vector<graphics::Image> representations, bool isGeneric = false);

    const std::vector<graphics::Image>& representations() const { return representations_; }
    // True for the icon we draw ourselves when a file has none of its own.
    bool isGeneric() const { return isGeneric_; }

    // The representation the icon itself prefers for a rectangle of `pixels`: the smallest
    // that covers it in both directions, else the largest; nullopt without representations.
    std::optional<std::size_t> bestRepresentationIndex(graphics::Size pixels) const;
    // The representation with the greatest shorter side, the earlier one on ties.
    std::optional<std::size_t> largestRepresentationIndex() const;
    // The icon as one image (its largest representation); null without representations.
    graphics::Image image() const;

private:
    std::vector<graphics::Image> representations_;
    bool isGeneric_ = false;
};

}  // namespace vintrel::system
