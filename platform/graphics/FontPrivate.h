#pragma once
// Backend side of Font: for platform/**/*.cpp only (it brings in Qt).
#include <QFont>
#include <QPaintDevice>

#include "platform/graphics/Font.h"

namespace vintrel::graphics {

// A 72-dpi device, so that a QFont's point size is exactly its size in our points.
const QPaintDevice& pointsDevice();
// The QFont for a Font, resolved for pointsDevice(). Call ensureGuiApplication() first.
QFont toQFont(const Font& font);

}  // namespace vintrel::graphics
