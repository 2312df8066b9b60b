#pragma once
#include <functional>
#include <memory>
#include <vector>

namespace vintrel::ui {

class Window;

// Every window of the process, the on-screen ones in stacking order. X has no window levels,
// so this list is the truth: a window goes to the front of its own level, never above a
// higher one, and after each change the native windows are raised in ascending order.
// On-screen windows are held strongly (a window lives while it shows); the rest weakly.
// Also keeps which window is key and which is main. Main thread only.
class WindowRegistry {
public:
    static WindowRegistry& shared();

    // On-screen windows, front to back.
    std::vector<std::shared_ptr<Window>> orderedWindows() const;
    std::shared_ptr<Window> keyWindow() const { return key_.lock(); }
    std::shared_ptr<Window> mainWindow() const { return main_.lock(); }
    std::shared_ptr<Window> windowWithNumber(int number) const;

    // For Window.
    int registerWindow(const std::shared_ptr<Window>& window);
    void orderFront(const std::shared_ptr<Window>& window);
    void orderOut(const Window& window);
    void setKey(const std::shared_ptr<Window>& window);
    void setMain(const std::shared_ptr<Window>& window);
    void forget(const Window& window);
    // Raises the native windows again in ascending order, above a window another program put
    // over them.
    void restack();
    // Runs after every restack: a window that is not ours to order (a file dialog) stays on top.
    void setRaiseAfterRestack(std::function<void()> raise) { raiseAfterRestack_ = std::move(raise); }

private:
    WindowRegistry() = default;

    std::vector<std::weak_ptr<Window>> all_;
    std::vector<std::shared_ptr<Window>> stack_;  // back to front
    std::weak_ptr<Window> key_;
    std::weak_ptr<Window> main_;
    int nextNumber_ = 1;
    std::function<void()> raiseAfterRestack_;
};

}  // namespace vintrel::ui
