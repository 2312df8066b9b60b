#include "shell/LauncherWorkspace.h"

#include "catalog/ApplicationCatalog.h"
#include "platform/foundation/Log.h"
#include "platform/system/Workspace.h"

namespace vintrel {

namespace {

class SystemLauncherWorkspace final : public LauncherWorkspace {
public:
    void openApplication(const foundation::FileUrl& url, LaunchCompletion completion) override {
        system::Workspace::openApplication(url, std::move(completion));
    }
    bool openURL(const std::string& url) override { return system::Workspace::openURL(url); }
    void revealInFileManager(const foundation::FileUrl& url) override {
        foundation::log("Cannot show " + url.path() + " in the file manager");
    }
    std::optional<foundation::FileUrl> applicationURL(const std::string& bundleIdentifier) override {
        for (const auto& descriptor : ApplicationCatalog::installedApplicationDescriptors(ApplicationCatalog::defaultRoots()))
            if (descriptor.bundleIdentifier == bundleIdentifier) return descriptor.url;
        return std::nullopt;
    }
    void beep() override {}
    void setOnApplicationActivated(std::function<void(const ActivatedApplication&)>) override {}
    void setOnActiveSpaceChanged(std::function<void()>) override {}
};

}  // namespace

std::shared_ptr<LauncherWorkspace> LauncherWorkspace::system() { return std::make_shared<SystemLauncherWorkspace>(); }

}  // namespace vintrel
