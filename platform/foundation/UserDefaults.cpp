/*
 * Keeps named values in a JSON object in memory and mirrors each change to the object's file, if
 * it has one. The factories hand out shared instances through a registry guarded by one mutex,
 * while each instance guards its own state with another. Getters and setters lock, call
 * loadIfNeeded, then work on the object; a change goes on to writeLocked, which writes the whole
 * object again. What loading finds decides what writing may do: an unreadable file blocks writes,
 * and a damaged one is first copied aside.
 */
#include "platform/foundation/UserDefaults.h"

#include <cerrno>
#include <cmath>
#include <map>
#include <stdexcept>

#include "platform/foundation/FileSystem.h"
#include "platform/foundation/JsonValue.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/Places.h"

namespace vintrel::foundation {
namespace {

// Preferences are small; anything beyond this is not a defaults file we wrote.
constexpr std::uint64_t kMaximumFileSize = 8 * 1024 * 1024;

// Guards both installedStandard and fileBacked. It is not recursive, so no function may call
// another that takes it while still holding it.
std::mutex registryMutex;
std::shared_ptr<UserDefaults> installedStandard;
// Weak entries, so the registry does not keep an instance alive: once the last holder lets go, the
// next request for that path makes a new one, which reads the file again.
std::map<std::string, std::weak_ptr<UserDefaults>> fileBacked;

// The part before the last slash: "/a/b.json" gives "/a", "/b.json" gives "/", and a bare "b.json"
// gives ".".
std::string folderOf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

}  // namespace

UserDefaults::UserDefaults(std::optional<std::string> path)
    : path_(std::move(path)), values_(std::make_unique<Json>(Json::object())) {}

// Defined here, where Json is complete, because destroying the unique_ptr needs the full type.
UserDefaults::~UserDefaults() = default;

std::shared_ptr<UserDefaults> UserDefaults::standard() {
    {
        // The inner scope releases the lock before forDomain, which reaches atPath and takes the
        // same mutex; holding it across that call would deadlock.
        std::lock_guard lock(registryMutex);
        if (installedStandard) return installedStandard;
    }
    return forDomain(standardDomain);
}

void UserDefaults::setStandard(std::shared_ptr<UserDefaults> defaults) {
    std::lock_guard lock(registryMutex);
    installedStandard = std::move(defaults);
}

std::shared_ptr<UserDefaults> UserDefaults::forDomain(std::string_view domain) {
    // The domain becomes a file name; it must not be able to name another place.
    if (domain.empty() || domain == "." || domain == ".." || domain.find('/') != std::string_view::npos ||
        domain.find('\0') != std::string_view::npos) {
        throw std::invalid_argument("invalid defaults domain: " + std::string(domain));
    }
    return atPath(places::configHome() + "/" + std::string(standardDomain) + "/" + std::string(domain) + ".json");
}

std::shared_ptr<UserDefaults> UserDefaults::atPath(const std::string& path) {
    // Held from lookup to insertion, so two threads asking for the same new path get one instance.
    std::lock_guard lock(registryMutex);
    // Two instances over one file would each write back only their own view of it.
    if (auto existing = fileBacked[path].lock()) return existing;
    // The constructor is private, so std::make_shared could not call it.
    std::shared_ptr<UserDefaults> defaults(new UserDefaults(path));
    fileBacked[path] = defaults;
    return defaults;
}

std::shared_ptr<UserDefaults> UserDefaults::inMemory() {
    return std::shared_ptr<UserDefaults>(new UserDefaults(std::nullopt));
}

// The caller must hold mutex_. It can fill the object from const getters because values_ is a
// const pointer to a Json that is itself mutable.
void UserDefaults::loadIfNeeded() const {
    if (loaded_) return;
    // Set before the read, so a failed attempt is not repeated on every later call.
    loaded_ = true;
    if (!path_) return;
    std::string bytes;
    try {
        bytes = fs::readFile(*path_, kMaximumFileSize).toString();
    } catch (const FileError& error) {
        // A missing file leaves unreadable_ false, so the first change is free to create it.
        if (error.errorNumber() == ENOENT || !fs::exists(*path_)) return;  // nothing stored yet
        if (error.errorNumber() == EFBIG) {
            log("User defaults " + *path_ + " are too large to read; they are left as they are");
        } else {
            log("User defaults " + *path_ + " could not be read: " + error.what());
        }
        unreadable_ = true;
        return;
    }
    try {
        // Parsed into a local first: if this throws or yields an array, say, values_ is still the
        // empty object it was built with.
        Json parsed = parseJson(bytes);
        if (parsed.is_object()) {
            *values_ = std::move(parsed);
            return;
        }
    } catch (const JsonError&) {
    }
    log("User defaults " + *path_ + " are damaged; starting from empty defaults");
    // Kept in memory until writeLocked has saved a copy; reads alone leave the file on disk as it
    // was.
    damagedBytes_ = std::move(bytes);
}

std::optional<std::string> UserDefaults::string(std::string_view key) const {
    std::lock_guard lock(mutex_);
    loadIfNeeded();
    const auto it = values_->find(key);
    if (it == values_->end() || !it->is_string()) return std::nullopt;
    return it->get<std::string>();
}

std::optional<bool> UserDefaults::boolean(std::string_view key) const {
    std::lock_guard lock(mutex_);
    loadIfNeeded();
    const auto it = values_->find(key);
    if (it == values_->end() || !it->is_boolean()) return std::nullopt;
    return it->get<bool>();
}

std::optional<std::int64_t> UserDefaults::integer(std::string_view key) const {
    std::lock_guard lock(mutex_);
    loadIfNeeded();
    const auto it = values_->find(key);
    if (it == values_->end() || !it->is_number()) return std::nullopt;
    // A number that does not fit, such as 2.5, reads as missing instead of being rounded.
    try {
        return json::asInt64(*it);  // integral and in range, or it throws
    } catch (const JsonError&) {
        return std::nullopt;
    }
}

std::optional<double> UserDefaults::doubleValue(std::string_view key) const {
    std::lock_guard lock(mutex_);
    loadIfNeeded();
    const auto it = values_->find(key);
    if (it == values_->end() || !it->is_number()) return std::nullopt;
    return it->get<double>();
}

bool UserDefaults::contains(std::string_view key) const {
    std::lock_guard lock(mutex_);
    loadIfNeeded();
    return values_->contains(key);
}

void UserDefaults::setString(std::string_view key, std::string_view value) { store(key, Json(std::string(value))); }
void UserDefaults::setBool(std::string_view key, bool value) { store(key, Json(value)); }
void UserDefaults::setInteger(std::string_view key, std::int64_t value) { store(key, Json(value)); }

void UserDefaults::setDouble(std::string_view key, double value) {
    if (!std::isfinite(value)) {
        log("User default " + std::string(key) + " not set: the number is not finite");
        return;
    }
    store(key, Json(value));
}

void UserDefaults::remove(std::string_view key) {
    std::lock_guard lock(mutex_);
    loadIfNeeded();
    const auto it = values_->find(key);
    // Removing an absent key changes nothing, so the file is not written.
    if (it == values_->end()) return;
    values_->erase(it);
    writeLocked();
}

// The shared path of the setters: it replaces any earlier value of the key, whatever its kind, and
// writes before releasing the lock, so file writes follow the order of the changes.
void UserDefaults::store(std::string_view key, Json value) {
    std::lock_guard lock(mutex_);
    loadIfNeeded();
    (*values_)[std::string(key)] = std::move(value);
    writeLocked();
}

// The caller must hold mutex_ and have called loadIfNeeded, or the flags tested here would not yet
// describe the file.
void UserDefaults::writeLocked() {
    if (!path_) return;
    if (unreadable_) {
        log("User defaults " + *path_ + " not written: the existing file could not be read");
        return;
    }
    try {
        fs::createDirectories(folderOf(*path_));
        // The copy comes before the replacement. If saving it throws, the bytes are kept and the
        // original file stays untouched, so the next change tries again.
        if (damagedBytes_) {
            fs::writeAtomically(*path_ + ".damaged", *damagedBytes_);
            damagedBytes_.reset();
        }
        fs::writeAtomically(*path_, writeJson(*values_, JsonWriteOptions{.prettyPrinted = true,
                                                                         .sortedKeys = true,
                                                                         .withoutEscapingSlashes = true}) + "\n");
    } catch (const std::exception& error) {
        // The failure does not reach the setter's caller. As every write holds the whole object,
        // the next one that succeeds also stores this change.
        log("User defaults " + *path_ + " could not be written: " + error.what());
    }
}

}  // namespace vintrel::foundation
