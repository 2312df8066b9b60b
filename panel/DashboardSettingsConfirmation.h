#pragma once
#include "document/DashboardDocument.h"

namespace vintrel {

// A confirmation the settings overlay asked for. One case: importing a layout, whose document
// confirming will import.
class DashboardSettingsConfirmation {
public:
    static DashboardSettingsConfirmation importDocument(DashboardDocument document) {
        return DashboardSettingsConfirmation(std::move(document));
    }
    const DashboardDocument& document() const { return document_; }

    friend bool operator==(const DashboardSettingsConfirmation&, const DashboardSettingsConfirmation&) = default;

private:
    explicit DashboardSettingsConfirmation(DashboardDocument document) : document_(std::move(document)) {}
    DashboardDocument document_;
};

}  // namespace vintrel
