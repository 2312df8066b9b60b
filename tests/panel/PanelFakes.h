#pragma once
// Stand-ins the panel's flow tests drive by hand.
#include <cstdint>
#include <set>
#include <vector>

#include "platform/system/HotKey.h"

namespace vintrel::testing {

// A global hot key that records every chord and refuses the key codes it is told to.
class FakeSystemHotKey : public system::HotKey {
public:
    struct Chord {
        std::uint32_t keyCode = 0;
        std::uint32_t modifiers = 0;
        friend bool operator==(const Chord&, const Chord&) = default;
    };

    int registerChord(std::uint32_t keyCode, std::uint32_t modifierBits, PressHandler) override {
        registrations.push_back({keyCode, modifierBits});
        if (refusedKeyCodes.count(keyCode)) return badAccess;
        held = Chord{keyCode, modifierBits};
        return registered;
    }
    void unregisterChord() override { held.reset(); }

    std::set<std::uint32_t> refusedKeyCodes;
    std::vector<Chord> registrations;
    std::optional<Chord> held;
};

}  // namespace vintrel::testing
