/*
 * Holds the state of renaming an open block's title: the draft, the last error and the focus.
 * begin opens the editor on the displayed title, setDraft and setFocused follow the field, and
 * save either closes through end or stays open with an error. Each change of state ends in the
 * environment's onChange, through which the owner learns of it.
 */
#include "expansion/ExpandedBlockTitleEditor.h"

#include "platform/foundation/MainQueue.h"
#include "platform/foundation/TextServices.h"
#include "ui-kit/l10n/L10n.h"

namespace vintrel {

void ExpandedBlockTitleEditor::begin() {
    if (isRenaming_ || !environment_.canBegin || !environment_.canBegin()) return;
    draft_ = environment_.displayedTitle ? environment_.displayedTitle() : std::string();
    error_.reset();
    isRenaming_ = true;
    if (environment_.onRenameStateChanged) environment_.onRenameStateChanged(true);
    changed();
    // The field exists only after the pass this change causes.
    foundation::MainQueue::post([this, alive = std::weak_ptr<bool>(alive_)] {
        // The editor may have been destroyed or closed within the turn; focusing then would mark a
        // closed editor as focused.
        if (!alive.expired() && isRenaming_) setFocused(true);
    });
}

void ExpandedBlockTitleEditor::end() {
    if (!isRenaming_) return;
    isRenaming_ = false;
    isFocused_ = false;
    error_.reset();
    if (environment_.onRenameStateChanged) environment_.onRenameStateChanged(false);
    changed();
}

// Judges the trimmed draft, so spaces alone count as empty and spaces around an unchanged title as
// no change.
bool ExpandedBlockTitleEditor::save() {
    if (!isRenaming_) return true;
    const std::string trimmed = foundation::TextServices::trimmingWhitespaceAndNewlines(draft_);
    std::optional<std::string> error;
    if (trimmed.empty()) {
        error = L10n::tr("Enter a block name.");
    } else if (foundation::TextServices::graphemeCount(trimmed) > maximumLength) {
        error = L10n::tr("Block name must be at most 128 characters.");
    } else if (!environment_.rename || trimmed == (environment_.displayedTitle ? environment_.displayedTitle() : std::string())) {
        end();
        return true;
    } else {
        error = environment_.rename(trimmed);
        if (!error) {
            end();
            return true;
        }
    }
    error_ = std::move(error);
    isFocused_ = true;
    changed();
    return false;
}

void ExpandedBlockTitleEditor::setDraft(std::string draft) {
    // An equal draft stops here, so writing the field's own text back causes no further change.
    if (draft == draft_) return;
    draft_ = std::move(draft);
    changed();
}

void ExpandedBlockTitleEditor::setFocused(bool focused) {
    if (focused == isFocused_) return;
    isFocused_ = focused;
    changed();
}

}  // namespace vintrel
