#pragma once
#include <exception>
#include <string>
#include <vector>

namespace vintrel {

// An error family whose message is English in the code and looked up in the user's language
// only when it is asked for, so a language chosen after the error was thrown still shows.
// Each family supplies the English text of its case; this supplies the lookup.
class LocalizedError : public std::exception {
public:
    // The localised message.
    std::string errorDescription() const;
    // The localised message; the English text should the lookup itself fail, since this
    // must not throw.
    const char* what() const noexcept override;

protected:
    // The English text, which is also the lookup key.
    virtual const char* englishMessage() const noexcept = 0;
    // The texts that fill the message's "%@" placeholders, in order.
    virtual std::vector<std::string> messageArguments() const { return {}; }

private:
    mutable std::string what_;
};

}  // namespace vintrel
