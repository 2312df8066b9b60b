#pragma once
#include <cstddef>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace vintrel::system {

// The usage-analytics client. No collection endpoint is configured in this build, so the
// client sends nothing anywhere: events logged while collection is on are only held in memory
// (the most recent `retainedEventLimit`) until reset() erases them. Configured at most once
// per process. Thread-safe. Reference type.
class AnalyticsClient {
public:
    static constexpr std::size_t retainedEventLimit = 256;

    // The process's client; tests install their own with setShared (nullptr restores it).
    static std::shared_ptr<AnalyticsClient> shared();
    static void setShared(std::shared_ptr<AnalyticsClient> client);

    AnalyticsClient() = default;
    AnalyticsClient(const AnalyticsClient&) = delete;
    AnalyticsClient& operator=(const AnalyticsClient&) = delete;

    bool isConfigured() const;
    // Later calls do nothing: the client is set up once.
    void configure();

    bool isCollectionEnabled() const;
    // Has no effect before configure().
    void setCollectionEnabled(bool enabled);

    // Erases everything collected so far.
    void reset();

    // Records one event, without parameters, when configured and collecting; else drops it.
    void logEvent(std::string_view name);

    // The events collected and not yet erased, oldest first.
    std::vector<std::string> collectedEvents() const;
    // How often configure() actually set the client up (0 or 1).
    int configurationCount() const;

private:
    mutable std::mutex mutex_;
    bool configured_ = false;
    bool collecting_ = false;
    int configurations_ = 0;
    std::deque<std::string> events_;
};

}  // namespace vintrel::system
