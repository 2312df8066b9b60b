/*
 * Checks three ways of telling others that something happened: a value that reports its changes, a
 * signal with typed arguments, and a centre that delivers by name. Registration returns a token,
 * and removal with that token succeeds once. The harder cases are about callbacks that act during
 * delivery by changing the value, removing another observer, posting again or destroying the
 * sender. The order of calls is recorded in a vector and compared as a whole, so an extra or
 * misplaced call fails too.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Observable.h"
#include "platform/foundation/Signal.h"

using namespace vintrel::foundation;

namespace {

// set() returns whether the value changed, and observers are called only in that case. Registering
// does not report the current value: "Games" never appears in the record.
TEST(Observable, NotifiesOnlyWhenTheValueChanges) {
    Observable<std::string> title("Games");
    std::vector<std::string> seen;
    auto token = title.observe([&](const std::string& value) { seen.push_back(value); });

    EXPECT_FALSE(title.set("Games"));
    EXPECT_TRUE(title.set("Work"));
    EXPECT_FALSE(title.set("Work"));
    EXPECT_TRUE(title.set(""));
    EXPECT_EQ(seen, (std::vector<std::string>{"Work", ""}));
    EXPECT_EQ(*title, "");

    EXPECT_TRUE(title.removeObserver(token));
    EXPECT_FALSE(title.removeObserver(token));
    title.set("Unseen");
    EXPECT_EQ(seen.size(), 2u);
}

TEST(Observable, ObserversMayChangeTheValueOrEachOther) {
    Observable<int> count(0);
    std::vector<std::string> seen;
    Observable<int>::Token second = 0;
    // The first observer clamps the value; the nested round reports the clamped value, and the
    // outer round then hands later observers the current value, never a stale one.
    count.observe([&](int value) {
        seen.push_back("first " + std::to_string(value));
        if (value > 10) count.set(10);
    });
    second = count.observe([&](int value) { seen.push_back("second " + std::to_string(value)); });
    count.set(50);
    EXPECT_EQ(count.value(), 10);
    EXPECT_EQ(seen, (std::vector<std::string>{"first 50", "first 10", "second 10", "second 10"}));

    // An observer removed by an earlier one in the same round is not called.
    seen.clear();
    Observable<int> flag(0);
    Observable<int>::Token victim = 0;
    // Captures victim by reference because the token is not known until the next line; it is read
    // only when the round runs.
    flag.observe([&](int) { flag.removeObserver(victim); });
    victim = flag.observe([&](int) { seen.push_back("victim"); });
    flag.set(1);
    EXPECT_TRUE(seen.empty());
    (void)second;
}

TEST(Signal, DeliversInConnectionOrderAndSurvivesItsOwnDestruction) {
    // Held by pointer so that a slot can destroy the signal while it is delivering.
    auto owner = std::make_unique<Signal<int, const std::string&>>();
    std::vector<std::string> seen;
    owner->connect([&](int n, const std::string& s) { seen.push_back("a" + std::to_string(n) + s); });
    auto b = owner->connect([&](int n, const std::string& s) { seen.push_back("b" + std::to_string(n) + s); });
    owner->notify(1, "x");
    EXPECT_TRUE(owner->disconnect(b));
    owner->notify(2, "y");
    EXPECT_EQ(seen, (std::vector<std::string>{"a1x", "b1x", "a2y"}));

    // A slot that destroys the signal's owner stops delivery instead of touching freed memory.
    seen.clear();
    // The first slot is still connected and runs before this one, so "a3z" is recorded and the
    // slot after it is not reached. From here on owner is null and must not be used after notify()
    // returns.
    owner->connect([&](int, const std::string&) { owner.reset(); });
    owner->connect([&](int, const std::string&) { seen.push_back("after destruction"); });
    owner->notify(3, "z");
    EXPECT_EQ(seen, std::vector<std::string>{"a3z"});
}

TEST(NotificationCenter, DeliversByNameUntilRemoved) {
    NotificationCenter center;
    std::vector<std::string> seen;
    auto history = center.addObserver("DashboardLoginItemHistoryDidChange", [&] { seen.push_back("history 1"); });
    // The token is dropped, yet the observer stays registered: removal takes an explicit call.
    center.addObserver("DashboardLoginItemHistoryDidChange", [&] { seen.push_back("history 2"); });
    center.addObserver("DashboardInitialLoginItemRegistrationDidFinish", [&] { seen.push_back("initial"); });

    center.post("DashboardLoginItemHistoryDidChange");
    // Posting a name nobody observes does nothing.
    center.post("Unobserved");
    EXPECT_EQ(seen, (std::vector<std::string>{"history 1", "history 2"}));

    EXPECT_TRUE(center.removeObserver(history));
    EXPECT_FALSE(center.removeObserver(history));
    seen.clear();
    center.post("DashboardLoginItemHistoryDidChange");
    center.post("DashboardInitialLoginItemRegistrationDidFinish");
    EXPECT_EQ(seen, (std::vector<std::string>{"history 2", "initial"}));
}

TEST(NotificationCenter, ObserversMayRemoveOthersAndPostAgain) {
    // The default centre outlives this test and the callbacks capture local variables by
    // reference, so the remaining observers are removed at the end; a later post would otherwise
    // reach dead variables.
    NotificationCenter& center = NotificationCenter::defaultCenter();
    std::vector<std::string> seen;
    NotificationCenter::Token later = 0;
    // Delivery is immediate: "other" is recorded inside the nested post, before the outer round
    // continues. The outer round then has to skip the observer that was just removed, although it
    // was registered when the post began.
    auto first = center.addObserver("test.reentry", [&] {
        seen.push_back("first");
        center.removeObserver(later);
        center.post("test.other");
    });
    later = center.addObserver("test.reentry", [&] { seen.push_back("later"); });
    auto other = center.addObserver("test.other", [&] { seen.push_back("other"); });
    center.post("test.reentry");
    EXPECT_EQ(seen, (std::vector<std::string>{"first", "other"}));
    center.removeObserver(first);
    center.removeObserver(other);
}

}  // namespace
