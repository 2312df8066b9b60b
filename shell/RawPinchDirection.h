#pragma once

namespace vintrel {

// Whether four or more fingers are spreading apart or closing together.
enum class RawPinchDirection { inward, outward };

}  // namespace vintrel
