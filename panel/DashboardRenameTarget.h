#pragma once
#include <string>
#include <variant>

#include "document/Identifier.h"

namespace vintrel {

// What the rename dialog renames: an application or a block, with the name it shows now.
class DashboardRenameTarget {
public:
    static DashboardRenameTarget application(ApplicationID id, std::string name) {
        return DashboardRenameTarget(std::move(id), std::move(name));
    }
    static DashboardRenameTarget block(BlockID id, std::string name) {
        return DashboardRenameTarget(std::move(id), std::move(name));
    }

    bool isApplication() const { return std::holds_alternative<ApplicationID>(subject_); }
    bool isBlock() const { return std::holds_alternative<BlockID>(subject_); }
    // Only for the matching case.
    const ApplicationID& applicationID() const { return std::get<ApplicationID>(subject_); }
    const BlockID& blockID() const { return std::get<BlockID>(subject_); }
    // The item's current name, the text the dialog's field starts with.
    const std::string& name() const { return name_; }

    friend bool operator==(const DashboardRenameTarget&, const DashboardRenameTarget&) = default;

private:
    DashboardRenameTarget(std::variant<ApplicationID, BlockID> subject, std::string name)
        : subject_(std::move(subject)), name_(std::move(name)) {}
    std::variant<ApplicationID, BlockID> subject_;
    std::string name_;
};

}  // namespace vintrel
