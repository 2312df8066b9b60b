#include <algorithm>
#include <unordered_set>

#include "platform/foundation/Clock.h"
#include "platform/foundation/NotificationCenter.h"
#include "store/DashboardStore.h"
#include "store/LocalizedErrorDescription.h"

namespace vintrel {

std::optional<std::string> DashboardStore::changedSettingsField(const DashboardSettings& from,
                                                                const DashboardSettings& to) {
    if (from == to) return std::nullopt;
    std::vector<std::string_view> changed;
    auto note = [&](bool differs, std::string_view name) {
        if (differs) changed.push_back(name);
    };
    note(from.gridSize != to.gridSize, "gridSize");
    note(from.automaticallyAddsNewApplications != to.automaticallyAddsNewApplications,
         "automaticallyAddsNewApplications");
    note(from.shortcut != to.shortcut, "shortcut");
    note(from.opensWithTrackpadGesture != to.opensWithTrackpadGesture, "opensWithTrackpadGesture");
    note(from.blocksSpaceSwipesDuringPinch != to.blocksSpaceSwipesDuringPinch, "blocksSpaceSwipesDuringPinch");
    note(from.backgroundStyle != to.backgroundStyle, "backgroundStyle");
    note(from.hidesApplicationTitles != to.hidesApplicationTitles, "hidesApplicationTitles");
    note(from.showsCompactGridApplicationTitles != to.showsCompactGridApplicationTitles,
         "showsCompactGridApplicationTitles");
    // The numeric fields are named by their keys, which are the field names. NaN differs
    // from itself, as two unequal values do.
    for (const auto& field : DashboardSettings::numericFields())
        note(!(from.*field.member == to.*field.member), field.key);
    if (changed.size() != 1) return std::nullopt;
    return std::string(changed.front());
}

void DashboardStore::recordHistory(DashboardDocument before, const DashboardDocument& after, bool coalescesSettings,
                                   const SettingsEditTiming& timing) {
    if (before == after) return;
    const std::optional<std::string> field =
        coalescesSettings ? changedSettingsField(before.settings, after.settings) : std::nullopt;
    const double now = foundation::Clock::shared()->uptime();

    if (field && !undoStack_.empty()) {
        HistoryEntry& last = undoStack_.back();
        // Two input times are compared with each other (a wrapped clock gives a negative gap,
        // which folds nothing); an edit without one is timed by when it was handled.
        const bool byInput = last.inputTime && timing.inputTime;
        const double gap = byInput ? *timing.inputTime - *last.inputTime : now - last.timestamp;
        if (last.settingsField == field && gap >= 0 && gap < settingsCoalescingInterval && last.after == before) {
            // The window slides: a slider moved without a pause stays one step.
            last.after = after;
            last.timestamp = now;
            last.inputTime = timing.inputTime;
            redoStack_.clear();
            return;
        }
    }
    pushHistoryEntry(HistoryEntry{std::move(before), after, field, now, std::nullopt, timing.inputTime});
    redoStack_.clear();
}

void DashboardStore::pushHistoryEntry(HistoryEntry entry) {
    const bool wasFull = undoStack_.size() >= historyLimit;
    undoStack_.push_back(std::move(entry));
    if (wasFull) undoStack_.erase(undoStack_.begin(), undoStack_.begin() + (undoStack_.size() - historyLimit));
}

bool DashboardStore::undo() { return applyHistoryEntry(true); }

bool DashboardStore::redo() { return applyHistoryEntry(false); }

bool DashboardStore::applyHistoryEntry(bool isUndo) {
    assertMainThread();
    std::vector<HistoryEntry>& from = isUndo ? undoStack_ : redoStack_;
    std::vector<HistoryEntry>& to = isUndo ? redoStack_ : undoStack_;
    if (from.empty()) return false;

    const HistoryEntry& entry = from.back();
    if (entry.externalChange) {
        try {
            loginItemService_.setEnabled(isUndo ? entry.externalChange->before : entry.externalChange->after);
        } catch (...) {
            lastHistoryError_.set(localizedErrorDescription(std::current_exception()));
            return false;
        }
    }

    // The document to restore is taken before any observer hears of the change, so what
    // observers do to the stacks cannot reach it.
    const bool isExternal = entry.externalChange.has_value();
    const bool recentsUnchanged = entry.before.recentApplicationIDs == entry.after.recentApplicationIDs;
    std::optional<DashboardDocument> target;
    if (!isExternal) target = isUndo ? entry.before : entry.after;
    to.push_back(std::move(from.back()));
    from.pop_back();
    lastHistoryError_.set(std::nullopt);

    if (isExternal) {
        historyRestorationRevision_.set(historyRestorationRevision_.value() + 1);
        foundation::NotificationCenter::defaultCenter().post(loginItemHistoryDidChange);
        return true;
    }
    restoreHistory(std::move(*target), recentsUnchanged);
    return true;
}

void DashboardStore::restoreHistory(DashboardDocument restored, bool preservesRecentApplications) {
    if (preservesRecentApplications) {
        // Launches since the step stay recorded, but only for applications the restored
        // document knows: an application recorded after the step (a new install that was
        // then launched) has no reference here, and naming it would make the document
        // invalid, so that every later save and validated edit would fail.
        std::unordered_set<ApplicationID> known;
        known.reserve(restored.applications.size());
        for (const auto& reference : restored.applications) known.insert(reference.id);
        restored.recentApplicationIDs.clear();
        for (const auto& id : document().recentApplicationIDs)
            if (known.count(id)) restored.recentApplicationIDs.push_back(id);
    }
    ReconciliationResult result = reconcile(restored, installedApplications_, std::nullopt, environment_);
    resolvedApplications_.edit() = std::move(result.resolvedApplications);
    assignDocument(std::move(result.document));
    rebaseSettingsGridLayout();
    historyRestorationRevision_.set(historyRestorationRevision_.value() + 1);
    scheduleSave();
}

}  // namespace vintrel
