#pragma once
#include <string>

#include "document/DashboardDocument.h"

namespace vintrel {

// A confirmation the settings overlay asked the panel for. The one case: importing a layout,
// with the document that confirming makes the layout.
class DashboardSettingsConfirmation {
public:
    static DashboardSettingsConfirmation importDocument(DashboardDocument document) {
        return DashboardSettingsConfirmation(std::move(document));
    }
    const DashboardDocument& document() const { return document_; }

    // The confirmation's message, counts as bare decimal numbers, in the current language.
    std::string message() const;

    friend bool operator==(const DashboardSettingsConfirmation&, const DashboardSettingsConfirmation&) = default;

private:
    explicit DashboardSettingsConfirmation(DashboardDocument document) : document_(std::move(document)) {}
    DashboardDocument document_;
};

}  // namespace vintrel
