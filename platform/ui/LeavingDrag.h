#pragma once

namespace vintrel::ui {

class DraggingSession;

// For a source whose drag leaves the application where it is (a file drag past the launcher's
// hand-off line): from the next turn on the window system carries `session`'s drag, over our
// own windows too (they take it as any program's window would), instead of from when the
// pointer first reaches another program's window. Nothing for a drag that has ended.
void leaveApplication(const DraggingSession& session);

}  // namespace vintrel::ui
