/*
 * Keeps one process-wide stack of open transactions and holds back their effects until the
 * outermost one commits. An added animation joins the group of each open level through
 * joinOpenTransactions() and is counted there until leaveGroups(). The outermost commit first
 * starts the new animations, then marks the groups committed, and fire() posts the completions
 * whose count is zero.
 */
#include "platform/layers/Transaction.h"

#include <optional>
#include <vector>

#include "platform/foundation/MainQueue.h"
#include "platform/layers/Layer.h"
#include "platform/layers/MediaTime.h"
#include "platform/layers/TransactionTracking.h"

namespace vintrel::layers {

namespace {

struct Level {
    std::optional<bool> disableActions;
    std::shared_ptr<detail::CompletionGroup> group = std::make_shared<detail::CompletionGroup>();
};

struct TransactionStack {
    std::vector<Level> levels;
    // Groups of committed inner transactions, waiting for the outermost commit.
    detail::CompletionGroups closedGroups;
    // Weak, so a layer that dies before the outermost commit is skipped there.
    std::vector<std::weak_ptr<Layer>> layersWithNewAnimations;
};

TransactionStack& stack() {
    static TransactionStack instance;
    return instance;
}

void fire(detail::CompletionGroup& group) {
    // Called both at commit and when an animation leaves, whichever comes last; an animation
    // removed before the commit brings pending to 0 without firing.
    if (group.fired || !group.committed || group.pending > 0) return;
    group.fired = true;
    if (group.completion) foundation::MainQueue::post(std::move(group.completion));
}

}  // namespace

void Transaction::begin() { stack().levels.emplace_back(); }

void Transaction::commit() {
    auto& s = stack();
    if (s.levels.empty()) return;
    s.closedGroups.push_back(s.levels.back().group);
    s.levels.pop_back();
    if (!s.levels.empty()) return;

    // The outermost commit: everything added inside starts now, together.
    double now = currentMediaTime();
    // Both lists are moved out before any layer is called, so a transaction opened from there
    // starts with empty lists.
    auto layers = std::move(s.layersWithNewAnimations);
    auto groups = std::move(s.closedGroups);
    s.layersWithNewAnimations.clear();
    s.closedGroups.clear();
    for (auto& weak : layers)
        if (auto layer = weak.lock()) layer->commitAnimations(now);
    for (auto& group : groups) {
        group->committed = true;
        fire(*group);
    }
}

bool Transaction::isOpen() { return !stack().levels.empty(); }

void Transaction::setDisableActions(bool disable) {
    auto& s = stack();
    if (!s.levels.empty()) s.levels.back().disableActions = disable;
}

bool Transaction::disableActions() {
    const auto& levels = stack().levels;
    // Searches from the innermost level outwards for a value that was set: with true outside and
    // an explicit false inside, the answer is false; with nothing set inside, it is true.
    for (auto level = levels.rbegin(); level != levels.rend(); ++level)
        if (level->disableActions) return *level->disableActions;
    return false;
}

void Transaction::setCompletionBlock(std::function<void()> completion) {
    auto& s = stack();
    if (s.levels.empty()) {
        if (completion) foundation::MainQueue::post(std::move(completion));
        return;
    }
    s.levels.back().group->completion = std::move(completion);
}

ScopedTransaction::ScopedTransaction(bool disableActions) {
    Transaction::begin();
    // Passing false leaves the level unset, so it still inherits from an outer transaction.
    if (disableActions) Transaction::setDisableActions(true);
}

ScopedTransaction::~ScopedTransaction() { Transaction::commit(); }

namespace detail {

CompletionGroups joinOpenTransactions(const std::shared_ptr<Layer>& layer) {
    auto& s = stack();
    CompletionGroups groups;
    if (s.levels.empty()) return groups;
    s.layersWithNewAnimations.push_back(layer);
    for (auto& level : s.levels) {
        // Counted at each level, so an outer completion also waits for animations of nested
        // transactions. The returned groups must go to leaveGroups() once, or pending stays above
        // zero.
        ++level.group->pending;
        groups.push_back(level.group);
    }
    return groups;
}

void leaveGroups(const CompletionGroups& groups) {
    for (const auto& group : groups) {
        --group->pending;
        fire(*group);
    }
}

}  // namespace detail
}  // namespace vintrel::layers
