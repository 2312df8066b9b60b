#pragma once
#include <stdexcept>
#include <string>

namespace vintrel::system {

// Whether the launcher starts when the user logs in.
enum class LoginItemStatus {
    notRegistered,
    enabled,
    requiresApproval,  // registered but waiting for the user's consent (never the case with autostart entries)
    notFound,
};

// A failure of the login-item service; `what()` is the description shown to the user.
class LoginItemError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
    const std::string description() const { return what(); }
};

// The launcher's login item. An interface so tests and the store can put another in its place.
class LoginItemService {
public:
    virtual ~LoginItemService() = default;
    virtual LoginItemStatus status() const = 0;
    // Throws LoginItemError.
    virtual void registerLoginItem() = 0;
    // Throws LoginItemError.
    virtual void unregisterLoginItem() = 0;
};

}  // namespace vintrel::system
