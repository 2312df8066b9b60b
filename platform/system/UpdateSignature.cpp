/*
 * Checks a detached Ed25519 signature with libsodium after decoding both base64 texts.
 */
#include "platform/system/UpdateSignature.h"

#include <sodium.h>

namespace vintrel::system::UpdateSignature {

bool verify(const foundation::Data& bytes, std::string_view signature, std::string_view publicKey) {
    static const bool ready = sodium_init() >= 0;
    if (!ready) return false;
    const auto key = foundation::Data::fromBase64(publicKey);
    const auto sealed = foundation::Data::fromBase64(signature);
    // The call below takes no lengths for key and signature and reads 32 and 64 bytes, so the
    // sizes must be settled first.
    if (!key || key->size() != crypto_sign_PUBLICKEYBYTES || !sealed || sealed->size() != crypto_sign_BYTES) return false;
    return crypto_sign_verify_detached(sealed->bytes().data(), bytes.bytes().data(), bytes.size(), key->bytes().data()) == 0;
}

}  // namespace vintrel::system::UpdateSignature
