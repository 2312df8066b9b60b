#pragma once
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "platform/foundation/Data.h"
#include "platform/foundation/Date.h"

namespace vintrel::foundation {

// One value of a property list, the XML or binary format in which bundles describe
// themselves (Contents/Info.plist). Immutable; copies share their arrays and dictionaries.
class PropertyList {
public:
    using Array = std::vector<PropertyList>;
    using Dictionary = std::map<std::string, PropertyList, std::less<>>;
    enum class Kind { string, integer, real, boolean, date, data, array, dictionary };

    // Files larger than this are not read: a bundle's description is a few kilobytes, and a
    // huge file in its place is not worth holding in memory.
    static constexpr std::uint64_t kMaxFileSize = 1024 * 1024;
    // Deeper nesting is refused rather than walked, so hostile input cannot exhaust the stack.
    static constexpr int kMaxDepth = 64;
    // A binary file may refer to one object many times; the parsed value holds a copy per
    // reference, so files that would expand past this many values are refused.
    static constexpr std::uint64_t kMaxValues = 1'000'000;

    // Parses the XML or binary form. nullopt for anything else (text, truncated or damaged
    // bytes, nesting deeper than kMaxDepth, more than kMaxValues values). Never throws.
    static std::optional<PropertyList> parse(std::string_view bytes);
    // Reads and parses the regular file at `path` (at most kMaxFileSize bytes); nullopt on any
    // failure, logged once.
    static std::optional<PropertyList> read(const std::string& path);
    // The same for `relativePath` inside an open folder (see fs::readFileAt); logs name
    // `shownPath`.
    static std::optional<PropertyList> readAt(int folderDescriptor, const std::string& relativePath,
                                              const std::string& shownPath);

    static PropertyList string(std::string value) { return make<std::string>(std::move(value)); }
    static PropertyList integer(std::int64_t value) { return make<std::int64_t>(value); }
    static PropertyList real(double value) { return make<double>(value); }
    static PropertyList boolean(bool value) { return make<bool>(value); }
    static PropertyList date(Date value) { return make<Date>(value); }
    static PropertyList data(Data value) { return make<Data>(std::move(value)); }
    static PropertyList array(Array items) {
        return make<std::shared_ptr<const Array>>(std::make_shared<const Array>(std::move(items)));
    }
    static PropertyList dictionary(Dictionary entries) {
        return make<std::shared_ptr<const Dictionary>>(std::make_shared<const Dictionary>(std::move(entries)));
    }

    Kind kind() const { return static_cast<Kind>(value_.index()); }

    // Each accessor answers only for its own kind (null / nullopt otherwise); nothing converts.
    const std::string* stringValue() const { return std::get_if<std::string>(&value_); }
    std::optional<std::int64_t> integerValue() const;
    std::optional<double> realValue() const;
    std::optional<bool> booleanValue() const;
    std::optional<Date> dateValue() const;
    const Data* dataValue() const { return std::get_if<Data>(&value_); }
    const Array* arrayValue() const;
    const Dictionary* dictionaryValue() const;

    // For a dictionary, the value under `key`; null when this is no dictionary or the key is missing.
    const PropertyList* valueForKey(std::string_view key) const;
    // For a dictionary, the string under `key`; nullopt when missing or of another kind.
    std::optional<std::string> stringForKey(std::string_view key) const;

    friend bool operator==(const PropertyList& a, const PropertyList& b);

private:
    using Value = std::variant<std::string, std::int64_t, double, bool, Date, Data,
                               std::shared_ptr<const Array>, std::shared_ptr<const Dictionary>>;
    explicit PropertyList(Value value) : value_(std::move(value)) {}
    template <typename T, typename V>
    static PropertyList make(V&& value) { return PropertyList(Value(std::in_place_type<T>, std::forward<V>(value))); }

    Value value_;
};

}  // namespace vintrel::foundation
