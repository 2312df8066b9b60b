/*
 * Rethrows a caught exception to learn its type and picks the text to match, with one general
 * sentence for a null pointer or an unknown type.
 */
#include "store/LocalizedErrorDescription.h"

#include "ui-kit/l10n/L10n.h"
#include "ui-kit/l10n/LocalizedError.h"

namespace vintrel {

std::string localizedErrorDescription(std::exception_ptr error) {
    try {
        try {
            if (error) std::rethrow_exception(error);
        } catch (const LocalizedError& e) {
            return e.errorDescription();
        } catch (const std::exception& e) {
            return e.what();
        } catch (...) {
        }
        return L10n::tr("The operation could not be completed.");
    } catch (...) {
        // Handles exceptions thrown while the text was being built; no translation is tried again.
        return "The operation could not be completed.";
    }
}

}  // namespace vintrel
