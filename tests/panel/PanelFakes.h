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

#include <functional>
#include <optional>

#include "panel/PanelPager.h"

namespace vintrel::testing {

// A pager that answers the flows as told and keeps the steps of the animations it "plays"
// until the test runs them.
class FakePanelPager : public PanelPager {
public:
    bool animates = true;          // removal animations start
    bool acceptsPaletteDrag = true;
    bool acceptsDrop = true;       // a palette drop lands (through the owner's commit)
    std::function<bool()> onDrop;  // the owner's commit, as the pager would call it

    std::vector<std::function<bool()>> steps;
    std::vector<std::string> calls;
    std::optional<graphics::Point> lastPoint;

    // Runs the steps of the animations played so far; the last step's answer.
    bool finishAnimations() {
        bool answer = false;
        auto pending = std::exchange(steps, {});
        for (auto& step : pending) answer = step();
        return answer;
    }

    bool animateApplicationHide(const PlacementID&, std::function<bool()> onHide) override {
        return played("hide", std::move(onHide));
    }
    bool animateBlockRemoval(const BlockID&, std::function<bool()> onRemove) override {
        return played("blockRemoval", std::move(onRemove));
    }
    bool animateApplicationDeletion(const ApplicationID&, std::function<bool()> onDelete) override {
        return played("deletion", std::move(onDelete));
    }
    void pinResizeHandles(const BlockID&) override { calls.push_back("pin"); }
    void completeBlockCollapse(const BlockID&) override { calls.push_back("collapse"); }
    void prepareClickedBlockCreation(const BlockID&, graphics::Point point) override {
        calls.push_back("prepareCreation");
        lastPoint = point;
    }
    void startClickedBlockCreation(const BlockID&) override { calls.push_back("startCreation"); }
    bool beginPaletteBlockDrag(const DashboardBlockSnapshot&, const GridSpan&, graphics::Point point) override {
        calls.push_back("begin");
        lastPoint = point;
        return acceptsPaletteDrag;
    }
    void updatePaletteBlockDrag(graphics::Point point) override {
        calls.push_back("update");
        lastPoint = point;
    }
    bool finishPaletteBlockDrag(graphics::Point point) override {
        calls.push_back("finish");
        lastPoint = point;
        return acceptsDrop && onDrop && onDrop();
    }
    void cancelPaletteBlockDrag() override { calls.push_back("cancel"); }

private:
    bool played(const char* name, std::function<bool()> step) {
        calls.push_back(name);
        if (!animates) return false;
        steps.push_back(std::move(step));
        return true;
    }
};

}  // namespace vintrel::testing
