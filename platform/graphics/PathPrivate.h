#pragma once
// Backend side of Path: for platform/**/*.cpp only (it brings in Qt).
#include <QPainterPath>

#include "platform/graphics/Path.h"

namespace vintrel::graphics {

QPainterPath toQPainterPath(const Path& path, FillRule rule = FillRule::winding);

}  // namespace vintrel::graphics
