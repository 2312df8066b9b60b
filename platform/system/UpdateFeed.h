#pragma once
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "platform/system/UpdateItem.h"

// The update feed: JSON that lists the releases.
//   {"items": [{"build": 42, "version": "1.4", "url": "https://…/Vintrel-1.4.tar.gz",
//               "length": 1234567, "signature": "<base64>", "informationOnly": false,
//               "majorUpgrade": false, "releaseNotes": "https://…"}]}
// "informationOnly", "majorUpgrade" and "releaseNotes" may be left out; an information-only
// item needs no url, length or signature.
namespace vintrel::system::UpdateFeed {

// The largest feed read; a larger answer is an error, not a feed.
inline constexpr std::uint64_t kMaxFeedSize = 1024 * 1024;

// The feed's items in feed order. Throws UpdateError(invalidFeed) when the text is not such a
// feed; an item that is malformed (a URL that is not https, a missing signature, …) is left
// out with a log line, so one bad entry does not hide the others.
std::vector<UpdateItem> parse(std::string_view json);

// The item to offer: the highest build above `runningBuild`, never an equal or older one.
std::optional<UpdateItem> bestItem(const std::vector<UpdateItem>& items, std::int64_t runningBuild);

// True for an absolute "https" URL with a host, the only kind the updater fetches.
bool isHttpsURL(std::string_view url);

}  // namespace vintrel::system::UpdateFeed
