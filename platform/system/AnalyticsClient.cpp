/*
 * Holds one replaceable process-wide client that gathers event names in memory. Events are kept
 * after configure() and then setCollectionEnabled(true), in that order, since enabling before
 * configuring is ignored. One mutex guards the shared pointer and another, in each client, guards
 * its state.
 */
#include "platform/system/AnalyticsClient.h"

namespace vintrel::system {

namespace {
std::mutex sharedMutex;
// Callers hold sharedMutex while they use the returned reference.
std::shared_ptr<AnalyticsClient>& sharedSlot() {
    static std::shared_ptr<AnalyticsClient> client;
    return client;
}
}  // namespace

std::shared_ptr<AnalyticsClient> AnalyticsClient::shared() {
    std::lock_guard lock(sharedMutex);
    auto& slot = sharedSlot();
    // Created on first use, and again after setShared(nullptr), as a fresh client that is not yet
    // configured.
    if (!slot) slot = std::make_shared<AnalyticsClient>();
    return slot;
}

void AnalyticsClient::setShared(std::shared_ptr<AnalyticsClient> client) {
    std::lock_guard lock(sharedMutex);
    sharedSlot() = std::move(client);
}

bool AnalyticsClient::isConfigured() const {
    std::lock_guard lock(mutex_);
    return configured_;
}

void AnalyticsClient::configure() {
    std::lock_guard lock(mutex_);
    if (configured_) return;
    configured_ = true;
    ++configurations_;
}

bool AnalyticsClient::isCollectionEnabled() const {
    std::lock_guard lock(mutex_);
    return collecting_;
}

void AnalyticsClient::setCollectionEnabled(bool enabled) {
    std::lock_guard lock(mutex_);
    if (!configured_) return;
    collecting_ = enabled;
}

void AnalyticsClient::reset() {
    std::lock_guard lock(mutex_);
    // Configuration and the collection switch stay as they are, so logging goes on afterwards.
    events_.clear();
}

void AnalyticsClient::logEvent(std::string_view name) {
    std::lock_guard lock(mutex_);
    if (!configured_ || !collecting_) return;
    // Added first and trimmed after: the 257th event pushes out the oldest.
    events_.emplace_back(name);
    while (events_.size() > retainedEventLimit) events_.pop_front();
}

std::vector<std::string> AnalyticsClient::collectedEvents() const {
    std::lock_guard lock(mutex_);
    return {events_.begin(), events_.end()};
}

int AnalyticsClient::configurationCount() const {
    std::lock_guard lock(mutex_);
    return configurations_;
}

}  // namespace vintrel::system
