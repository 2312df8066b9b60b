#pragma once

// Measures the opened block's panel, its transition and its cells share, so the flight lands
// exactly on the panel at rest.
namespace vintrel::expanded_block {

inline constexpr double kPanelCornerRadius = 30;
inline constexpr double kHeaderTitleFontSize = 34;
inline constexpr double kHeaderSpacing = 16;  // between the title column and the settings button
inline constexpr double kTitleCountSpacing = 3;
inline constexpr double kTileCaptionHeight = 28;
inline constexpr double kTapSlop = 4;  // a press and release this close is a click

}  // namespace vintrel::expanded_block
