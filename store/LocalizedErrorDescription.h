#pragma once
#include <exception>
#include <string>

namespace vintrel {

// The text a user is shown for a caught error: the localised message of our own error
// families, the description of any other exception. Never throws.
std::string localizedErrorDescription(std::exception_ptr error);

}  // namespace vintrel
