#pragma once
#include <cstddef>
#include <string>

#include "store/DashboardBlockSnapshot.h"

namespace vintrel {

// What deleting a block asks, read from the block's snapshot.
namespace PanelBlockDeletion {

// How many applications the block holds: its own cells for a manual block, the applications
// it lists for an automatic one. A block with none goes without a confirmation.
std::size_t applicationCount(const DashboardBlockSnapshot& block);

// The confirmation's title, with the block's display title.
std::string confirmationTitle(const DashboardBlockSnapshot& block);
// A manual block's applications stay on the pages; an automatic block loses only itself.
std::string confirmationMessage(const DashboardBlockSnapshot& block);

}  // namespace PanelBlockDeletion
}  // namespace vintrel
