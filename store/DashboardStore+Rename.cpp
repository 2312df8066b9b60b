#include "document/DashboardDocumentValidationError.h"
#include "platform/foundation/TextServices.h"
#include "store/DashboardStore.h"
#include "store/DocumentEditing.h"

namespace vintrel {

using DocumentEditing::fail;
using Case = DashboardStoreError::Case;

namespace {
// Characters as the user sees them (grapheme clusters), the limit validation applies too.
constexpr std::size_t kMaximumApplicationNameLength = 128;
}  // namespace

void DashboardStore::renameApplication(const ApplicationID& applicationID, std::string_view name) {
    assertMainThread();
    const std::string trimmed = foundation::TextServices::trimmingWhitespaceAndNewlines(name);
    if (trimmed.empty() || foundation::TextServices::graphemeCount(trimmed) > kMaximumApplicationNameLength)
        throw DashboardDocumentValidationError(DashboardDocumentValidationError::Case::invalidApplicationReference);

    DashboardDocument candidate = document();
    auto reference = std::find_if(candidate.applications.begin(), candidate.applications.end(),
                                  [&](const ApplicationReference& r) { return r.id == applicationID; });
    if (reference == candidate.applications.end()) fail(Case::applicationNotFound);
    const auto resolved = resolvedApplications_.find(applicationID);
    if (resolved == resolvedApplications_.end()) fail(Case::applicationNotFound);

    // The name the application has anyway is no name of its own (letter case counts).
    if (trimmed == reference->lastKnownName)
        reference->customName.reset();
    else
        reference->customName = trimmed;
    candidate.validate();

    // The views draw the tile's caption from the item's name, and the render signature
    // follows it, so the tile shows the new name as soon as the document changes.
    AppItem& entry = resolvedApplications_.edit().at(applicationID);
    entry = AppItem::make(entry.url, trimmed, entry.bundleIdentifier, entry.tileImage, entry.iconContentBounds);
    commit(std::move(candidate));
}

void DashboardStore::renameBlock(const BlockID& blockID, std::string_view title) {
    assertMainThread();
    const std::string trimmed = foundation::TextServices::trimmingWhitespaceAndNewlines(title);
    if (trimmed.empty()) fail(Case::invalidBlockTitle);
    DashboardDocument candidate = document();
    BlockRecord* block = DocumentEditing::findBlock(candidate, blockID);
    if (!block) fail(Case::blockNotFound);
    block->title = trimmed;
    candidate.validate();
    commit(std::move(candidate));
}

}  // namespace vintrel
