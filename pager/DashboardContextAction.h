/*
 * A small value type that pairs a kind with the identifier it acts on, so one handler can receive
 * whatever a menu item asks. The constructor is private and the static factories are the way in,
 * which keeps the kind and the alternative held by the variant in step. A receiver checks kind()
 * first, then takes the matching type from subject().
 */
#pragma once
#include <variant>

#include "document/Identifier.h"

namespace vintrel {

// What a context menu or a removal badge asks of the pager's owner.
class DashboardContextAction {
public:
    enum class Case {
        renameApplication, hideApplication, hideAutomaticBlockApplication, deleteApplication,
        renameBlock, resizeBlock, settingsBlock, deleteBlock,
    };

    static DashboardContextAction renameApplication(ApplicationID id) { return {Case::renameApplication, id}; }
    // Carries a PlacementID, unlike renaming or deleting an application, so
    // std::get<ApplicationID>(subject()) would throw for this case.
    static DashboardContextAction hideApplication(PlacementID id) { return {Case::hideApplication, id}; }
    static DashboardContextAction hideAutomaticBlockApplication(BlockID block, ApplicationID application) {
        // This case needs two identifiers and the variant holds one, so the application goes into
        // the optional, which the other factories leave empty.
        DashboardContextAction action{Case::hideAutomaticBlockApplication, block};
        action.applicationID_ = application;
        return action;
    }
    static DashboardContextAction deleteApplication(ApplicationID id) { return {Case::deleteApplication, id}; }
    static DashboardContextAction renameBlock(BlockID id) { return {Case::renameBlock, id}; }
    static DashboardContextAction resizeBlock(BlockID id) { return {Case::resizeBlock, id}; }
    static DashboardContextAction settingsBlock(BlockID id) { return {Case::settingsBlock, id}; }
    static DashboardContextAction deleteBlock(BlockID id) { return {Case::deleteBlock, id}; }

    Case kind() const { return kind_; }
    // The identifier the case carries (for hideAutomaticBlockApplication, the block).
    const std::variant<ApplicationID, PlacementID, BlockID>& subject() const { return subject_; }
    // The application of hideAutomaticBlockApplication.
    const std::optional<ApplicationID>& applicationID() const { return applicationID_; }

    // Compares all three fields, so hiding two different applications of the same block gives
    // unequal actions.
    friend bool operator==(const DashboardContextAction&, const DashboardContextAction&) = default;

private:
    DashboardContextAction(Case kind, std::variant<ApplicationID, PlacementID, BlockID> subject)
        : kind_(kind), subject_(std::move(subject)) {}
    Case kind_;
    std::variant<ApplicationID, PlacementID, BlockID> subject_;
    std::optional<ApplicationID> applicationID_;
};

}  // namespace vintrel
