#include <gtest/gtest.h>

#include "platform/ui/Alert.h"

namespace vintrel::ui {
namespace {

class AlertTest : public ::testing::Test {
protected:
    // The presenter is shared by all alerts and the test's lambda refers to its locals, so it must
    // be cleared before those locals are used again after their test has ended.
    void TearDown() override { Alert::setPresenter(nullptr); }
};

TEST_F(AlertTest, ThePresenterSeesTheAlertAndItsAnswerIsTheResult) {
    std::vector<std::string> shown;
    std::size_t answer = 1;
    Alert::setPresenter([&](const Alert& alert) {
        shown.push_back(alert.message + " | " + alert.detail);
        for (const auto& title : alert.buttons()) shown.push_back(title);
        return answer;
    });

    Alert alert;
    alert.message = "Update failed";
    alert.detail = "The archive could not be verified.";
    alert.addButton("Retry");
    alert.addButton("Cancel");
    EXPECT_EQ(alert.runModal(), 1u);
    EXPECT_EQ(shown, (std::vector<std::string>{"Update failed | The archive could not be verified.", "Retry", "Cancel"}));

    answer = 7;  // a presenter that answers past the buttons counts as the last one
    EXPECT_EQ(alert.runModal(), 1u);

    shown.clear();
    answer = 0;
    Alert plain;
    plain.message = "Done";
    EXPECT_EQ(plain.runModal(), 0u);
    // An empty detail still leaves the separator in the recorded line.
    EXPECT_EQ(shown, (std::vector<std::string>{"Done | ", "OK"})) << "an alert without buttons gets OK";
    EXPECT_TRUE(plain.buttons().empty()) << "running does not change the alert";
}

TEST_F(AlertTest, WithoutADisplayTheDefaultButtonAnswers) {
    Alert alert;
    alert.message = "Nobody is there";
    alert.addButton("Install");
    alert.addButton("Later");
    EXPECT_EQ(alert.runModal(), 0u);
}

}  // namespace
}  // namespace vintrel::ui
