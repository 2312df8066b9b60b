#pragma once
#include "document/DashboardSettings.h"
#include "grid/GridGeometry.h"
#include "panel/PanelSessionState.h"
#include "platform/graphics/Geometry.h"

namespace vintrel {

// The values the root derives from its session state on every pass, and the canvas geometry.
// Pure functions of their arguments.
namespace PanelSessionDerived {

// The long press that enters edit mode is refused while a surface is up (an expanded block
// only once presented; pending dialog contents count).
bool blocksEditingGesture(const PanelSessionState& state);
// How dark the launcher's chrome should be: a dialog's backdrop, the picker's dimmer or the
// expanded block's dimming, whichever is shown.
double chromeDimmingTarget(const PanelSessionState& state);
// Whether any of the seven in-panel dialogs is presented.
bool hasPresentedSystemModal(const PanelSessionState& state);
// Whether the settings window is up: asked for and presented.
bool presentsSettingsWindow(const PanelSessionState& state);
// Whether a dialog, the settings window or the block picker is presented, which then owns
// Escape and Return.
bool presentsKeyTakingSurface(const PanelSessionState& state);
// The title size the picker's previews draw with, matched to the main grid's tile scale.
double galleryApplicationTitleFontSize(const DashboardSettings& settings, graphics::Size mainGridViewportSize);
// The main grid's geometry in a viewport of that size, with the settings' grid and insets.
GridGeometry mainGridGeometry(const DashboardSettings& settings, graphics::Size viewport);

// The canvas is laid out 900 points high: window points per canvas point (1 for a height that
// is not positive and finite).
inline constexpr double canvasHeight = 900;
double layoutScale(double windowHeight);
// The content grows from 112 % to its natural size as the panel shows.
inline double contentScale(double progress) { return 1.12 - 0.12 * progress; }

}  // namespace PanelSessionDerived

}  // namespace vintrel
