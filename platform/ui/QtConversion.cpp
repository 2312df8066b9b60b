/*
 * Turns images into Qt pixmaps, and Qt's modifiers and key events into the forms our own events
 * use. translateKeyEvent takes the native key symbol, or one derived from Qt's key when there is
 * none, and passes it to KeyTranslation. It then puts Qt's modifiers and the event's printable
 * text over the result. A key the translation does not know can still come through as typed text.
 */
#include "platform/ui/QtConversionPrivate.h"

#include "platform/graphics/ImagePrivate.h"
#include "platform/ui/KeyCodes.h"

namespace vintrel::ui::detail {

namespace {

// Qt keys that carry no Latin-1 value, by the X key symbol they stand for.
std::optional<std::uint32_t> keysymForQtKey(int key, Qt::KeyboardModifiers modifiers) {
    switch (key) {
    case Qt::Key_Return: return 0xff0d;
    case Qt::Key_Enter: return 0xff8d;
    case Qt::Key_Escape: return 0xff1b;
    case Qt::Key_Backspace: return 0xff08;
    case Qt::Key_Tab: return 0xff09;
    case Qt::Key_Backtab: return 0xfe20;
    case Qt::Key_Delete: return 0xffff;
    case Qt::Key_Left: return 0xff51;
    case Qt::Key_Up: return 0xff52;
    case Qt::Key_Right: return 0xff53;
    case Qt::Key_Down: return 0xff54;
    case Qt::Key_Home: return 0xff50;
    case Qt::Key_End: return 0xff57;
    case Qt::Key_PageUp: return 0xff55;
    case Qt::Key_PageDown: return 0xff56;
    case Qt::Key_Menu: return 0xff67;
    case Qt::Key_Shift: return 0xffe1;
    case Qt::Key_Control: return 0xffe3;
    case Qt::Key_Alt: return 0xffe9;
    case Qt::Key_Meta: return 0xffeb;
    case Qt::Key_CapsLock: return 0xffe5;
    default: break;
    }
    // Relies on both ranges being consecutive: F5 is 0xffbe + 4 = 0xffc2.
    if (key >= Qt::Key_F1 && key <= Qt::Key_F12) return 0xffbe + std::uint32_t(key - Qt::Key_F1);
    // Qt gives a letter the same code with or without Shift, while X has a symbol for each case: A
    // is 0x41 and without Shift becomes 0x61. This must come before the printable range below,
    // which includes the capitals and would return them unchanged.
    if (key >= Qt::Key_A && key <= Qt::Key_Z)
        return (modifiers & Qt::ShiftModifier) ? std::uint32_t(key) : std::uint32_t(key + 0x20);
    if (key >= 0x20 && key <= 0x7e) return std::uint32_t(key);
    return std::nullopt;
}

}  // namespace

QPixmap pixmapOf(const graphics::Image& image) {
    if (image.isNull()) return {};
    QPixmap pixmap = QPixmap::fromImage(graphics::qImageOf(image));
    // The ratio makes Qt size the pixmap in points: 32 pixels at scale 2 take up 16 points.
    pixmap.setDevicePixelRatio(image.scale());
    return pixmap;
}

std::uint32_t modifierFlagsFromQt(Qt::KeyboardModifiers m) {
    std::uint32_t flags = 0;
    if (m & Qt::ShiftModifier) flags |= ModifierFlag::shift;
    if (m & Qt::ControlModifier) flags |= ModifierFlag::command;
    if (m & Qt::AltModifier) flags |= ModifierFlag::option;
    if (m & Qt::MetaModifier) flags |= ModifierFlag::control;
    if (m & Qt::KeypadModifier) flags |= ModifierFlag::numericPad;
    return flags;
}

bool isModifierKey(const QKeyEvent& event) {
    switch (event.key()) {
    case Qt::Key_Shift:
    case Qt::Key_Control:
    case Qt::Key_Alt:
    case Qt::Key_Meta:
    case Qt::Key_CapsLock:
    case Qt::Key_Super_L:
    case Qt::Key_Super_R:
        return true;
    default:
        return false;
    }
}

std::optional<TranslatedKey> translateKeyEvent(const QKeyEvent& event) {
    std::uint32_t keysym = event.nativeVirtualKey();
    // X's own state when there is one (it knows Caps Lock); Qt's modifiers otherwise.
    std::uint32_t xState = event.nativeModifiers();
    if (keysym == 0) {
        auto mapped = keysymForQtKey(event.key(), event.modifiers());
        if (!mapped) return std::nullopt;
        keysym = *mapped;
        // The native state is dropped along with the missing symbol, so a derived key is
        // translated without any X modifier or lock bits.
        xState = 0;
    }
    auto key = KeyTranslation::fromX11(keysym, xState);
    if (!key) {
        // A letter of another layout still types itself; as a shortcut it would mean nothing.
        const QString text = event.text();
        // Shift and Alt do not stop the text, since they can take part in typing a character.
        if (text.isEmpty() || !text.at(0).isPrint() || (event.modifiers() & (Qt::ControlModifier | Qt::MetaModifier)))
            return std::nullopt;
        TranslatedKey typed;
        typed.keyCode = KeyCode::unplacedCharacter;
        typed.modifierFlags = modifierFlagsFromQt(event.modifiers());
        typed.characters = typed.charactersIgnoringModifiers = text.toStdString();
        return typed;
    }
    // Qt's modifiers are current for the key itself; keep the X lock bit and the key's own bits.
    const std::uint32_t keyBits = key->modifierFlags & (ModifierFlag::numericPad | ModifierFlag::function);
    key->modifierFlags = modifierFlagsFromQt(event.modifiers()) | keyBits |
                         (key->modifierFlags & ModifierFlag::capsLock);
    const QString text = event.text();
    // Control characters are not printable, so Return, whose text is a carriage return, keeps the
    // characters fromX11 gave it.
    if (!text.isEmpty() && text.at(0).isPrint()) key->characters = text.toStdString();
    return key;
}

}  // namespace vintrel::ui::detail
