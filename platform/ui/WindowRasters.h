#pragma once

namespace vintrel::ui {

class Window;

// Makes now, as the window's tree stands (laid out and drawn first where it needs it), the
// pictures of the layers that ask to be rasterised, with glass inside them over what lies
// beneath now; the window's compositor keeps them for the frames that follow, shown or
// hidden, while those layers still ask. Puts nothing on screen. Main thread only.
void prepareRasters(Window& window);

}  // namespace vintrel::ui
