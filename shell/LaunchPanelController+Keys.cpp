// The key monitor: undo and redo of layout edits, and what Escape, Return and keypad Enter do.
#include <cctype>

#include "platform/ui/KeyCodes.h"
#include "platform/ui/TextInputClient.h"
#include "platform/ui/View.h"
#include "platform/ui/Window.h"
#include "shell/ApplicationPagerInterface.h"
#include "shell/BlockApplicationSlotInterface.h"
#include "shell/DashboardShortcutRecorder.h"
#include "shell/LaunchPanel.h"
#include "shell/LaunchPanelController.h"
#include "shell/PanelModel.h"
#include "store/DashboardStore.h"

namespace vintrel {

namespace {

using namespace ui::ModifierFlag;

enum class HistoryChord { none, undo, redo };

// "z" by its characters (so Caps Lock changes nothing) with exactly Command, Command-Shift,
// Control or Control-Shift.
HistoryChord historyChord(const ui::Event& event) {
    std::string characters = event.charactersIgnoringModifiers();
    for (auto& ch : characters) ch = char(std::tolower(static_cast<unsigned char>(ch)));
    if (characters != "z") return HistoryChord::none;
    const std::uint32_t flags = event.modifierFlags() & (shift | control | option | command);
    if (flags == command || flags == control) return HistoryChord::undo;
    if (flags == (command | shift) || flags == (control | shift)) return HistoryChord::redo;
    return HistoryChord::none;
}

bool isEditingText(const std::shared_ptr<ui::Responder>& responder) {
    return dynamic_cast<ui::TextInputClient*>(responder.get()) != nullptr;
}

ApplicationPagerInterface* pagerOf(const std::shared_ptr<ui::Responder>& responder) {
    return dynamic_cast<ApplicationPagerInterface*>(responder.get());
}

bool hasBlockResize(const ApplicationPagerInterface* pager) {
    return pager && (pager->hasBlockResizeCandidate() || pager->hasBlockResizeState());
}

// The application cells of an opened block whose drags Escape concerns: one that runs a system
// drag, and the first that runs a drag Escape may still cancel.
struct EscapeCells {
    BlockApplicationSlotInterface* systemDrag = nullptr;
    BlockApplicationSlotInterface* cancellableDrag = nullptr;
};

// Walks the tree once; a system drag anywhere ends the walk, since it takes Escape whatever else
// runs.
void findEscapeCells(const std::shared_ptr<ui::View>& view, EscapeCells& found) {
    if (!view || found.systemDrag) return;
    if (auto* cell = dynamic_cast<BlockApplicationSlotInterface*>(view.get())) {
        if (cell->runsSystemDrag()) {
            found.systemDrag = cell;
            return;
        }
        if (!found.cancellableDrag && cell->runsCancellableDrag()) found.cancellableDrag = cell;
    }
    for (const auto& child : view->subviews()) findEscapeCells(child, found);
}

// The shortcut recorder takes every key while it listens.
bool isRecordingShortcut(const std::shared_ptr<ui::Responder>& responder) {
    const auto* recorder = dynamic_cast<const DashboardShortcutRecorder::RecorderButton*>(responder.get());
    return recorder && recorder->isRecording();
}

}  // namespace

std::optional<ui::Event> LaunchPanelController::handleKeyDown(const ui::Event& event) {
    // 1. Only presses meant for the launcher window while it is on screen.
    if (!isWindowVisible() || event.window().get() != panel_.get()) return event;
    const std::shared_ptr<ui::Responder> responder = panel_->firstResponder();
    // 2.
    if (isRecordingShortcut(responder)) return event;

    auto& store = model_->dashboardStore();
    ApplicationPagerInterface* pager = pagerOf(responder);
    const bool editingText = isEditingText(responder);

    // 3. Undo and redo, unless text is being typed or a pager is in the middle of something.
    if (const HistoryChord chord = historyChord(event); chord != HistoryChord::none) {
        const bool pagerBusy = pager && (pager->isTrackingGesture() || pager->hasActiveItemDrag() || hasBlockResize(pager));
        if (!editingText && !pagerBusy) {
            const bool redo = chord == HistoryChord::redo;
            const std::size_t stackSize = redo ? store.redoStack().size() : store.undoStack().size();
            const bool applied = redo ? store.redo() : store.undo();
            if (stackSize != 0 || applied) return std::nullopt;
        }
    }

    const std::uint16_t key = event.keyCode();
    const bool escape = key == ui::KeyCode::escape;
    // A title being edited and a dialog, sheet or picker in front own Escape and Return: each
    // gives them to its own Cancel and default button, so leaving a dialog keeps the launcher
    // (and edit mode) as it was.
    const bool keysBelongToSurface = model_->isRenamingExpandedBlock.value() || model_->isPresentingDialog.value();
    // A drag of an opened block's application is cancelled before Escape may end edit mode
    // or hide the launcher beneath it.
    // Once such a drag has left as a system drag, Escape is the platform drag controller's,
    // which sees keys after this monitor: it cancels the drag and the application flies home.
    if (escape) {
        EscapeCells cells;
        findEscapeCells(panel_->contentView(), cells);
        if (cells.systemDrag) return event;
        if (cells.cancellableDrag) {
            cells.cancellableDrag->cancelOperation();
            return std::nullopt;
        }
    }

    // 4. In edit mode Escape, Return and keypad Enter end it, after cancelling a resize.
    if ((escape || key == ui::KeyCode::returnKey || key == ui::KeyCode::keypadEnter) &&
        store.interactionMode() == DashboardInteractionMode::editing && !keysBelongToSurface && !editingText) {
        if (hasBlockResize(pager)) pager->cancelOperation();
        store.setInteractionMode(DashboardInteractionMode::browsing);
        return std::nullopt;
    }

    // 5. Escape otherwise: the title editor's or the dialog's, then clear the search, cancel a
    // resize, hide.
    if (escape) {
        if (keysBelongToSurface) return event;
        if (!model_->searchQuery.value().empty()) {
            model_->searchQuery.set(std::string());
            return std::nullopt;
        }
        if (hasBlockResize(pager)) {
            pager->cancelOperation();
            return std::nullopt;
        }
        hideNow();
        return std::nullopt;
    }
    // 6.
    return event;
}

}  // namespace vintrel
