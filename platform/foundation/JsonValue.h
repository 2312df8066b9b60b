#pragma once
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/foundation/Json.h"

// The whole JSON value type, for code that builds, reads or holds values; headers that only
// pass them along include Json.h.

namespace vintrel::foundation {

// Builds a Json value through the calls JsonTextWriter takes, so one routine can write a
// value either as text or as a DOM value.
class JsonBuilder {
public:
    void beginObject();
    void endObject();
    void beginArray();
    void endArray();
    void key(std::string_view name);
    void null() { place(Json()); }
    template <class T>
    void value(T&& v) { place(Json(std::forward<T>(v))); }
    // The value built; the builder is spent afterwards.
    Json take();

private:
    Json& place(Json value);
    void open(Json container);
    Json root_;
    std::vector<Json*> stack_;  // open containers; each lives in its parent
    std::string key_;
};

}  // namespace vintrel::foundation
