/*
 * Holds one global key chord on an X display and calls a handler on the main queue when it is
 * pressed. registerChord() connects on first use, finds the keycode for the key and grabs it on
 * the root window; the event thread matches presses against the shared Registration and posts to
 * the main queue. The generation number ties the two together: a press posted before the chord was
 * changed or removed finds another number there and does nothing.
 */
#include "platform/system/HotKey.h"

#include <xcb/xcb.h>
#include <xcb/xcb_keysyms.h>

#include <cstdlib>
#include <cstring>
#include <mutex>
#include <optional>
#include <vector>

#include "platform/foundation/MainQueue.h"
#include "platform/system/HotKeyPressFilter.h"
#include "platform/system/HotKeyTranslation.h"
#include "platform/system/XEventThread.h"
#include "platform/system/XScreenConnection.h"

namespace vintrel::system {

namespace {

constexpr std::uint32_t numLockKeysym = 0xff7f;
namespace T = HotKeyTranslation;

// What the event thread and the main thread share: the current chord and its handler.
struct Registration {
    // Guards the fields below; not held while a handler runs or a server reply is awaited.
    std::mutex lock;
    std::uint64_t generation = 0;  // bumped on every change, so stale presses are dropped
    std::optional<xcb_keycode_t> keycode;
    std::uint16_t modifiers = 0;
    HotKey::PressHandler onPress;
};

class X11HotKey final : public HotKey {
public:
    explicit X11HotKey(std::optional<std::string> displayName) : display_(std::move(displayName)) {}

    ~X11HotKey() override {
        // The event thread calls into this object, so it is stopped before anything is freed.
        events_.stop();
        if (symbols_)
            xcb_key_symbols_free(symbols_);
    }

    int registerChord(std::uint32_t keyCode, std::uint32_t modifierBits, PressHandler onPress) override {
        // The old chord goes first, so after any failure below no chord is registered. The result
        // is registered, noDisplay, unknownKey or the X error code of the refused grab, such as 10
        // (BadAccess) when another client holds the chord.
        unregisterChord();
        if (!connect())
            return noDisplay;
        const auto keysym = T::keysymForKeyCode(keyCode);
        if (!keysym)
            return unknownKey;
        const auto keycode = keycodeFor(*keysym);
        if (!keycode)
            return unknownKey;
        const std::uint16_t modifiers = T::xModifiers(modifierBits);

        int status = registered;
        std::vector<std::uint16_t> grabbed;
        // A grab matches the modifier state exactly, so one chord takes four grabs. With Num Lock
        // on Mod2, a Control chord is grabbed as Control, Control+Lock, Control+Mod2 and
        // Control+Lock+Mod2.
        for (std::uint16_t extra : lockVariants()) {
            const auto cookie = xcb_grab_key_checked(connection_, 1, root_, modifiers | extra, *keycode,
                                                     XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC);
            if (xcb_generic_error_t* error = xcb_request_check(connection_, cookie)) {
                status = error->error_code;
                std::free(error);
                break;
            }
            grabbed.push_back(modifiers | extra);
        }
        if (status != registered) {
            // Half a chord is no chord: a press with Caps Lock on would work and one without not.
            for (std::uint16_t mask : grabbed)
                xcb_ungrab_key(connection_, *keycode, root_, mask);
            xcb_flush(connection_);
            return status;
        }
        // Published only once every grab holds. A press that comes in earlier finds no keycode and
        // is dropped.
        std::lock_guard guard(registration_->lock);
        registration_->generation += 1;
        registration_->keycode = keycode;
        registration_->modifiers = modifiers;
        registration_->onPress = std::move(onPress);
        return registered;
    }

    void unregisterChord() override {
        std::optional<xcb_keycode_t> keycode;
        std::uint16_t modifiers = 0;
        {
            std::lock_guard guard(registration_->lock);
            // From here a press already posted is stale, even before the server has released the
            // grabs below.
            registration_->generation += 1;
            keycode = registration_->keycode;
            modifiers = registration_->modifiers;
            registration_->keycode.reset();
            registration_->onPress = nullptr;
        }
        if (!keycode || !connection_)
            return;
        for (std::uint16_t extra : lockVariants())
            xcb_ungrab_key(connection_, *keycode, root_, modifiers | extra);
        // A round trip, so the chord is free for other clients when this returns.
        free(xcb_get_input_focus_reply(connection_, xcb_get_input_focus(connection_), nullptr));
    }

private:
    bool connect() {
        if (connection_)
            return true;
        if (!display_.connect())
            return false;
        xcb_connection_t* c = display_.connection();
        connection_ = c;
        root_ = display_.screen()->root;
        symbols_ = xcb_key_symbols_alloc(c);
        numLockMask_ = findNumLockMask();
        // Started last, because the callback reads numLockMask_ without a lock and so needs it
        // settled. findNumLockMask() in turn needs connection_ and symbols_.
        events_.start(c, root_, [this](const xcb_generic_event_t& event) {
            const std::uint8_t type = event.response_type & 0x7f;
            if (type == XCB_KEY_PRESS)
                keyPressed(reinterpret_cast<const xcb_key_press_event_t&>(event));
            else if (type == XCB_KEY_RELEASE)
                keyReleased(reinterpret_cast<const xcb_key_release_event_t&>(event));
        });
        return true;
    }

    std::optional<xcb_keycode_t> keycodeFor(std::uint32_t keysym) {
        if (!symbols_)
            return std::nullopt;
        // The list ends with XCB_NO_SYMBOL, so one that starts with it is empty. When several keys
        // carry the keysym, the first is used.
        xcb_keycode_t* codes = xcb_key_symbols_get_keycode(symbols_, keysym);
        if (!codes)
            return std::nullopt;
        std::optional<xcb_keycode_t> result;
        if (codes[0] != XCB_NO_SYMBOL)
            result = codes[0];
        std::free(codes);
        return result;
    }

    // Which modifier bit Num Lock sets on this keymap (Mod2 on nearly all of them).
    std::uint16_t findNumLockMask() {
        const auto numLock = keycodeFor(numLockKeysym);
        if (!numLock)
            return T::mod2Mask;
        auto* reply = xcb_get_modifier_mapping_reply(connection_, xcb_get_modifier_mapping(connection_), nullptr);
        if (!reply)
            return T::mod2Mask;
        std::uint16_t mask = T::mod2Mask;
        const xcb_keycode_t* codes = xcb_get_modifier_mapping_keycodes(reply);
        const int perModifier = reply->keycodes_per_modifier;
        // The reply holds eight rows, one per modifier, of perModifier keycodes each. With four
        // per row, Num Lock at index 17 lies in row 17 / 4 = 4, giving 1 << 4 = 0x10, which is
        // Mod2.
        for (int modifier = 0; modifier < 8; ++modifier)
            for (int i = 0; i < perModifier; ++i)
                if (codes[modifier * perModifier + i] == *numLock)
                    mask = static_cast<std::uint16_t>(1u << modifier);
        std::free(reply);
        return mask;
    }

    // The chord must work whatever the state of Caps Lock and Num Lock.
    std::vector<std::uint16_t> lockVariants() const {
        return {0, T::lockMask, numLockMask_, static_cast<std::uint16_t>(T::lockMask | numLockMask_)};
    }

    void keyPressed(const xcb_key_press_event_t& press) {
        const std::uint16_t ignored = T::lockMask | numLockMask_;
        std::uint64_t generation = 0;
        {
            std::lock_guard guard(registration_->lock);
            // The low eight bits of the state are modifiers; higher ones include mouse buttons,
            // which must not spoil the match. With Num Lock at 0x10, a state of 0x14 is reduced to
            // 0x04, plain Control.
            if (!registration_->keycode || press.detail != *registration_->keycode ||
                (press.state & ~ignored & 0xff) != registration_->modifiers)
                return;
            generation = registration_->generation;
        }
        if (!presses_.pressed(press.time))
            return;  // the key is held: the server repeats it, the user did not press again
        // Captures the Registration rather than this object, so the lock and the generation it
        // reads outlive the hot key.
        foundation::MainQueue::post([registration = registration_, generation] {
            PressHandler handler;
            {
                std::lock_guard guard(registration->lock);
                if (registration->generation != generation)
                    return;  // unregistered or replaced since the press
                // Copied here and called after the lock is released: a handler may register or
                // unregister a chord, which takes the same mutex and would deadlock.
                handler = registration->onPress;
            }
            if (handler)
                handler();
        });
    }

    // The grab reports the key's release too, whatever modifiers are still down then.
    void keyReleased(const xcb_key_release_event_t& release) {
        {
            std::lock_guard guard(registration_->lock);
            if (!registration_->keycode || release.detail != *registration_->keycode)
                return;
        }
        // X by default reports auto-repeat as releases and presses, so a release alone does not
        // show that the key came up; the filter gets its time as well.
        presses_.released(release.time);
    }

    XScreenConnection display_;  // closed last, once the event thread has stopped
    xcb_connection_t* connection_ = nullptr;
    xcb_window_t root_ = XCB_NONE;
    xcb_key_symbols_t* symbols_ = nullptr;
    std::uint16_t numLockMask_ = T::mod2Mask;
    HotKeyPressFilter presses_;  // the event thread's own
    std::shared_ptr<Registration> registration_ = std::make_shared<Registration>();
    XEventThread events_;
};

}  // namespace

std::shared_ptr<HotKey> HotKey::system() {
    return std::make_shared<X11HotKey>(std::nullopt);
}

std::shared_ptr<HotKey> HotKey::onDisplay(const std::string& displayName) {
    return std::make_shared<X11HotKey>(displayName);
}

}  // namespace vintrel::system
