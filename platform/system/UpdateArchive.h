#pragma once
#include <string>

namespace vintrel::system::UpdateArchive {

// Unpacks the tar archive (compressed or not) at `archive` into the empty folder `staging`,
// running tar with an argument vector. Throws UpdateError(archiveInvalid), leaving the staging
// folder empty, when tar fails or any entry would leave the staging folder: an absolute name,
// a ".." step, a link pointing outside, or anything but files, folders and links.
void unpack(const std::string& archive, const std::string& staging);

}  // namespace vintrel::system::UpdateArchive
