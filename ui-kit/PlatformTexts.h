#pragma once

namespace vintrel::PlatformTexts {

// Gives the platform's own texts (file panel filters and errors, the file dialog's strings)
// the user's language. The program calls it once at start-up.
void install();

}  // namespace vintrel::PlatformTexts
