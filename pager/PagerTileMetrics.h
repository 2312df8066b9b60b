#pragma once

// A tile's measures at the page's reference size, and the blocks' place above tiles: the pages,
// the drop artwork, resize previews, drop targets and drags must draw tiles alike.
namespace vintrel::pager_tile {

inline constexpr double kReferenceCell = 126;
inline constexpr double kTileWidth = 112;
inline constexpr double kTileHeight = 126;
inline constexpr double kCaptionBand = 28;
inline constexpr double kBlockZPosition = 100;

}  // namespace vintrel::pager_tile
