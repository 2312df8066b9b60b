#pragma once
// Backend side of Application, for platform/ui/*.cpp only (it brings in Qt).
#include <QApplication>

namespace vintrel::ui::detail {

// Makes the Qt application when none exists (Widgets, so menus can be shown) and returns it;
// an application made earlier by the drawing layer is kept and returned as a QGuiApplication.
QGuiApplication* ensureQtApplication();

}  // namespace vintrel::ui::detail
