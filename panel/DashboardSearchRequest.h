#pragma once
#include <cstdint>
#include <string>

namespace vintrel {

// What a search answers: the text and the store's search revision it was typed against. A
// change of either starts a new search.
struct DashboardSearchRequest {
    std::string query;
    std::uint64_t revision = 0;
    friend bool operator==(const DashboardSearchRequest&, const DashboardSearchRequest&) = default;
};

}  // namespace vintrel
