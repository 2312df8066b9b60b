/*
 * Keeps entries in a list ordered by use, with a hash index of iterators into it, so finding,
 * promoting and evicting an entry take constant time on average. Public methods take the mutex and
 * leave shared steps to the Locked helpers, which must run with it held and never take it
 * themselves. The list, the index and the cost total have to change together.
 */
#pragma once
#include <cstddef>
#include <functional>
#include <list>
#include <mutex>
#include <optional>
#include <unordered_map>
#include <utility>

namespace vintrel::graphics {

// A thread-safe cache that evicts its least recently used entries once the summed costs pass
// `totalCostLimit` or the number of entries passes `countLimit` (0 means no limit). An entry
// whose own cost exceeds the cost limit is not kept. Values are copied out, so keep them
// cheap to copy (Image is).
template <class Key, class Value, class Hash = std::hash<Key>>
class CostCache {
public:
    explicit CostCache(std::size_t totalCostLimit = 0, std::size_t countLimit = 0)
        : totalCostLimit_(totalCostLimit), countLimit_(countLimit) {}
    CostCache(const CostCache&) = delete;
    CostCache& operator=(const CostCache&) = delete;

    std::optional<Value> object(const Key& key) {
        std::lock_guard lock(mutex_);
        auto it = index_.find(key);
        if (it == index_.end()) return std::nullopt;
        // Relinks the node without copying it, so the iterator in the index stays valid.
        order_.splice(order_.begin(), order_, it->second);
        return it->second->value;
    }

    void setObject(const Key& key, Value value, std::size_t cost = 0) {
        std::lock_guard lock(mutex_);
        // The old entry goes first, even if the new one is then refused: with a limit of 100,
        // replacing a cost of 40 by one of 150 leaves the key absent.
        eraseLocked(key);
        if (totalCostLimit_ > 0 && cost > totalCostLimit_) return;
        order_.push_front(Entry{key, std::move(value), cost});
        index_.emplace(key, order_.begin());
        totalCost_ += cost;
        trimLocked();
    }

    void removeObject(const Key& key) {
        std::lock_guard lock(mutex_);
        eraseLocked(key);
    }

    void removeAllObjects() {
        std::lock_guard lock(mutex_);
        order_.clear();
        index_.clear();
        totalCost_ = 0;
    }

    void setTotalCostLimit(std::size_t limit) {
        std::lock_guard lock(mutex_);
        totalCostLimit_ = limit;
        trimLocked();
    }

    void setCountLimit(std::size_t limit) {
        std::lock_guard lock(mutex_);
        countLimit_ = limit;
        trimLocked();
    }

    std::size_t totalCostLimit() const { std::lock_guard lock(mutex_); return totalCostLimit_; }
    std::size_t countLimit() const { std::lock_guard lock(mutex_); return countLimit_; }
    std::size_t totalCost() const { std::lock_guard lock(mutex_); return totalCost_; }
    std::size_t count() const { std::lock_guard lock(mutex_); return index_.size(); }

private:
    struct Entry {
        // Lets trimLocked() get from the oldest node back to its index entry.
        Key key;
        Value value;
        std::size_t cost;
    };

    void eraseLocked(const Key& key) {
        auto it = index_.find(key);
        if (it == index_.end()) return;
        totalCost_ -= it->second->cost;
        order_.erase(it->second);
        // Erased by iterator, not by key: trimLocked() passes a reference to the key inside the
        // node just destroyed.
        index_.erase(it);
    }

    // Evicts from the back until both limits hold. With a cost limit of 100 and costs 50, 30, 40
    // from the front, the 40 goes and 80 remain.
    void trimLocked() {
        while (!order_.empty() && ((totalCostLimit_ > 0 && totalCost_ > totalCostLimit_) ||
                                   (countLimit_ > 0 && index_.size() > countLimit_)))
            eraseLocked(order_.back().key);
    }

    mutable std::mutex mutex_;
    std::list<Entry> order_;  // most recent first
    std::unordered_map<Key, typename std::list<Entry>::iterator, Hash> index_;
    std::size_t totalCost_ = 0;
    std::size_t totalCostLimit_;
    std::size_t countLimit_;
};

}  // namespace vintrel::graphics
