#pragma once
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/XvfbApplication.h"
#include "support/XvfbServer.h"

namespace vintrel::test_support {

// A test suite whose tests share one private X server, with this process's application bound
// to it. The application connects to one display for its whole life, so an executable holds
// one such suite.
class XvfbSuite : public ::testing::Test {
protected:
    static void SetUpTestSuite() { startServer(1); }
    // For a suite whose windows take `scale` pixels per point: called from its own
    // SetUpTestSuite in the place of the one above.
    static void startServer(int scale) {
        server = new XvfbServer();
        if (!server->display().empty()) bindApplicationTo(*server, scale);
    }
    static void TearDownTestSuite() {
        delete server;
        server = nullptr;
    }
    static bool xdotool(const std::vector<std::string>& arguments) { return test_support::xdotool(server->display(), arguments); }

    static inline XvfbServer* server = nullptr;
};

}  // namespace vintrel::test_support
