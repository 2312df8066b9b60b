#pragma once
// Private to platform/ui (Qt side): system drags over our native windows.
#include <QEvent>
#include <Qt>

#include "platform/ui/Dragging.h"

namespace vintrel::ui {
class Window;
namespace detail {

// Turns Qt's drag enter, move, leave and drop events on `window`'s native window into the
// drag dispatch; true when the event was one of them.
bool handleSystemDragEvent(Window& window, QEvent& event);
// A native window Qt created (again): other programs' drops must not land on it.
void stopAcceptingDrops(unsigned long nativeWindowId);

// Our operations and Qt's drop actions: copy and generic are Qt's copy.
Qt::DropActions dropActionsFromOperations(DragOperation operations);
Qt::DropAction dropActionFromOperation(DragOperation operation);
DragOperation operationsFromDropActions(Qt::DropActions actions);

}  // namespace detail
}  // namespace vintrel::ui
