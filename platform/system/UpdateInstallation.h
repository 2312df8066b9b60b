#pragma once
#include <string>

namespace vintrel::system::UpdateInstallation {

// Puts the folder `staged` (the new version, unpacked and checked) in the place of the folder
// `installation`, and removes the old version. Only when this user may replace the
// installation folder (write it and the folder that holds it); otherwise throws
// UpdateError(installationNotWritable) naming the folder, since a system-wide installation is
// the package manager's to update. The two are exchanged in one step where the file system
// allows it; a failed swap throws UpdateError(installationFailed) with the old version in place.
void install(const std::string& staged, const std::string& installation);

}  // namespace vintrel::system::UpdateInstallation
