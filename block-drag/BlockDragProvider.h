#pragma once
#include "expansion/BlockApplicationProvider.h"

namespace vintrel {

// The open block's applications as this library makes them: the drag coordinator, the
// application cell and the boundary view laid over the block.
BlockApplicationProvider blockDragApplicationProvider();

}  // namespace vintrel
