#pragma once
#include <memory>

#include "platform/foundation/Observable.h"
#include "platform/ui/View.h"

namespace vintrel {

class DashboardUpdateNotice;
class DashboardSymbol;
namespace ui {
class Button;
class GlassEffectView;
class Label;
}  // namespace ui

// The toolbar's offer of a new version: an arrow, "Version %@ is available", "Update" on the
// accent colour and "Later", in one capsule of clear glass. Shown only while the notice holds
// a version; it follows the notice by itself. Main thread only.
class DashboardUpdateBanner : public ui::View {
public:
    struct Metrics {
        double height = 0;    // the toolbar's height
        double fontSize = 13;
        double iconSize = 16;
    };

    // The notice outlives the banner (both belong to the panel model).
    static std::shared_ptr<DashboardUpdateBanner> create(DashboardUpdateNotice& notice, Metrics metrics);
    ~DashboardUpdateBanner() override;

    // max(26, height − 8, ceil(1.18 × fontSize)).
    double buttonHeight() const;
    graphics::Size intrinsicContentSize() const override;
    void layout() override;

    const std::shared_ptr<ui::Button>& updateButton() const { return update_; }
    const std::shared_ptr<ui::Button>& laterButton() const { return later_; }
    const std::shared_ptr<ui::Label>& textLabel() const { return text_; }

private:
    DashboardUpdateBanner(DashboardUpdateNotice& notice, Metrics metrics);
    friend class ui::View;
    void build();
    void noticeChanged();
    double laterWidth() const;
    double updateWidth() const;

    DashboardUpdateNotice& notice_;
    Metrics metrics_;
    std::shared_ptr<ui::GlassEffectView> glass_;
    std::shared_ptr<DashboardSymbol> arrow_;
    std::shared_ptr<ui::Label> text_;
    std::shared_ptr<ui::Button> update_;
    std::shared_ptr<ui::Button> later_;
    std::optional<foundation::Observable<std::optional<std::string>>::Token> observer_;
};

}  // namespace vintrel
