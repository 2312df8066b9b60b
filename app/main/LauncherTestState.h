#pragma once
#include <functional>
#include <memory>
#include <string>

namespace vintrel {

class LaunchPanelController;

// What the program tests ask the running launcher over its single-instance socket, so that
// each of their steps waits for the state it needs rather than for the screen to look still.
// The program answers only when started with VINTREL_TEST_STATE_QUERY=1 in its environment;
// without it nothing of this is reachable. The answer's fields are documented where the tests
// read them (tests/support/ProgramState.h).
namespace LauncherTestState {

// The message asked, and the variable that switches the answers on.
inline constexpr const char* query = "state";
bool isEnabled();

struct Description {
    // Whether every input the window system had delivered when the question came is handled;
    // an answer that could not catch up is never still.
    bool caughtUp = true;
};
// The launcher as one line of JSON. Main thread, from a turn of the main queue.
std::string describe(LaunchPanelController& controller, Description description);

// Answers the question through `reply` once caught up with the window system: at once, or,
// while the system runs a drag (whose own loop handles the input), on a later turn. Nothing
// is replied when `controller` has gone meanwhile.
void answerOnceCaughtUp(std::weak_ptr<LaunchPanelController> controller, std::function<void(std::string)> reply);

}  // namespace LauncherTestState
}  // namespace vintrel
