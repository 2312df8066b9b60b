/*
 * Carries out the launcher's desktop requests through the platform layer. Opening, revealing and
 * the alert sound are passed straight on, while an application is looked up by identifier in the
 * application catalog. Activation and desktop-change notices come through one notices object, held
 * as long as the workspace lives.
 */
#include "shell/LauncherWorkspace.h"

#include "catalog/ApplicationCatalog.h"
#include "platform/system/Workspace.h"
#include "platform/system/WorkspaceNotices.h"
#include "platform/ui/Sound.h"

namespace vintrel {

namespace {

class SystemLauncherWorkspace final : public LauncherWorkspace {
public:
    void openApplication(const foundation::FileUrl& url, LaunchCompletion completion) override {
        system::Workspace::openApplication(url, std::move(completion));
    }
    bool openURL(const std::string& url) override { return system::Workspace::openURL(url); }
    void revealInFileManager(const foundation::FileUrl& url) override { system::Workspace::revealInFileManager(url); }
    bool canRevealInFileManager() override { return system::Workspace::canRevealInFileManager(); }
    // Scans the catalog's default roots again on every call and returns the first match, so the
    // catalog's order decides between duplicate identifiers.
    std::optional<foundation::FileUrl> applicationURL(const std::string& bundleIdentifier) override {
        for (const auto& descriptor : ApplicationCatalog::installedApplicationDescriptors(ApplicationCatalog::defaultRoots()))
            if (descriptor.bundleIdentifier == bundleIdentifier) return descriptor.url;
        return std::nullopt;
    }
    void beep() override { ui::beep(); }
    void setOnApplicationActivated(std::function<void(const ActivatedApplication&)> handler) override {
        // An empty handler is passed on as null. Wrapped in the lambda below it would look set,
        // and calling it would throw std::bad_function_call.
        if (!handler) {
            notices_->setOnApplicationActivated(nullptr);
            return;
        }
        notices_->setOnApplicationActivated([handler = std::move(handler)](const system::ActivatedApplication& activated) {
            // The values are matched by position, so they must keep the order in which
            // ActivatedApplication declares its fields.
            handler({activated.processIdentifier, activated.isRegular, activated.bundleURL, activated.bundleIdentifier});
        });
    }
    void setOnActiveSpaceChanged(std::function<void()> handler) override {
        notices_->setOnActiveSpaceChanged(std::move(handler));
    }

private:
    std::shared_ptr<system::WorkspaceNotices> notices_ = system::WorkspaceNotices::system();
};

}  // namespace

std::shared_ptr<LauncherWorkspace> LauncherWorkspace::system() { return std::make_shared<SystemLauncherWorkspace>(); }

}  // namespace vintrel
