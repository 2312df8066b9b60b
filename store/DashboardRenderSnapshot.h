#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "document/GridSize.h"
#include "store/DashboardPageSnapshot.h"
#include "store/DashboardRenderSignature.h"

namespace vintrel {

// Everything a grid view draws. A value: later edits do not change it. Views rebuild when
// the signature differs and refresh live icons when `dynamicArtworkRevision` moves.
struct DashboardRenderSnapshot {
    GridSize gridSize;
    std::vector<DashboardPageSnapshot> pages;
    DashboardRenderSignature signature;
    std::uint64_t dynamicArtworkRevision = 0;
};

// A snapshot handed on without being copied. Every pass of the panel hands the snapshot from
// the store through the content to the pager; with thousands of applications a copy of it is
// most of a pass. What it holds never changes.
class SharedRenderSnapshot {
public:
    SharedRenderSnapshot() : value_(std::make_shared<const DashboardRenderSnapshot>()) {}
    SharedRenderSnapshot(DashboardRenderSnapshot snapshot)
        : value_(std::make_shared<const DashboardRenderSnapshot>(std::move(snapshot))) {}
    explicit SharedRenderSnapshot(std::shared_ptr<const DashboardRenderSnapshot> value)
        : value_(value ? std::move(value) : std::make_shared<const DashboardRenderSnapshot>()) {}

    const DashboardRenderSnapshot& operator*() const { return *value_; }
    const DashboardRenderSnapshot* operator->() const { return value_.get(); }
    operator const DashboardRenderSnapshot&() const { return *value_; }

private:
    std::shared_ptr<const DashboardRenderSnapshot> value_;
};

}  // namespace vintrel
