/*
 * Answers the root's questions about input, dimming and scale from the session state, settings and
 * sizes passed in, keeping nothing between calls. The predicates differ in whether they read a
 * surface's content or its presented flag, which matters while a surface opens or closes.
 */
#include "panel/PanelSessionDerived.h"

#include <cmath>

#include "grid/GridLayoutEngine.h"
#include "grid/GridLayoutStyle.h"

namespace vintrel::PanelSessionDerived {

// Content alone blocks the gesture, so a dialog counts from before its flag is raised until its
// content is cleared.
bool blocksEditingGesture(const PanelSessionState& s) {
    return (s.expandedBlockID && s.isExpandedBlockPresented) || s.isShowingSettings || s.settingsBlockID ||
           s.isAddingBlock || s.settingsConfirmation || s.isShowingImportResult || s.contextRenameTarget ||
           s.deletionApplicationID || s.contextDeleteBlockID;
}

bool hasPresentedSystemModal(const PanelSessionState& s) {
    return s.isApplicationDeletionPresented || s.isDashboardSettingsPresented || s.isBlockSettingsPresented ||
           s.isRenamePresented || s.isBlockDeletionPresented || s.isSettingsConfirmationPresented ||
           s.isImportResultPresented;
}

bool presentsSettingsWindow(const PanelSessionState& s) { return s.isShowingSettings && s.isDashboardSettingsPresented; }

bool presentsKeyTakingSurface(const PanelSessionState& s) {
    // The settings window is one too: its Close takes Escape, as every dialog's Cancel does.
    const bool dialog = s.isApplicationDeletionPresented || s.isBlockSettingsPresented || s.isRenamePresented ||
                        s.isBlockDeletionPresented || s.isSettingsConfirmationPresented || s.isImportResultPresented;
    return dialog || presentsSettingsWindow(s) || (s.isAddingBlock && s.isBlockCreationPresented);
}

// The order decides when surfaces overlap: a dialog over a presented expanded block gives 0.44,
// not 0.36 or a sum.
double chromeDimmingTarget(const PanelSessionState& s) {
    if (hasPresentedSystemModal(s)) return 0.44;
    if (s.isAddingBlock && s.isBlockCreationPresented) return 0.34;
    if (!s.expandedBlockID) return 0;
    return s.isExpandedBlockPresented ? 0.36 : 0;
}

double galleryApplicationTitleFontSize(const DashboardSettings& settings, graphics::Size viewport) {
    // Written as a negated test so that a NaN size also falls back to the plain setting.
    if (!(viewport.width > 0 && viewport.height > 0)) return settings.applicationTitleFontSize;
    // Scales with the tile width: a size of 14 stays 14 at an item width of 126 and becomes 7 at
    // 63.
    return settings.applicationTitleFontSize * mainGridGeometry(settings, viewport).itemSize.width / 126;
}

GridGeometry mainGridGeometry(const DashboardSettings& settings, graphics::Size viewport) {
    return GridLayoutEngine{settings.gridSize}.geometry(
        viewport, GridLayoutStyle::pageGrid(settings.pageGridTopInset, settings.pageGridBottomInset));
}

double layoutScale(double windowHeight) {
    // A height of 1080 gives 1.2. NaN already fails the comparison, but infinity passes it and
    // needs the isfinite test.
    return windowHeight > 0 && std::isfinite(windowHeight) ? windowHeight / canvasHeight : 1;
}

}  // namespace vintrel::PanelSessionDerived
