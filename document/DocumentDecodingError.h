#pragma once
#include <exception>
#include <string>

namespace vintrel {

// A document value that could not be read from JSON. Any such failure fails the whole
// document: nothing is repaired or skipped value by value.
class DocumentDecodingError : public std::exception {
public:
    enum class Kind {
        keyNotFound,    // a required key is missing
        valueNotFound,  // a required value is null
        typeMismatch,   // a value of the wrong JSON kind, or a choice text outside its set
        dataCorrupted,  // text that is not JSON, a UUID, a URL or Base64; a number out of range
    };

    DocumentDecodingError(Kind kind, std::string codingPath, std::string debugDescription)
        : kind_(kind), codingPath_(std::move(codingPath)), debugDescription_(std::move(debugDescription)) {}

    Kind kind() const { return kind_; }
    // Where the failure is, as "pages[0].placements[2].span"; empty for the top level.
    const std::string& codingPath() const { return codingPath_; }
    const std::string& debugDescription() const { return debugDescription_; }
    const char* what() const noexcept override;

private:
    Kind kind_;
    std::string codingPath_;
    std::string debugDescription_;
    mutable std::string what_;
};

}  // namespace vintrel
