/*
 * Rings the alert only when the running application object is a QApplication.
 */
#include "platform/ui/Sound.h"

#include <QApplication>

namespace vintrel::ui {

void beep() {
    if (qobject_cast<QApplication*>(QCoreApplication::instance())) QApplication::beep();
}

}  // namespace vintrel::ui
