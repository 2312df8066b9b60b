#pragma once
#include <string>

#include "panel/DashboardSettingsConfirmation.h"

namespace vintrel {

// The import confirmation's message: the file's pages, blocks and applications as bare
// decimal numbers, in the current language.
std::string settingsConfirmationMessage(const DashboardSettingsConfirmation& confirmation);

}  // namespace vintrel
