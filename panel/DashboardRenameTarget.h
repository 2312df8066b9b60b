/*
 * Pairs an identifier with a starting name, where the identifier's type says whether an
 * application or a block is meant, so one rename path can serve both.
 */
#pragma once
#include <string>
#include <variant>

#include "document/Identifier.h"

namespace vintrel {

// What the rename dialog renames, with the name it starts from.
class DashboardRenameTarget {
public:
    static DashboardRenameTarget application(ApplicationID id, std::string name) {
        return DashboardRenameTarget(std::move(id), std::move(name));
    }
    static DashboardRenameTarget block(BlockID id, std::string name) {
        return DashboardRenameTarget(std::move(id), std::move(name));
    }
    bool isApplication() const { return std::holds_alternative<ApplicationID>(subject_); }
    // Each pointer points into this object and is null when the other kind is held, so it must not
    // outlive the target.
    const ApplicationID* applicationID() const { return std::get_if<ApplicationID>(&subject_); }
    const BlockID* blockID() const { return std::get_if<BlockID>(&subject_); }
    const std::string& name() const { return name_; }

    friend bool operator==(const DashboardRenameTarget&, const DashboardRenameTarget&) = default;

private:
    // The identifier's own type selects the variant's alternative; no separate kind flag can
    // disagree with it.
    DashboardRenameTarget(std::variant<ApplicationID, BlockID> subject, std::string name)
        : subject_(std::move(subject)), name_(std::move(name)) {}
    std::variant<ApplicationID, BlockID> subject_;
    std::string name_;
};

}  // namespace vintrel
