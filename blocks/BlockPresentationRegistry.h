#pragma once
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>

#include "blocks/CompactBlockRendering.h"
#include "blocks/CompactGridBlockRenderer.h"

namespace vintrel {

// The one entry point for drawing compact blocks: picks the renderer by the block's compact
// presentation kind and draws the settings block's plain tile itself. Created on first use
// and kept for the life of the process; it holds only its renderers. Main thread only.
class BlockPresentationRegistry {
public:
    static BlockPresentationRegistry& shared();
    BlockPresentationRegistry(const BlockPresentationRegistry&) = delete;
    BlockPresentationRegistry& operator=(const BlockPresentationRegistry&) = delete;

    // Draws `block` for `frame` (page coordinates). A "builtin.settings" block gets the plain
    // settings tile whatever its presentation; an unknown kind is drawn as a compact grid; a
    // layout scale at or below 0.01 is raised to 0.01. `pageCaptionWidth` reaches only the
    // standard-group renderer. Never throws; the caller owns the new tree.
    CompactBlockRenderResult makeCompactLayer(const DashboardBlockSnapshot& block, const graphics::Rect& frame,
                                              const CompactBlockRenderOptions& options,
                                              std::optional<double> pageCaptionWidth = std::nullopt) const;

    const std::unordered_map<std::string, std::shared_ptr<CompactBlockRendering>>& compactRenderers() const {
        return compactRenderers_;
    }
    const std::shared_ptr<CompactGridBlockRenderer>& fallbackRenderer() const { return fallbackRenderer_; }

    // The settings block's tile: an empty layer with a fixed corner radius, over which the
    // caller hosts the settings view.
    static CompactBlockRenderResult settingsTile(const graphics::Rect& frame);

private:
    BlockPresentationRegistry();

    std::unordered_map<std::string, std::shared_ptr<CompactBlockRendering>> compactRenderers_;
    std::shared_ptr<CompactGridBlockRenderer> fallbackRenderer_;
};

}  // namespace vintrel
