/*
 * Holds either an application tile or a block in one value, so code that walks a page can treat
 * both alike. Content is made through the two named factories, and readers test the case or take a
 * pointer that is null for the other case.
 */
#pragma once
#include <variant>

#include "store/DashboardBlockSnapshot.h"
#include "store/ResolvedDashboardApplication.h"

namespace vintrel {

// What a grid item shows: an application tile or a block.
class DashboardGridItemContent {
public:
    static DashboardGridItemContent application(ResolvedDashboardApplication resolved) {
        return DashboardGridItemContent(std::move(resolved));
    }
    static DashboardGridItemContent block(DashboardBlockSnapshot snapshot) {
        return DashboardGridItemContent(std::move(snapshot));
    }

    bool isApplication() const { return value_.index() == 0; }
    bool isBlock() const { return value_.index() == 1; }
    // The payload of the matching case; nullptr for the other case.
    const ResolvedDashboardApplication* applicationValue() const { return std::get_if<0>(&value_); }
    const DashboardBlockSnapshot* blockValue() const { return std::get_if<1>(&value_); }
    // Changes the held payload in place; switching to the other case takes assigning a whole new
    // content.
    ResolvedDashboardApplication* mutableApplicationValue() { return std::get_if<0>(&value_); }
    DashboardBlockSnapshot* mutableBlockValue() { return std::get_if<1>(&value_); }

private:
    explicit DashboardGridItemContent(ResolvedDashboardApplication value) : value_(std::move(value)) {}
    explicit DashboardGridItemContent(DashboardBlockSnapshot value) : value_(std::move(value)) {}
    // The indices 0 and 1 above follow this order, so swapping the alternatives means changing the
    // accessors too.
    std::variant<ResolvedDashboardApplication, DashboardBlockSnapshot> value_;
};

}  // namespace vintrel
