// The first step of the program's start-up, runnable on its own. With VINTREL_TEST_LOGIN_ITEM
// set it uses a fake login item: "enabled", "requiresApproval", "notRegistered", or
// "fail:<description>" (enabled, and unregistering throws that description); it reports an
// unregister on standard output. Unset, it uses the real autostart entry.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "app/VintrelUninstallPreparation.h"
#include "platform/system/LoginItem.h"

namespace {

using vintrel::system::LoginItemError;
using vintrel::system::LoginItemStatus;

class FakeLoginItem final : public vintrel::system::LoginItemService {
public:
    explicit FakeLoginItem(std::string mode) : mode_(std::move(mode)) {}
    LoginItemStatus status() const override {
        if (mode_ == "requiresApproval")
            return LoginItemStatus::requiresApproval;
        if (mode_ == "notRegistered")
            return LoginItemStatus::notRegistered;
        return LoginItemStatus::enabled;
    }
    void registerLoginItem() override {}
    void unregisterLoginItem() override {
        std::fputs("unregister\n", stdout);
        std::fflush(stdout);
        if (mode_.rfind("fail:", 0) == 0)
            throw LoginItemError(mode_.substr(5));
    }

private:
    std::string mode_;
};

}  // namespace

int main(int argc, char** argv) {
    if (const char* mode = std::getenv("VINTREL_TEST_LOGIN_ITEM")) {
        FakeLoginItem fake(mode);
        vintrel::VintrelUninstallPreparation::exitIfRequested(argc, argv, fake);
    } else {
        vintrel::VintrelUninstallPreparation::exitIfRequested(argc, argv);
    }
    std::fputs("started\n", stdout);  // normal start-up would go on from here
    return 3;
}
