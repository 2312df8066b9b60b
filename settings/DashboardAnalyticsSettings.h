#pragma once
#include <memory>

#include "platform/foundation/Observable.h"
#include "shell/AnalyticsConsentAccess.h"
#include "shell/DashboardBuildValues.h"
#include "ui-kit/DashboardSystemControls.h"

namespace vintrel {

// The usage-analytics consent row: on stores "granted", off stores "denied" (this row never
// forgets the answer). It reads the stored answer each time it is made, so an answer given
// elsewhere shows. Only made for a build that names its analytics recipient, which the detail
// text names.
class DashboardAnalyticsSettings : public ui::StackView {
public:
    static std::shared_ptr<DashboardAnalyticsSettings> create(AnalyticsConsentAccess consent,
                                                              DashboardBuildValues::AnalyticsRecipient recipient);
    bool isEnabled() const { return enabled_->value(); }
    const std::shared_ptr<DashboardSystemToggleRow>& row() const { return row_; }

protected:
    explicit DashboardAnalyticsSettings(const graphics::Rect& frame) : StackView(frame) {}
    friend class ui::View;

private:
    AnalyticsConsentAccess consent_;
    std::shared_ptr<foundation::Observable<bool>> enabled_ = std::make_shared<foundation::Observable<bool>>(false);
    std::shared_ptr<DashboardSystemToggleRow> row_;
};

}  // namespace vintrel
