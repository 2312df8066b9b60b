/*
 * Brings the panel's surfaces in line with the session state, creating, keeping or removing each
 * one. A pass enters through update, which derives a key for each dialog from the state and the
 * store and lets place compare it with the key shown. The expanded block and the picker follow,
 * with their own rules for when a view is reused. Surfaces survive from pass to pass while their
 * subject stays the same, so repeated passes refresh their values without rebuilding them.
 */
#include "panel/PanelSurfaceHost.h"

#include "panel/DashboardModalDimmer.h"
#include "store/DashboardStore.h"
#include "ui-kit/DashboardSystemDialogKit.h"

namespace vintrel {

namespace {
// Unscoped, so the names index dialogs_ and the holders directly. The order must match
// Holders::dialogs, or a dialog lands in another one's layer.
enum DialogSlot : std::size_t {
    blockSettingsSlot, settingsSlot, renameSlot, applicationDeletionSlot, blockDeletionSlot, importConfirmationSlot,
    importResultSlot,
};

// The mask makes the view follow later size changes of the holder, so the frame is set only once,
// here.
void fill(const std::shared_ptr<ui::View>& holder, const std::shared_ptr<ui::View>& view) {
    view->setFrame(holder->bounds());
    view->setAutoresizingMask(ui::AutoresizingMask::width | ui::AutoresizingMask::height);
    holder->addSubview(view);
}
}  // namespace

PanelSurfaceHost::PanelSurfaceHost(Holders holders, const PanelServices& services)
    : holders_(std::move(holders)), services_(services) {}

void PanelSurfaceHost::place(std::size_t index, const std::optional<std::string>& key,
                             const std::function<std::shared_ptr<ui::View>()>& make, bool isPresented,
                             bool isInteractive) {
    Dialog& dialog = dialogs_[index];
    // An equal key keeps the modal and whatever its content holds. Going from "block:A" to
    // "block:B" discards the modal and builds another; going to no key only discards it.
    if (key != dialog.key) {
        if (dialog.modal) dialog.modal->removeFromSuperview();
        dialog.modal = nullptr;
        // Cleared before the factory runs and set only after it delivers, so a factory that
        // returns null leaves no key and is asked again on the next pass.
        dialog.key.reset();
        if (key) {
            // Enters hidden; the flag raised later animates it in.
            if (auto content = make()) {
                dialog.modal = DashboardSystemModal::create(false, isInteractive, std::move(content));
                fill(holders_.dialogs[index], dialog.modal);
                dialog.key = key;
            }
        }
    }
    // The flags are passed on in every call, not just when the key changes, since presentation can
    // change while the subject stays.
    if (!dialog.modal) return;
    dialog.modal->setInteractive(isInteractive);
    dialog.modal->setPresented(isPresented);
}

void PanelSurfaceHost::update(PanelFlows& flows, const Pass& pass) {
    const PanelSessionState& state = flows.state();
    DashboardStore& store = flows.store();

    // 1. The block settings sheet, while its block is on a page.
    std::optional<std::string> sheetKey;
    // Losing either the block or its placement empties the key, so an open sheet leaves the tree
    // on the next pass.
    if (state.settingsBlockID && store.blockSnapshot(*state.settingsBlockID) && store.blockPlacement(*state.settingsBlockID))
        sheetKey = state.settingsBlockID->uuidString();
    // The factory runs only when there is a key, and a key requires settingsBlockID, so the
    // dereference finds a value. The factories below rely on the same rule.
    place(blockSettingsSlot, sheetKey, [&] { return PanelSurfaces::blockSettingsSheet(flows, *state.settingsBlockID); },
          state.isBlockSettingsPresented, true);
    if (auto& modal = dialogs_[blockSettingsSlot].modal) {
        // The cast is unchecked: it depends on this slot being filled by blockSettingsSheet alone.
        auto sheet = std::static_pointer_cast<BlockSettingsOverlay>(modal->content());
        sheet->setErrorMessage(state.blockSettingsError);
        sheet->setOfferedHeight(pass.dialogAreaHeight);
    }

    // 2. The settings overlay, made by the settings subsystem and handed fresh inputs each pass.
    const auto settingsInputs = PanelSurfaces::settingsOverlayInputs(flows, pass.openURL);
    // This is a second reference beside the modal's, so it has to be dropped as well when the
    // overlay goes.
    if (!state.isShowingSettings) settings_ = nullptr;
    // The key is constant because there is a single settings subject. While an import confirmation
    // is pending above it, the overlay stays visible but takes no interaction.
    place(settingsSlot, state.isShowingSettings ? std::optional<std::string>("settings") : std::nullopt,
          [&]() -> std::shared_ptr<ui::View> {
              if (!services_.makeSettingsOverlay) return nullptr;
              settings_ = services_.makeSettingsOverlay(settingsInputs);
              return settings_;
          },
          state.isDashboardSettingsPresented, !state.settingsConfirmation);
    if (settings_ && dialogs_[settingsSlot].modal) settings_->update(settingsInputs);

    // 3. The rename dialog.
    std::optional<std::string> renameKey;
    // The prefix keeps application and block subjects apart even if their identifiers had the same
    // text.
    if (const auto& target = state.contextRenameTarget)
        renameKey = (target->isApplication() ? "application:" + target->applicationID()->uuidString()
                                             : "block:" + target->blockID()->uuidString());
    place(renameSlot, renameKey, [&] { return PanelSurfaces::renameDialog(flows, *state.contextRenameTarget); },
          state.isRenamePresented, true);
    if (auto& modal = dialogs_[renameSlot].modal)
        std::static_pointer_cast<DashboardRenameOverlay>(modal->content())->setErrorMessage(state.renameError);

    // 4. The uninstall sheet, while the store resolves its application.
    std::optional<std::string> deletionKey;
    // The application is looked up on each pass, so the sheet goes once the store no longer
    // resolves it.
    if (state.deletionApplicationID && store.application(*state.deletionApplicationID))
        deletionKey = state.deletionApplicationID->uuidString();
    place(applicationDeletionSlot, deletionKey,
          [&] { return PanelSurfaces::applicationDeletionDialog(flows, *state.deletionApplicationID, pass.onRevealInFinder); },
          state.isApplicationDeletionPresented, true);

    // 5. The block deletion confirmation, while the block exists.
    std::optional<std::string> blockDeletionKey;
    if (state.contextDeleteBlockID && store.blockSnapshot(*state.contextDeleteBlockID))
        blockDeletionKey = state.contextDeleteBlockID->uuidString();
    place(blockDeletionSlot, blockDeletionKey,
          [&] { return PanelSurfaces::blockDeletionConfirmation(flows, *state.contextDeleteBlockID); },
          state.isBlockDeletionPresented, true);

    // 6 and 7. The import confirmation and its notice.
    place(importConfirmationSlot, state.settingsConfirmation ? std::optional<std::string>("import") : std::nullopt,
          [&] { return PanelSurfaces::importConfirmation(flows, *state.settingsConfirmation); },
          state.isSettingsConfirmationPresented, true);
    place(importResultSlot, state.isShowingImportResult ? std::optional<std::string>("restored") : std::nullopt,
          [&] { return PanelSurfaces::importResultNotice(flows); }, state.isImportResultPresented, true);

    updateExpandedBlock(flows, pass);
    updatePicker(flows, pass);
}

void PanelSurfaceHost::updateExpandedBlock(PanelFlows& flows, const Pass& pass) {
    const PanelSessionState& state = flows.state();
    // A pressed block has its overlay already, unpresented, so it has measured its frames by
    // the click.
    std::optional<BlockID> id = state.expandedBlockID;
    // An opened block takes precedence over a pressed one. When a press on block A becomes its
    // opening, the id is A both times, so the overlay prepared during the press is kept.
    if (!id && state.preparedBlockSource) id = state.preparedBlockSource->blockID();
    std::optional<DashboardBlockSnapshot> block;
    if (id) block = flows.displayedExpandedBlock(*id);
    // With no displayable block or no factory the id becomes empty, which takes down an existing
    // overlay just below.
    if (!block || !services_.makeExpandedBlockOverlay) id.reset();

    if (id != expandedKey_ && expanded_) {
        // Removing the old overlay is its disappearance.
        expanded_->removeFromSuperview();
        expanded_ = nullptr;
    }
    // Stored even if the factory then returns null; creation depends on expanded_ being empty, so
    // the next pass tries again.
    expandedKey_ = id;
    if (!id) return;
    PanelSurfaces::ExpandedBlockContext context;
    context.block = std::move(*block);
    context.mainGrid = pass.mainGrid;
    context.isEditing = pass.isEditing;
    context.suppressesDimming = pass.hasPresentedSystemModal;
    context.glassButtonIconSize = pass.settings.glassButtonIconSize;
    context.backdrops = pass.backdrops;
    context.onLaunch = pass.onLaunch;
    context.onPageCoverChanged = pass.onExpandedBlockCoverChanged;
    const auto inputs = PanelSurfaces::expandedBlockOverlayInputs(flows, std::move(context), pass.editing);
    if (!expanded_) {
        expanded_ = services_.makeExpandedBlockOverlay(inputs);
        if (!expanded_) return;
        fill(holders_.expandedBlock, expanded_);
    }
    // Also runs right after creation, so new and reused overlays take the same path.
    expanded_->update(inputs);
    // An opened block keeps Tab among its own controls; the pages beneath wait.
    expanded_->setKeyViewLoopScope(inputs.isPresented);
}

void PanelSurfaceHost::updatePicker(PanelFlows& flows, const Pass& pass) {
    const PanelSessionState& state = flows.state();
    if (!state.isAddingBlock) {
        // The dimmer and the picker sit in separate holders, so each is removed on its own;
        // dropping both lets the next opening start anew.
        if (picker_) picker_->removeFromSuperview();
        if (dimmer_) dimmer_->removeFromSuperview();
        picker_ = nullptr;
        dimmer_ = nullptr;
        return;
    }
    if (!picker_) {
        // A new picker each time it enters, so its content choice starts at "manual".
        dimmer_ = DashboardModalDimmer::create(0.34, [weak = std::weak_ptr<PanelFlows>(flows.shared_from_this())] {
            if (auto self = weak.lock()) self->dismissBlockCreation(nullptr);
        });
        fill(holders_.pickerDimmer, dimmer_);
        // Built only on entry: grid size, backdrops and font sizes are those of the pass that
        // opened the picker, and later passes hand over just the error text.
        auto inputs = PanelSurfaces::blockCreationInputs(flows, pass.gridSize, pass.backdrops,
                                                         pass.settings.glassButtonIconSize,
                                                         pass.galleryApplicationTitleFontSize);
        inputs.canvas = holders_.canvas;
        picker_ = BlockCreationOverlay::create(std::move(inputs));
        picker_->setKeyViewLoopScope(true);
        fill(holders_.picker, picker_);
    }
    picker_->setErrorMessage(state.blockCreationError);
}

}  // namespace vintrel
