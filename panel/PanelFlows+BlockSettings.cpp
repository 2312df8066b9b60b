// The block settings sheet: opening, the resize check, applying and closing.
#include "panel/PanelFlows.h"
#include "store/DashboardStore.h"
#include "store/LocalizedErrorDescription.h"

namespace vintrel {

// The block is recorded before the presentation is asked for, and the condition compares it again:
// if another block was chosen or the choice was cleared meanwhile, the condition is false.
void PanelFlows::presentBlockSettings(const BlockID& block) {
    state_.settingsBlockID = block;
    presentOnNextTurn(&PanelSessionState::isBlockSettingsPresented,
                      [block](const PanelSessionState& state) { return state.settingsBlockID == block; });
}

void PanelFlows::dismissBlockSettings(const BlockID& block, std::function<void()> completion) {
    // A request for another block, or for a sheet that is not up, is ignored, and its completion
    // is not called.
    if (state_.settingsBlockID != block || !state_.isBlockSettingsPresented) return;
    dismissSurface(&PanelSessionState::isBlockSettingsPresented,
                   [block, completion = std::move(completion)](PanelFlows& self) {
                       // Opened for another block meanwhile: that sheet stays.
                       if (self.state_.settingsBlockID != block) return;
                       // Cleared in the callback, not before the dismissal starts, so the state
                       // still names the block until then.
                       self.state_.settingsBlockID.reset();
                       self.state_.blockSettingsError.reset();
                       self.changed();
                       if (completion) completion();
                   });
}

// When the store throws, the sheet stays up with the error text, so the user's input can be
// corrected. Success clears the editing error and starts the dismissal, whose callback clears any
// earlier settings error.
void PanelFlows::applyBlockSettings(const BlockID& block, const BlockSettingsUpdate& update) {
    try {
        store().updateBlockSettings(block, update);
    } catch (...) {
        state_.blockSettingsError = localizedErrorDescription(std::current_exception());
        changed();
        return;
    }
    state_.editingError.reset();
    changed();
    dismissBlockSettings(block, nullptr);
}

// Turns the store's exception into a text for the caller and leaves the panel's state untouched;
// none means the store raised no objection.
std::optional<std::string> PanelFlows::validateBlockResize(const BlockID& block, const GridSpan& span) const {
    try {
        store().validateBlockResize(block, span, std::nullopt);
    } catch (...) {
        return localizedErrorDescription(std::current_exception());
    }
    return std::nullopt;
}

}  // namespace vintrel
