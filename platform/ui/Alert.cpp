/*
 * Shows a modal alert and turns the user's choice into an index into its buttons. runModal makes
 * sure there is at least one button, then asks the installed presenter or, without one, a Qt
 * message box. Either answer is brought into range before the caller sees it.
 */
#include "platform/ui/Alert.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <algorithm>

#include "platform/foundation/Log.h"
#include "platform/ui/Application.h"

namespace vintrel::ui {

namespace {

Alert::Presenter& alertPresenter() {
    static Alert::Presenter p;
    return p;
}

QMessageBox::Icon alertIconOf(Alert::Style style) {
    switch (style) {
    case Alert::Style::informational: return QMessageBox::Information;
    case Alert::Style::warning: return QMessageBox::Warning;
    case Alert::Style::critical: return QMessageBox::Critical;
    }
    return QMessageBox::Warning;
}

std::size_t showNativeAlert(const Alert& alert, const std::vector<std::string>& buttons) {
    Application::shared();
    if (QGuiApplication::platformName() == "offscreen") return 0;  // nobody to answer
    if (qobject_cast<QApplication*>(QCoreApplication::instance()) == nullptr) {
        foundation::log("ui: alerts need the widgets application; \"" + alert.message + "\" not shown");
        return 0;
    }
    QMessageBox box;
    box.setIcon(alertIconOf(alert.style));
    box.setText(QString::fromStdString(alert.message));
    box.setInformativeText(QString::fromStdString(alert.detail));
    box.setWindowFlag(Qt::WindowStaysOnTopHint);
    std::vector<QPushButton*> added;
    // Three buttons get accept, action and reject; a lone button gets accept, since the first test
    // wins.
    for (std::size_t i = 0; i < buttons.size(); ++i) {
        // Roles only order the buttons the platform's way; the answer is the button itself.
        const auto role = i == 0 ? QMessageBox::AcceptRole : i + 1 == buttons.size() ? QMessageBox::RejectRole
                                                                                      : QMessageBox::ActionRole;
        added.push_back(box.addButton(QString::fromStdString(buttons[i]), role));
    }
    // front() needs at least one button, which runModal guarantees.
    box.setDefaultButton(added.front());
    if (added.size() > 1) box.setEscapeButton(added.back());
    box.exec();
    const auto pressed = std::find(added.begin(), added.end(), box.clickedButton());
    // A clicked button not found in the list counts as the last one: with three buttons, index 2.
    return pressed == added.end() ? added.size() - 1 : static_cast<std::size_t>(pressed - added.begin());
}

}  // namespace

std::size_t Alert::runModal() const {
    // The method is const, so the button goes to a copy; the copy is not empty, so this recurses
    // only once.
    if (buttons_.empty()) {
        Alert withOK = *this;
        withOK.addButton("OK");
        return withOK.runModal();
    }
    const std::size_t pressed = alertPresenter() ? alertPresenter()(*this) : showNativeAlert(*this, buttons_);
    // A presenter may return any number: 5 with two buttons becomes 1. The list is not empty here,
    // so size() - 1 cannot wrap.
    return std::min(pressed, buttons_.size() - 1);
}

void Alert::setPresenter(Presenter p) { alertPresenter() = std::move(p); }

}  // namespace vintrel::ui
