/*
 * Looks the message up again on each call and keeps the latest result in the object.
 */
#include "ui-kit/l10n/LocalizedError.h"

#include "ui-kit/l10n/L10n.h"

namespace vintrel {

std::string LocalizedError::errorDescription() const {
    std::vector<FormatArgument> arguments;
    for (auto& argument : messageArguments())
        arguments.emplace_back(std::move(argument));
    return L10n::tr(englishMessage(), arguments);
}

const char* LocalizedError::what() const noexcept {
    try {
        // The returned pointer lasts until the next what() on this object or the object's end.
        what_ = errorDescription();
    } catch (...) {
        return englishMessage();
    }
    return what_.c_str();
}

}  // namespace vintrel
