/*
 * Reads and writes plain text on Qt's clipboard, going through Application::shared() first because
 * that clipboard needs a live application object.
 */
#include "platform/ui/Clipboard.h"

#include <QClipboard>
#include <QGuiApplication>

#include "platform/ui/Application.h"

namespace vintrel::ui::Clipboard {

void setString(const std::string& text) {
    Application::shared();
    QGuiApplication::clipboard()->setText(QString::fromStdString(text));
}

std::string string() {
    Application::shared();
    return QGuiApplication::clipboard()->text().toStdString();
}

}  // namespace vintrel::ui::Clipboard
