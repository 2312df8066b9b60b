#pragma once
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "platform/foundation/Json.h"

namespace vintrel::foundation {

// A small store of named preferences, one JSON object per defaults domain, kept in
// $XDG_CONFIG_HOME/tessival.vintrel/<domain>.json (the launcher's own domain is
// "tessival.vintrel"; others, such as "com.apple.dock", sit beside it).
//
// Reads are strict about kinds: a getter answers std::nullopt when the key is missing or
// holds another kind (an integral number also reads as an integer, any number as a double).
// Every change is written through at once with an atomic file write; a failed write is
// logged and the value stays in memory. A file that is not a JSON object is set aside as
// "<domain>.json.damaged" before the first write replaces it, so nothing in it is lost.
// The file is read once, on first use; changes made by another process meanwhile are not
// seen. Thread-safe. Reference type: share it, do not copy it.
class UserDefaults {
public:
    static constexpr std::string_view standardDomain = "tessival.vintrel";

    // The launcher's own defaults: the file-backed standard domain unless a test installed
    // another instance. Never null.
    static std::shared_ptr<UserDefaults> standard();
    // Replaces what standard() returns; nullptr goes back to the file-backed domain.
    static void setStandard(std::shared_ptr<UserDefaults> defaults);

    // The file-backed defaults of `domain`; one instance per file while anyone holds it.
    // Throws std::invalid_argument for a domain that is not a plain file name.
    static std::shared_ptr<UserDefaults> forDomain(std::string_view domain);
    // File-backed defaults at an explicit path (tests).
    static std::shared_ptr<UserDefaults> atPath(const std::string& path);
    // Defaults that live only in memory (tests, and code that must not touch the disk).
    static std::shared_ptr<UserDefaults> inMemory();

    ~UserDefaults();
    UserDefaults(const UserDefaults&) = delete;
    UserDefaults& operator=(const UserDefaults&) = delete;

    std::optional<std::string> string(std::string_view key) const;
    std::optional<bool> boolean(std::string_view key) const;
    std::optional<std::int64_t> integer(std::string_view key) const;
    std::optional<double> doubleValue(std::string_view key) const;
    bool contains(std::string_view key) const;

    void setString(std::string_view key, std::string_view value);
    void setBool(std::string_view key, bool value);
    void setInteger(std::string_view key, std::int64_t value);
    // A non-finite number has no JSON form: it is refused (logged), the old value stays.
    void setDouble(std::string_view key, double value);
    void remove(std::string_view key);

    // The backing file, or std::nullopt for in-memory defaults.
    const std::optional<std::string>& path() const { return path_; }

private:
    explicit UserDefaults(std::optional<std::string> path);
    void loadIfNeeded() const;
    void store(std::string_view key, Json value);
    void writeLocked();

    const std::optional<std::string> path_;
    mutable std::mutex mutex_;
    mutable bool loaded_ = false;
    // Held apart so that this header needs only the JSON type's declaration.
    const std::unique_ptr<Json> values_;
    // The file's bytes when they were not a JSON object: saved aside before the first write.
    mutable std::optional<std::string> damagedBytes_;
    // The file exists but could not be read: writing would replace what we never saw.
    mutable bool unreadable_ = false;
};

}  // namespace vintrel::foundation
