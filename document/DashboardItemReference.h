#pragma once
#include <cstddef>
#include <functional>
#include <optional>
#include <variant>

#include "document/Hashing.h"
#include "document/Identifier.h"

namespace vintrel {

// What a page placement holds: an application tile or a block.
class DashboardItemReference {
public:
    enum class Case { application, block };

    static DashboardItemReference application(const ApplicationID& id) { return DashboardItemReference(id); }
    static DashboardItemReference block(const BlockID& id) { return DashboardItemReference(id); }

    Case kind() const { return value_.index() == 0 ? Case::application : Case::block; }
    bool isApplication() const { return value_.index() == 0; }
    bool isBlock() const { return value_.index() == 1; }

    // The identifier of the matching case, or none for the other case.
    std::optional<ApplicationID> applicationID() const {
        if (auto p = std::get_if<ApplicationID>(&value_)) return *p;
        return std::nullopt;
    }
    std::optional<BlockID> blockID() const {
        if (auto p = std::get_if<BlockID>(&value_)) return *p;
        return std::nullopt;
    }

    // The UUID of either case.
    const foundation::Uuid& rawUuid() const {
        return isApplication() ? std::get<ApplicationID>(value_).rawValue : std::get<BlockID>(value_).rawValue;
    }

    friend bool operator==(const DashboardItemReference&, const DashboardItemReference&) = default;

private:
    explicit DashboardItemReference(const ApplicationID& id) : value_(id) {}
    explicit DashboardItemReference(const BlockID& id) : value_(id) {}
    std::variant<ApplicationID, BlockID> value_;
};

}  // namespace vintrel

template <>
struct std::hash<vintrel::DashboardItemReference> {
    // Case first, then the UUID: an application and a block with the same UUID differ.
    std::size_t operator()(const vintrel::DashboardItemReference& r) const noexcept {
        std::size_t seed = 0;
        vintrel::hashAppend(seed, static_cast<int>(r.kind()));
        vintrel::hashAppend(seed, r.rawUuid());
        return seed;
    }
};
