#pragma once
#include <string_view>

#include "platform/foundation/Data.h"

namespace vintrel::system::UpdateSignature {

// Whether `signature` (base64 of a 64-byte Ed25519 detached signature) signs exactly `bytes`
// under `publicKey` (base64 of a 32-byte Ed25519 key). Anything malformed is false.
bool verify(const foundation::Data& bytes, std::string_view signature, std::string_view publicKey);

}  // namespace vintrel::system::UpdateSignature
