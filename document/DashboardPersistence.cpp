/*
 * Builds the document's location under the user's data folder and saves the document there.
 * Validation and encoding both finish before the write begins, so a document that fails either one
 * never reaches the file already on disk.
 */
#include "document/DashboardPersistence.h"

#include "document/DocumentJson.h"
#include "platform/foundation/FileSystem.h"
#include "platform/foundation/Places.h"

namespace vintrel {

DashboardPersistence DashboardPersistence::applicationSupport() {
    auto folder = foundation::FileUrl::fromPath(foundation::places::dataHome(), true)
                      .appendingPathComponent(defaultFolderName, true);
    return DashboardPersistence{folder.appendingPathComponent(fileName)};
}

void DashboardPersistence::save(const DashboardDocument& document) const {
    document.validate();
    foundation::fs::createDirectories(fileURL.deletingLastPathComponent().path());
    std::string bytes = DocumentJson::encodeFile(document);
    foundation::fs::writeAtomically(fileURL.path(), bytes);
}

}  // namespace vintrel
