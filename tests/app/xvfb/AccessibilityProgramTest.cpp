// The real program as a screen reader meets it: a private session bus with the desktop's
// accessibility bus behind it (at-spi2-core, started by the bus on demand), an AT-SPI client
// in Python that tells the desktop a reader runs and answers what it sees, and the launcher on
// a private X server over a fixture home. The launcher's tiles, block, search field and
// results, the focus the arrow keys move, the default actions, the context menus, the focus a
// dialog takes and the settings' tabs in both languages are read through the bus alone.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "support/ProgramTest.h"

namespace vintrel {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;
using test_support::awaitCondition;
using test_support::awaitInFolder;

// A private session bus; the accessibility bus comes up behind it when first asked for.
class SessionBus {
public:
    SessionBus(const std::string& display, const std::string& runtimeFolder) {
        int out[2];
        if (::pipe2(out, O_CLOEXEC) != 0) return;
        auto environment = test_support::environmentFor(display);
        std::erase_if(environment, [](const std::string& e) { return e.starts_with("XDG_RUNTIME_DIR=") || e.starts_with("DBUS_"); });
        // The bus and what it starts keep their sockets in the fixture's runtime folder.
        environment.push_back("XDG_RUNTIME_DIR=" + runtimeFolder);
        daemon_ = test_support::spawn({"dbus-daemon", "--session", "--nofork", "--nopidfile", "--print-address=1"}, environment, out[1]);
        ::close(out[1]);
        char c;
        while (::read(out[0], &c, 1) == 1 && c != '\n') address_ += c;
        ::close(out[0]);
    }
    ~SessionBus() {
        if (daemon_ <= 0) return;
        ::kill(daemon_, SIGTERM);
        ::waitpid(daemon_, nullptr, 0);
    }
    SessionBus(const SessionBus&) = delete;
    SessionBus& operator=(const SessionBus&) = delete;
    const std::string& address() const { return address_; }

private:
    pid_t daemon_ = -1;
    std::string address_;
};

// The Python AT-SPI client: one JSON request a line in, one JSON answer a line out.
class ReaderClient {
public:
    explicit ReaderClient(const std::vector<std::string>& environment) {
        int in[2], out[2];
        if (::pipe2(in, O_CLOEXEC) != 0) return;
        if (::pipe2(out, O_CLOEXEC) != 0) return;
        std::vector<std::string> args{"/usr/bin/python3", VINTREL_ATSPI_CLIENT};
        std::vector<char*> argv, envp;
        for (auto& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        std::vector<std::string> env = environment;
        for (auto& e : env) envp.push_back(e.data());
        envp.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, in[0], STDIN_FILENO);
        posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
        if (posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), envp.data()) != 0) pid_ = -1;
        posix_spawn_file_actions_destroy(&actions);
        ::close(in[0]);
        ::close(out[1]);
        request_ = in[1];
        reply_ = out[0];
    }
    ~ReaderClient() {
        if (request_ >= 0) ::close(request_);
        if (reply_ >= 0) ::close(reply_);
        if (pid_ > 0) {
            ::kill(pid_, SIGTERM);
            ::waitpid(pid_, nullptr, 0);
        }
    }
    ReaderClient(const ReaderClient&) = delete;
    ReaderClient& operator=(const ReaderClient&) = delete;

    // The next line the client writes, parsed; null when none came before the deadline (which
    // only keeps a broken client from hanging the run).
    json next() {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (true) {
            if (const auto end = partial_.find('\n'); end != std::string::npos) {
                const std::string line = partial_.substr(0, end);
                partial_.erase(0, end + 1);
                return json::parse(line, nullptr, false);
            }
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
            if (left.count() <= 0 || reply_ < 0) return {};
            pollfd fd{reply_, POLLIN, 0};
            if (::poll(&fd, 1, int(left.count())) <= 0) return {};
            char buffer[65536];
            const ssize_t n = ::read(reply_, buffer, sizeof buffer);
            if (n <= 0) return {};
            partial_.append(buffer, std::size_t(n));
        }
    }
    json ask(const json& request) {
        const std::string line = request.dump() + "\n";
        if (request_ < 0 || ::write(request_, line.data(), line.size()) != ssize_t(line.size())) return {};
        return next();
    }

private:
    pid_t pid_ = -1;
    int request_ = -1, reply_ = -1;
    std::string partial_;
};

// Depth-first over a tree the client described: every object `holds` is true of.
void collect(const json& node, const std::function<bool(const json&)>& holds, std::vector<json>& out) {
    if (!node.is_object()) return;
    if (holds(node)) out.push_back(node);
    if (node.contains("children"))
        for (const auto& child : node["children"]) collect(child, holds, out);
}
std::vector<json> findAll(const json& tree, const std::function<bool(const json&)>& holds) {
    std::vector<json> out;
    collect(tree, holds, out);
    return out;
}
std::function<bool(const json&)> is(const std::string& role, const std::string& name) {
    return [role, name](const json& n) { return n["role"] == role && n["name"] == name; };
}
bool hasState(const json& node, const std::string& state) {
    for (const auto& s : node["states"])
        if (s == state) return true;
    return false;
}
// The texts of `role` objects directly inside `node`.
std::vector<std::string> namesOf(const json& node, const std::string& role) {
    std::vector<std::string> names;
    for (const auto& child : node["children"])
        if (child["role"] == role) names.push_back(child["name"]);
    return names;
}

class AccessibilityProgramTest : public test_support::ProgramTest {
protected:
    AccessibilityProgramTest() : ProgramTest("vintrel-accessibility") {}
    void SetUp() override {
        ProgramTest::SetUp();
        if (HasFatalFailure()) return;
        makeApplication("Fixture", "test.fixture", {250, 20, 230}, "touch '" + launchedMarker() + "'");
        makeApplication("Notes", "test.notes", {20, 230, 250});
        bus_ = std::make_unique<SessionBus>(server_.display(), folder_.path() + "/run");
        ASSERT_FALSE(bus_->address().empty()) << "the session bus did not start";
        environment_.push_back("DBUS_SESSION_BUS_ADDRESS=" + bus_->address());
        // A reader is there before the launcher, as at login: the launcher's bridge starts on.
        reader_ = std::make_unique<ReaderClient>(environment_);
        const json ready = reader_->next();
        ASSERT_TRUE(ready.is_object() && ready.value("ready", false)) << "the AT-SPI client did not start: " << ready.dump();
    }
    void TearDown() override {
        ProgramTest::TearDown();
        reader_.reset();
        bus_.reset();
    }

    std::string launchedMarker() const { return folder_.path() + "/launched"; }

    // A first launch makes the catalogue; the document then holds one page with the manual
    // block of Notes and, beside it, a tile of Fixture.
    void prepareDocument(const std::string& language = "en") {
        prepareOneBlockDocument({"Notes"});
        if (HasFatalFailure()) return;
        json document = readDocument();
        json tile;
        tile["id"]["rawValue"] = "0A1B2C3D-0000-4000-8000-000000000003";
        tile["item"]["application"]["_0"] = test_support::applicationNamed(document, "Fixture");
        tile["origin"] = {{"column", 4}, {"row", 0}};
        tile["span"] = {{"columns", 1}, {"rows", 1}};
        document["pages"][0]["placements"].push_back(tile);
        std::ofstream(documentPath()) << document.dump();
        const std::string defaults = folder_.path() + "/home/.config/tessival.vintrel";
        fs::create_directories(defaults);
        std::ofstream(defaults + "/tessival.vintrel.json") << json{{"DashboardLanguage", language}}.dump();
    }

    // The program's tree as the reader sees it, once `holds` is true of it; the last one read.
    json awaitTree(const std::function<bool(const json&)>& holds) {
        json tree;
        awaitCondition([&] {
            const json answer = reader_->ask({{"op", "tree"}});
            if (!answer.contains("tree")) return false;
            tree = answer["tree"];
            return holds(tree);
        });
        return tree;
    }
    json awaitObject(const std::function<bool(const json&)>& holds) {
        json found;
        awaitTree([&](const json& tree) {
            const auto all = findAll(tree, holds);
            if (all.empty()) return false;
            found = all.front();
            return true;
        });
        return found;
    }
    // Waits until the reader has heard an event `holds` is true of.
    bool awaitEvent(const std::function<bool(const json&)>& holds) {
        return awaitCondition([&] {
            const json answer = reader_->ask({{"op", "events"}});
            if (!answer.contains("events")) return false;
            for (const auto& e : answer["events"])
                if (e["source"].is_object() && holds(e)) return true;
            return false;
        });
    }
    bool press(const std::string& role, const std::string& name) {
        const json answer = reader_->ask({{"op", "action"}, {"role", role}, {"name", name}});
        return answer.value("done", false);
    }
    // Runs the action named `action` ("ShowMenu") of the first `role` object named `name`.
    bool act(const std::string& role, const std::string& name, const std::string& action) {
        const json answer = reader_->ask({{"op", "action"}, {"role", role}, {"name", name}, {"action", action}});
        return answer.value("done", false);
    }
    json events() { return reader_->ask({{"op", "events"}}).value("events", json::array()); }
    // The menu item the reader last heard the focus move to, among the events after the first
    // `from`; empty when none.
    std::string focusedMenuItemSince(std::size_t from) {
        const json all = events();
        std::string name;
        for (std::size_t i = from; i < all.size(); ++i) {
            const json& e = all[i];
            if (e["type"] == "object:state-changed:focused" && e["detail1"] == 1 && e["source"].is_object() &&
                e["source"]["role"] == "menu item")
                name = e["source"]["name"];
        }
        return name;
    }
    // The place among the events after the first `from` of the first one `holds` is true of.
    std::optional<std::size_t> eventAfter(std::size_t from, const std::function<bool(const json&)>& holds) {
        const json all = events();
        for (std::size_t i = from; i < all.size(); ++i)
            if (all[i]["source"].is_object() && holds(all[i])) return i;
        return std::nullopt;
    }
    // Waits until, after the first `from` events, the reader heard the launcher's window come
    // forward and then the focus go to the search field; the place after the focus.
    std::optional<std::size_t> awaitActivationAtSearchField(std::size_t from) {
        std::optional<std::size_t> after;
        awaitCondition([&] {
            const auto activated = eventAfter(from, [](const json& e) {
                return e["type"] == "window:activate" && e["source"]["role"] == "frame" && e["source"]["name"] == "Vintrel";
            });
            if (!activated) return false;
            const auto focused = eventAfter(*activated + 1, [](const json& e) {
                return e["type"] == "object:state-changed:focused" && e["detail1"] == 1 && e["source"]["role"] == "text" &&
                       e["source"]["name"] == "Search Applications";
            });
            if (focused) after = *focused + 1;
            return focused.has_value();
        });
        return after;
    }
    // Waits for the reader to hear the focus move to the `role` object named `name`.
    bool awaitFocusEvent(const std::string& role, const std::string& name) {
        return awaitEvent([&](const json& e) {
            return e["type"] == "object:state-changed:focused" && e["detail1"] == 1 && e["source"]["role"] == role &&
                   e["source"]["name"] == name;
        });
    }

    std::unique_ptr<SessionBus> bus_;
    std::unique_ptr<ReaderClient> reader_;
};

TEST_F(AccessibilityProgramTest, AReaderReachesTheTilesTheBlockTheSearchAndTheirActions) {
    prepareDocument();
    if (HasFatalFailure()) return;
    ASSERT_TRUE(start());
    ASSERT_EQ(startAgain(), 0);

    // The application is on the bus with its window; the open launcher shows the search
    // field, a tile of Fixture, and the block with Notes inside, on a page told as 1 of 1.
    const json tree = awaitTree([](const json& t) { return !findAll(t, is("push button", "Fixture")).empty(); });
    ASSERT_FALSE(tree.is_null()) << "the launcher's tiles never reached the bus";
    EXPECT_EQ(tree["name"], "Vintrel");
    ASSERT_EQ(findAll(tree, is("frame", "Vintrel")).size(), 1u) << tree.dump(1);
    const auto search = findAll(tree, is("text", "Search Applications"));
    ASSERT_EQ(search.size(), 1u) << tree.dump(1);
    EXPECT_TRUE(hasState(search[0], "editable"));
    EXPECT_FALSE(findAll(tree, is("push button", "Enter a search query")).empty());
    // Qt tells a grouping to the desktop as a panel.
    const auto blocks = findAll(tree, [](const json& n) {
        return n["role"] == "panel" && namesOf(n, "push button") == std::vector<std::string>{"Notes"};
    });
    ASSERT_EQ(blocks.size(), 1u) << "no block holding Notes: " << tree.dump(1);
    EXPECT_FALSE(blocks[0]["name"].get<std::string>().empty());
    const auto pages = findAll(tree, [](const json& n) { return n["role"] == "list" && n["description"] == "Page 1 of 1"; });
    ASSERT_EQ(pages.size(), 1u) << tree.dump(1);
    EXPECT_EQ(namesOf(pages[0], "push button"), std::vector<std::string>{"Fixture"});
    // The tile's rectangle is on the screen, where the launcher draws it.
    const json fixture = findAll(tree, is("push button", "Fixture"))[0];
    ASSERT_EQ(fixture["rect"].size(), 4u);
    EXPECT_GT(fixture["rect"][2].get<int>(), 20);
    EXPECT_GE(fixture["rect"][0].get<int>(), 0);
    EXPECT_LE(fixture["rect"][0].get<int>() + fixture["rect"][2].get<int>(), test_support::ScreenPixels::width);
    EXPECT_FALSE(fixture["actions"].empty());

    // The arrow keys select the tile: the reader hears it as the focus, and finds it focused
    // and selected when it asks. (Keys reach the pages once the window has the keyboard and the
    // launcher has come to rest: an arrow pressed while it still moves in is the motion's.)
    ASSERT_FALSE(awaitObject([](const json& n) { return n["role"] == "frame" && n["name"] == "Vintrel" && hasState(n, "active"); })
                     .is_null());
    ASSERT_TRUE(awaitShownAtRest());
    ASSERT_TRUE(xdotool({"key", "Right"}));
    EXPECT_TRUE(awaitEvent([](const json& e) {
        return e["type"] == "object:state-changed:focused" && e["detail1"] == 1 && e["source"]["name"] == "Fixture";
    })) << "no focus event named the selected tile: " << reader_->ask({{"op", "events"}}).dump();
    const json focusedTile = awaitObject([](const json& n) {
        return n["role"] == "push button" && n["name"] == "Fixture" && hasState(n, "focused") && hasState(n, "selected");
    });
    EXPECT_FALSE(focusedTile.is_null()) << "the selected tile is not the focused object";
    const auto focusedObjects = findAll(awaitTree([](const json&) { return true; }), [](const json& n) {
        return n["role"] != "frame" && hasState(n, "focused");
    });
    ASSERT_EQ(focusedObjects.size(), 1u) << "more than one object is focused";
    EXPECT_EQ(focusedObjects[0]["name"], "Fixture");


    // Typing searches: the clear button comes, the results list holds the match, and the
    // reader hears the field's text change.
    ASSERT_TRUE(xdotool({"type", "Fix"}));
    const json clear = awaitObject(is("push button", "Clear Search"));
    ASSERT_FALSE(clear.is_null()) << "no Clear Search button";
    const json results = awaitObject([](const json& n) {
        return n["role"] == "list" && !hasState(n, "invisible") && namesOf(n, "push button") == std::vector<std::string>{"Fixture"};
    });
    ASSERT_FALSE(results.is_null()) << "the results list does not hold Fixture alone";
    EXPECT_EQ(awaitObject(is("text", "Search Applications"))["text"], "Fix");
    EXPECT_TRUE(awaitEvent([](const json& e) {
        return e["type"] == "object:text-changed:insert" && e["source"]["name"] == "Search Applications";
    })) << "the field's text change was not told: " << reader_->ask({{"op", "events"}}).dump();

    // The clear button's default action clears the search: the page is back.
    ASSERT_TRUE(press("push button", "Clear Search"));
    ASSERT_FALSE(awaitTree([](const json& t) { return findAll(t, is("push button", "Clear Search")).empty(); }).is_null());

    // The tile's default action launches the application and puts the launcher away.
    ASSERT_TRUE(press("push button", "Fixture"));
    EXPECT_TRUE(awaitInFolder(folder_.path(), [&] { return fs::exists(launchedMarker()); })) << "Fixture was not launched";
    test_support::ScreenPixels screen(server_.display());
    EXPECT_TRUE(awaitCondition([&] {
        screen.capture();
        return !screen.iconBox({250, 20, 230});
    })) << "the launcher stayed open";
}

// A tile's and a block's objects offer "show menu" beside their default action. The Menu key
// opens the menu of the tile the arrows selected; a dialog opened from a menu gives its name field
// the keyboard with the name selected, and the reader hears the focus go there, so typing at once
// replaces the name. The block's menu, opened by the reader, reaches the block's settings the same
// way.
TEST_F(AccessibilityProgramTest, TheMenusOfTilesAndBlocksOpenByKeyAndByReaderAndTheirDialogsTakeTheFocus) {
    prepareDocument();
    if (HasFatalFailure()) return;
    ASSERT_TRUE(start());
    ASSERT_EQ(startAgain(), 0);

    const json fixture = awaitObject(is("push button", "Fixture"));
    ASSERT_FALSE(fixture.is_null()) << "the launcher's tiles never reached the bus";
    EXPECT_EQ(fixture["actions"], json({"Press", "ShowMenu"}));
    const json block = awaitObject([](const json& n) {
        return n["role"] == "panel" && namesOf(n, "push button") == std::vector<std::string>{"Notes"};
    });
    ASSERT_FALSE(block.is_null());
    const std::string blockTitle = block["name"];
    EXPECT_EQ(block["actions"], json({"Press", "ShowMenu"}));
    EXPECT_EQ(block["children"][0]["actions"], json({"Press", "ShowMenu"})) << "an application inside the block";

    // By keyboard: Right selects the tile, the Menu key opens its menu with the focus on its
    // first item, "Rename", which Return picks; the dialog's field has the focus and "Zed" typed
    // at once is the new name.
    ASSERT_FALSE(awaitObject([](const json& n) { return n["role"] == "frame" && n["name"] == "Vintrel" && hasState(n, "active"); })
                     .is_null());
    ASSERT_TRUE(awaitShownAtRest());
    ASSERT_TRUE(xdotool({"key", "Right"}));
    ASSERT_TRUE(awaitFocusEvent("push button", "Fixture"));
    ASSERT_TRUE(xdotool({"key", "Menu"}));
    ASSERT_TRUE(awaitFocusEvent("menu item", "Rename")) << "the Menu key opened no menu at its first item";
    ASSERT_TRUE(xdotool({"key", "Return"}));
    EXPECT_TRUE(awaitFocusEvent("text", "Name")) << "the focus was not told: " << reader_->ask({{"op", "events"}}).dump();
    const json field = awaitObject([](const json& n) { return n["role"] == "text" && n["name"] == "Name" && hasState(n, "focused"); });
    ASSERT_FALSE(field.is_null()) << "the name field is not the focused object";
    EXPECT_EQ(field["text"], "Fixture");
    ASSERT_TRUE(xdotool({"type", "Zed"}));
    EXPECT_FALSE(awaitObject([](const json& n) { return n["role"] == "text" && n["name"] == "Name" && n["text"] == "Zed"; }).is_null());
    ASSERT_TRUE(xdotool({"key", "Return"}));
    EXPECT_FALSE(awaitObject(is("push button", "Zed")).is_null()) << "the tile was not renamed";

    // By reader: the block's "show menu" opens its menu; its "Settings" opens the block's
    // settings, whose name field takes the focus.
    ASSERT_TRUE(awaitShownAtRest());
    const std::size_t heard = events().size();
    ASSERT_TRUE(act("panel", blockTitle, "ShowMenu"));
    ASSERT_TRUE(awaitCondition([&] { return focusedMenuItemSince(heard) == "Rename"; }))
        << "the reader opened no menu at its first item";
    // Down through the items ("Resize" comes between when the block may be resized).
    for (int step = 0; step < 3 && focusedMenuItemSince(heard) != "Settings"; ++step) {
        const std::string before = focusedMenuItemSince(heard);
        ASSERT_TRUE(xdotool({"key", "Down"}));
        ASSERT_TRUE(awaitCondition([&] { return focusedMenuItemSince(heard) != before; }));
    }
    ASSERT_EQ(focusedMenuItemSince(heard), "Settings");
    ASSERT_TRUE(xdotool({"key", "Return"}));
    EXPECT_TRUE(awaitFocusEvent("text", "Block Name")) << reader_->ask({{"op", "events"}}).dump();
    const json name = awaitObject([](const json& n) { return n["role"] == "text" && hasState(n, "focused"); });
    ASSERT_FALSE(name.is_null());
    EXPECT_EQ(name["text"], blockTitle);
}

// Tab reaches the block on the page, which the reader hears as the focus by its title; Return
// opens it, its title and count are read by their texts, and Tab then reaches its application,
// which the reader hears as the focus and Return launches.
TEST_F(AccessibilityProgramTest, TabReachesTheBlockAndInsideItItsApplications) {
    prepareOneBlockDocument({"Fixture"});
    if (HasFatalFailure()) return;
    ASSERT_TRUE(start());
    ASSERT_EQ(startAgain(), 0);
    const json block = awaitObject([](const json& n) {
        return n["role"] == "panel" && namesOf(n, "push button") == std::vector<std::string>{"Fixture"};
    });
    ASSERT_FALSE(block.is_null()) << "the block never reached the bus";
    const std::string blockTitle = block["name"];
    ASSERT_FALSE(blockTitle.empty());
    ASSERT_FALSE(awaitObject([](const json& n) { return n["role"] == "frame" && n["name"] == "Vintrel" && hasState(n, "active"); })
                     .is_null());
    ASSERT_TRUE(awaitShownAtRest());

    // The toolbar's three stops come first (the search field, Edit, Settings); in the opened
    // block, its settings button.
    const auto tab = [&](int times) {
        for (int i = 0; i < times; ++i)
            if (!xdotool({"key", "Tab"})) return false;
        return true;
    };
    ASSERT_TRUE(tab(4));
    ASSERT_TRUE(awaitFocusEvent("panel", blockTitle)) << "Tab never reached the block: " << events().dump();
    ASSERT_TRUE(xdotool({"key", "Return"}));
    EXPECT_FALSE(awaitObject(is("label", blockTitle)).is_null()) << "the opened block's title has no name";
    EXPECT_FALSE(awaitObject(is("label", "1 application")).is_null()) << "the opened block's count has no name";
    ASSERT_TRUE(tab(2));  // Block Settings, then the application
    ASSERT_TRUE(awaitFocusEvent("push button", "Fixture")) << "Tab never reached the block's application: " << events().dump();
    ASSERT_TRUE(xdotool({"key", "Return"}));
    EXPECT_TRUE(awaitInFolder(folder_.path(), [&] { return fs::exists(launchedMarker()); })) << "Fixture was not launched";
}

// Each show tells readers the launcher's window came forward with the keyboard in the search
// field (a typed key goes there); hidden windows are no part of the application. A search keeps
// the reader's focus in the field while it tells the chosen result once per change, and that
// there is none.
TEST_F(AccessibilityProgramTest, EveryShowIsToldAtTheSearchFieldWhichKeepsTheFocusWhileItsResultsAreTold) {
    prepareDocument();
    if (HasFatalFailure()) return;
    ASSERT_TRUE(start());
    ASSERT_EQ(startAgain(), 0);

    const auto shown = awaitActivationAtSearchField(0);
    ASSERT_TRUE(shown) << "the first show was not told: " << events().dump();
    const json tree = awaitTree([](const json& t) { return !findAll(t, is("push button", "Fixture")).empty(); });
    EXPECT_TRUE(findAll(tree, [](const json& n) { return n["role"] == "frame" && n["name"] == ""; }).empty()) << tree.dump(1);
    const auto focused = findAll(tree, [](const json& n) { return n["role"] != "frame" && hasState(n, "focused"); });
    ASSERT_EQ(focused.size(), 1u) << tree.dump(1);
    EXPECT_EQ(focused[0]["name"], "Search Applications");
    // Tab gives the field the keyboard itself: still the one focused object.
    ASSERT_TRUE(awaitShownAtRest());
    ASSERT_TRUE(xdotool({"key", "Tab"}));
    EXPECT_FALSE(awaitObject([](const json& n) { return n["role"] == "text" && n["name"] == "Search Applications" && hasState(n, "focused"); })
                     .is_null());

    // Typed letter by letter, each re-choosing the first result: told once, as a change of the
    // field's description carrying its text (what readers speak), with no focus event away from
    // the field; then that there is none.
    const std::size_t typing = events().size();
    const auto toldChanges = [&] {
        const json all = events();
        std::vector<json> told;
        for (std::size_t i = typing; i < all.size(); ++i)
            if (all[i]["type"] == "object:property-change:accessible-description" && all[i]["source"].is_object() &&
                all[i]["source"]["name"] == "Search Applications")
                told.push_back(all[i]["text"]);
        return told;
    };
    const auto fieldDescribed = [&](const std::string& text) {
        return awaitObject([&](const json& n) {
            return n["role"] == "text" && n["name"] == "Search Applications" && hasState(n, "focused") && n["description"] == text;
        });
    };
    ASSERT_TRUE(xdotool({"type", "--delay", "150", "Fix"}));
    ASSERT_FALSE(awaitObject([](const json& n) {
        return n["role"] == "list" && !hasState(n, "invisible") && namesOf(n, "push button") == std::vector<std::string>{"Fixture"};
    }).is_null());
    EXPECT_FALSE(fieldDescribed("Fixture").is_null());
    EXPECT_TRUE(awaitCondition([&] { return toldChanges() == std::vector<json>{"Fixture"}; })) << events().dump();
    ASSERT_TRUE(xdotool({"type", "--delay", "150", "zzz"}));
    EXPECT_FALSE(fieldDescribed("No applications found").is_null());
    EXPECT_TRUE(awaitCondition([&] { return toldChanges() == std::vector<json>{"Fixture", "No applications found"}; }))
        << events().dump();
    EXPECT_FALSE(eventAfter(typing, [](const json& e) {
        return e["type"] == "object:state-changed:focused" && e["detail1"] == 1 && e["source"]["name"] != "Search Applications";
    })) << "the reader's focus left the field: " << events().dump();

    // Put away and shown again: told again.
    const std::size_t hidden = events().size();
    ASSERT_TRUE(xdotool({"key", "Escape"}));
    ASSERT_TRUE(xdotool({"key", "Escape"}));
    ASSERT_TRUE(awaitState([](const test_support::ProgramState& s) { return s.isHidden() && s.still; }));
    ASSERT_EQ(startAgain(), 0);
    EXPECT_TRUE(awaitActivationAtSearchField(hidden)) << "a later show was not told: " << events().dump();
}

// The settings' controls say their values: the recorder its shortcut, each reset the row it
// resets, the language its choice, a number field its number, a segment whether it is chosen.
TEST_F(AccessibilityProgramTest, TheSettingsControlsTellTheirValues) {
    prepareDocument();
    if (HasFatalFailure()) return;
    const std::string columns = std::to_string(readDocument()["settings"]["gridSize"]["columns"].get<int>());
    ASSERT_TRUE(start());
    ASSERT_EQ(startAgain(), 0);
    // Opened with Alt held, the settings show their appearance tab too.
    const json settings = awaitObject(is("push button", "Settings"));
    ASSERT_EQ(settings["rect"].size(), 4u);
    ASSERT_TRUE(awaitShownAtRest());
    const int x = settings["rect"][0].get<int>() + settings["rect"][2].get<int>() / 2;
    const int y = settings["rect"][1].get<int>() + settings["rect"][3].get<int>() / 2;
    ASSERT_TRUE(xdotool({"mousemove", std::to_string(x), std::to_string(y), "keydown", "alt", "click", "1", "keyup", "alt"}));

    struct Case {
        std::string tab, role, name;
        std::function<bool(const json&)> holds;
    };
    const auto description = [](const std::string& text) { return [text](const json& n) { return n["description"] == text; }; };
    const auto text = [](const std::string& text) { return [text](const json& n) { return n.value("text", "") == text; }; };
    const auto checked = [](bool on) { return [on](const json& n) { return hasState(n, "checked") == on; }; };
    const Case cases[] = {
        {"General", "push button", "Record shortcut", description("Ctrl+Alt+Space")},
        {"General", "push button", "Reset", description("Restore default layout")},
        {"Interface", "combo box", "Language", [](const json& n) { return n.value("text", "").ends_with(" English"); }},
        {"Interface", "text", "Columns", text(columns)},
        {"Interface", "radio button", "Wallpaper", checked(false)},
        {"Interface", "radio button", "Transparent Glass", checked(true)},
        {"Appearance", "push button", "Reset", description("Restore default appearance")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.tab + ": " + c.name);
        ASSERT_TRUE(press("page tab", c.tab));
        const json found = awaitObject([&](const json& n) { return n["role"] == c.role && n["name"] == c.name && !hasState(n, "invisible") && c.holds(n); });
        EXPECT_FALSE(found.is_null()) << awaitObject(is(c.role, c.name)).dump();
    }
}

class AccessibilityLanguageTest : public AccessibilityProgramTest,
                                  public ::testing::WithParamInterface<std::pair<std::string, std::vector<std::string>>> {};

TEST_P(AccessibilityLanguageTest, TheSettingsTabsArePageTabsNamedInTheLanguage) {
    const auto& [language, titles] = GetParam();
    prepareDocument(language);
    if (HasFatalFailure()) return;
    ASSERT_TRUE(start());
    ASSERT_EQ(startAgain(), 0);

    // The toolbar's settings button, pressed through its default action, opens the settings
    // dialog, whose tab bar holds its tabs as page tabs, the first one selected.
    const std::string settings = titles[0];
    ASSERT_FALSE(awaitObject(is("push button", settings)).is_null()) << "no settings button named " << settings;
    ASSERT_TRUE(press("push button", settings));
    const json tabs = awaitObject([](const json& n) { return n["role"] == "page tab list"; });
    ASSERT_FALSE(tabs.is_null()) << "no tab list";
    EXPECT_EQ(namesOf(tabs, "page tab"), std::vector<std::string>(titles.begin() + 1, titles.end()));
    EXPECT_TRUE(hasState(tabs["children"][0], "selected"));
    EXPECT_FALSE(awaitObject(is("dialog", settings)).is_null());

    // A tab's default action selects it.
    ASSERT_TRUE(press("page tab", titles[3]));
    const json about = awaitObject([&](const json& n) { return n["role"] == "page tab" && n["name"] == titles[3] && hasState(n, "selected"); });
    EXPECT_FALSE(about.is_null()) << "the About tab was not selected";
}

INSTANTIATE_TEST_SUITE_P(
    BothLanguages, AccessibilityLanguageTest,
    ::testing::Values(std::pair<std::string, std::vector<std::string>>{"en", {"Settings", "General", "Interface", "About"}},
                      std::pair<std::string, std::vector<std::string>>{"ru", {"Настройки", "Основные", "Интерфейс", "О программе"}}),
    [](const auto& info) { return info.param.first; });

}  // namespace
}  // namespace vintrel
