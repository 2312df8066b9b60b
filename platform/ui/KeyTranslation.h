#pragma once
#include <cstdint>
#include <optional>
#include <string>

namespace vintrel::ui {

// A key as events carry it, translated from the window system.
struct TranslatedKey {
    std::uint16_t keyCode = 0;
    std::uint32_t modifierFlags = 0;
    // UTF-8. What the key types with the modifiers held (Shift included), and the same
    // ignoring every modifier but Shift; keys that type nothing give function-key characters
    // (U+F700…) or control characters (Return "\r", Delete U+7F, Escape U+1B).
    std::string characters;
    std::string charactersIgnoringModifiers;
    friend bool operator==(const TranslatedKey&, const TranslatedKey&) = default;
};

// The X11 meeting point. X modifier masks: Shift 1<<0, Lock 1<<1, Control 1<<2, Mod1 (Alt) 1<<3,
// Mod4 (Super) 1<<6. Ctrl stands for Command, Alt for Option and Super for Control.
namespace KeyTranslation {

// Modifier bits of an X modifier state.
std::uint32_t modifierFlagsFromX11(std::uint32_t xState);
// The key for an X key symbol and modifier state; nothing for a key symbol this keyboard model
// does not place. Arrow keys add the numeric-pad and function bits, other navigation and
// function keys the function bit, keypad keys the numeric-pad bit, as the design's events do.
std::optional<TranslatedKey> fromX11(std::uint32_t keysym, std::uint32_t xState);
// The design key code of an X key symbol.
std::optional<std::uint16_t> keyCodeForKeysym(std::uint32_t keysym);

}  // namespace KeyTranslation

}  // namespace vintrel::ui
