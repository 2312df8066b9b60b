#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "platform/system/TouchDevice.h"

namespace vintrel::system {
namespace {

// The gesture page asks whether the user lacks read access to the touchpad: only when no node
// is a readable touchpad and some node refused to open. As root every node opens, so the
// refusal is seen only when the tests run as another user.
TEST(TouchDeviceAccess, OnlyARefusedNodeWithoutATouchpadAsksForAccess) {
    const std::string folder = ::testing::TempDir() + "vintrel-input-" + std::to_string(::getpid());
    std::filesystem::remove_all(folder);
    EXPECT_FALSE(TouchDevice::touchpadAccessDenied(folder));  // no input folder: nothing to allow
    std::filesystem::create_directories(folder);
    std::ofstream(folder + "/event0") << "not a device";
    std::ofstream(folder + "/mouse0") << "not an event node";
    std::filesystem::permissions(folder + "/mouse0", std::filesystem::perms::none);
    EXPECT_FALSE(TouchDevice::touchpadAccessDenied(folder));  // read, no touchpad; other nodes are not asked
    std::ofstream(folder + "/event1") << "not a device";
    std::filesystem::permissions(folder + "/event1", std::filesystem::perms::none);
    EXPECT_EQ(TouchDevice::touchpadAccessDenied(folder), ::geteuid() != 0);
    std::filesystem::remove_all(folder);
}

}  // namespace
}  // namespace vintrel::system
