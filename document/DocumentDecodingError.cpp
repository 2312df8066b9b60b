/*
 * Joins description and path on the first what() call and caches the text; if building it throws,
 * the bare description serves instead.
 */
#include "document/DocumentDecodingError.h"

namespace vintrel {

const char* DocumentDecodingError::what() const noexcept {
    if (what_.empty()) {
        try {
            what_ = codingPath_.empty() ? debugDescription_ : debugDescription_ + " (at " + codingPath_ + ")";
        } catch (...) {
            return debugDescription_.c_str();
        }
    }
    return what_.c_str();
}

}  // namespace vintrel
