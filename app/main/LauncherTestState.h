#pragma once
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

// Catches up with the window system (every input it delivered so far is handled first), then
// describes the launcher as one line of JSON. Main thread, from a turn of the main queue.
std::string describe(LaunchPanelController& controller);

}  // namespace LauncherTestState
}  // namespace vintrel
