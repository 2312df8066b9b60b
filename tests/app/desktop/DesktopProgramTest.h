#pragma once
// The program tests of this folder: the real program on a private X server, started from a
// document that holds one fixture application as a tile, with what the server says about its
// windows.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>

#include "TileDocument.h"
#include "support/DesktopSession.h"
#include "support/ProgramTest.h"
#include "support/ScreenPixels.h"

namespace vintrel::test_support {

class DesktopProgramTest : public ProgramTest {
protected:
    // The fixture's icon: one colour nothing else on the screen shows.
    static constexpr Colour fixtureColour{250, 20, 230};

    explicit DesktopProgramTest(std::string_view folderPrefix) : ProgramTest(folderPrefix) {}
    void SetUp() override {
        ProgramTest::SetUp();
        if (HasFatalFailure()) return;
        makeApplication("Fixture", "test.fixture", fixtureColour);
    }

    // A first launch makes the document and its catalogue; once the catalogue knows Fixture
    // the program stops and the document becomes one page holding Fixture at `cell`.
    void prepareTileDocument(TileCell cell) {
        ASSERT_TRUE(start());
        std::filesystem::create_directories(documentFolder());
        ASSERT_TRUE(awaitInFolder(documentFolder(), [&] {
            const auto document = readDocument();
            return document.is_object() && !applicationNamed(document, "Fixture").is_null();
        })) << "the catalogue does not list Fixture";
        stop();
        const auto made = oneTileDocument(readDocument(), "Fixture", cell);
        ASSERT_TRUE(made.error.empty()) << made.error;
        std::ofstream(documentPath()) << made.document.dump();
    }

    // The program's window that covers the whole screen (the launcher, on screen); none while
    // it is hidden.
    xcb_window_t launcherWindow(XWindows& x) {
        for (const xcb_window_t window : x.windowsOf(std::uint32_t(program_)))
            if (x.coversScreen(window)) return window;
        return XCB_WINDOW_NONE;
    }
    // Whether the window that has the keyboard is one of the program's.
    bool programHasKeyboard(XWindows& x) {
        const xcb_window_t focus = x.focus();
        for (const xcb_window_t window : x.windowsOf(std::uint32_t(program_)))
            if (window == focus || x.isInside(focus, window)) return true;
        return false;
    }
    // Whether the program owns the XDND selection (through a window of its own that only holds
    // selections): a file drag of it runs.
    bool programRunsFileDrag(XWindows& x) {
        const xcb_window_t owner = x.selectionOwner("XdndSelection");
        const auto own = x.windowsOf(std::uint32_t(program_));
        return !own.empty() && x.sameClient(owner, own.front());
    }

    // How many file drags of the program have started since `x` began to follow claims of
    // XdndSelection (each drag claims it anew, also where an earlier one left it the program's).
    int fileDragsStarted(XWindows& x) {
        const auto own = x.windowsOf(std::uint32_t(program_));
        if (own.empty()) return 0;
        const auto& claims = x.claims();
        return int(std::count_if(claims.begin(), claims.end(), [&](xcb_window_t owner) { return x.sameClient(owner, own.front()); }));
    }

    // A hand's course from one point to another, in steps the program sees one by one.
    bool glide(int fromX, int fromY, int toX, int toY, int steps = 16) {
        for (int step = 1; step <= steps; ++step)
            if (!moveTo(fromX + (toX - fromX) * step / steps, fromY + (toY - fromY) * step / steps)) return false;
        return true;
    }
    // Moves by a pixel back and forth at (x, y), as a hand keeps moving, until `holds`.
    bool wiggleUntil(XWindows& x, int atX, int atY, const std::function<bool()>& holds) {
        int wiggle = 0;
        return x.await([&] { return holds() || !moveTo(atX + (++wiggle % 2), atY); });
    }
};

}  // namespace vintrel::test_support
