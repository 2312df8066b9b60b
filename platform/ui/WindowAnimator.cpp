#include "platform/ui/WindowAnimator.h"

#include "platform/ui/View.h"
#include "platform/ui/ViewAnimator.h"
#include "platform/ui/Window.h"

namespace vintrel::ui {

void WindowAnimator::setAlphaValue(double alpha) {
    // A window's alpha is its root layer's opacity.
    ViewAnimator::animateLayerChange(*window_->frameView()->layer(), "opacity",
                                     [&] { window_->setAlphaValue(alpha); });
}

}  // namespace vintrel::ui
