/*
 * Settles the window's layout and then its drawing before its root layer reaches the backend;
 * without a backend or frame view it does nothing.
 */
#include "platform/ui/WindowRasters.h"

#include "platform/ui/View.h"
#include "platform/ui/Window.h"
#include "platform/ui/WindowBackend.h"

namespace vintrel::ui {

void prepareRasters(Window& window) {
    auto* backend = window.backend();
    const auto& root = window.frameView();
    if (!backend || !root) return;
    root->layoutSubtreeIfNeeded();
    root->displayIfNeeded();
    backend->prepareRasters(*root->layer(), window.frame().size);
}

}  // namespace vintrel::ui
