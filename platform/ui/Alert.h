#pragma once
#include <cstddef>
#include <functional>
#include <string>
#include <vector>

namespace vintrel::ui {

// A modal alert: a message, an optional detail text and buttons, the first of which is the
// default. Running it waits for the user's choice; the main queue and timers keep running
// meanwhile. Main thread only.
class Alert {
public:
    enum class Style { informational, warning, critical };

    std::string message;
    std::string detail;
    Style style = Style::warning;

    // Buttons appear in the order added, the first as the default (Return) and the last as the
    // one Escape picks when there are several.
    void addButton(std::string title) { buttons_.push_back(std::move(title)); }
    const std::vector<std::string>& buttons() const { return buttons_; }

    // Shows the alert and returns the index of the button the user pressed. An alert without
    // buttons gets one titled "OK". Where nobody can answer (no display), the default button.
    std::size_t runModal() const;

    // Who shows alerts: returns the pressed button's index. The default shows a native dialog;
    // tests install their own. An empty presenter restores the default.
    using Presenter = std::function<std::size_t(const Alert& alert)>;
    static void setPresenter(Presenter presenter);

private:
    std::vector<std::string> buttons_;
};

}  // namespace vintrel::ui
