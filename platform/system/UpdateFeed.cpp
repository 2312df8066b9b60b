/*
 * Turns the feed's JSON text into UpdateItem values and picks the one worth offering. parse()
 * treats damage at two levels: a broken outer structure throws, while a JsonError raised by
 * readItem() costs only the entry it came from. isHttpsURL() is the test behind both links kept
 * from the feed, through requireHttps(), and a link that fails it rejects its entry. bestItem()
 * then works on the parsed list alone and needs no particular order.
 */
#include "platform/system/UpdateFeed.h"

#include <curl/curl.h>

#include <memory>
#include <string>

#include "platform/foundation/Data.h"
#include "platform/foundation/JsonValue.h"
#include "platform/foundation/Log.h"
#include "platform/system/UpdateError.h"

namespace vintrel::system::UpdateFeed {

namespace {

namespace json = foundation::json;

struct UrlFree {
    void operator()(CURLU* url) const { curl_url_cleanup(url); }
};

std::string requireHttps(const foundation::Json& item, std::string_view key) {
    std::string url = json::asString(json::require(item, key, "item"), key);
    if (!isHttpsURL(url)) throw foundation::JsonError(std::string(key) + " is not an https URL");
    return url;
}

UpdateItem readItem(const foundation::Json& value) {
    const auto& item = json::asObject(value, "item");
    UpdateItem result;
    result.buildVersion = json::asInt64(json::require(item, "build", "item"), "build");
    result.displayVersion = json::asString(json::require(item, "version", "item"), "version");
    if (const auto* flag = json::optional(item, "informationOnly")) result.informationOnly = json::asBool(*flag, "informationOnly");
    if (const auto* flag = json::optional(item, "majorUpgrade")) result.majorUpgrade = json::asBool(*flag, "majorUpgrade");
    if (json::optional(item, "releaseNotes")) result.releaseNotesURL = requireHttps(item, "releaseNotes");
    // An information-only entry may stop here, leaving archiveURL empty and length 0. Once it does
    // name a url, it is held to the same rules as an installable one, length and signature
    // included.
    if (result.informationOnly && !json::optional(item, "url")) return result;

    result.archiveURL = requireHttps(item, "url");
    const std::int64_t length = json::asInt64(json::require(item, "length", "item"), "length");
    // Checked while still signed: cast to unsigned, -1 would become 18446744073709551615 and pass
    // for a huge size.
    if (length <= 0) throw foundation::JsonError("length is not positive");
    result.length = static_cast<std::uint64_t>(length);
    result.signature = json::asString(json::require(item, "signature", "item"), "signature");
    // Only the encoding is tested here; the 64-byte size is checked when the signature is
    // verified.
    if (!foundation::Data::fromBase64(result.signature)) throw foundation::JsonError("signature is not base64");
    return result;
}

}  // namespace

std::vector<UpdateItem> parse(std::string_view text) {
    if (text.size() > kMaxFeedSize) throw UpdateError(UpdateError::Kind::invalidFeed, "The update feed is too large");
    foundation::Json feed;
    // Points into `feed`, which is therefore declared outside the try block too and must stay
    // unchanged until the loop is done.
    const foundation::Json* items = nullptr;
    try {
        feed = foundation::parseJson(text);
        items = &json::asArray(json::require(json::asObject(feed, "feed"), "items", "feed"), "items");
    } catch (const foundation::JsonError& error) {
        throw UpdateError(UpdateError::Kind::invalidFeed, std::string("The update feed is damaged: ") + error.what());
    }
    std::vector<UpdateItem> result;
    for (const auto& value : *items) {
        try {
            result.push_back(readItem(value));
        } catch (const foundation::JsonError& error) {
            foundation::log(std::string("update feed: an item is left out: ") + error.what());
        }
    }
    return result;
}

std::optional<UpdateItem> bestItem(const std::vector<UpdateItem>& items, std::int64_t runningBuild) {
    const UpdateItem* best = nullptr;
    // Strictly greater both times: with build 42 running and 41, 45, 45 in the feed, 41 is passed
    // over and the first 45 wins.
    for (const auto& item : items)
        if (item.buildVersion > runningBuild && (!best || item.buildVersion > best->buildVersion)) best = &item;
    if (!best) return std::nullopt;
    return *best;
}

bool isHttpsURL(std::string_view text) {
    std::unique_ptr<CURLU, UrlFree> url(curl_url());
    if (!url) return false;
    // libcurl wants a terminated string, which a string_view need not be.
    const std::string copy(text);
    // No guessing of a missing scheme, and nothing but what RFC 3986 allows.
    if (curl_url_set(url.get(), CURLUPART_URL, copy.c_str(), 0) != CURLUE_OK) return false;
    char* scheme = nullptr;
    char* host = nullptr;
    const bool https = curl_url_get(url.get(), CURLUPART_SCHEME, &scheme, 0) == CURLUE_OK && scheme &&
                       std::string_view(scheme) == "https";
    const bool hasHost = curl_url_get(url.get(), CURLUPART_HOST, &host, 0) == CURLUE_OK && host && *host;
    // curl_url_get() allocates both strings, so they are freed on either outcome; curl_free()
    // accepts the null left by a failed call.
    curl_free(scheme);
    curl_free(host);
    // Written exactly so: not "HTTPS:", which the parser folds, nor "https:///host", whose
    // empty authority it skips over.
    return https && hasHost && text.substr(0, 8) == "https://" && text.size() > 8 && text[8] != '/';
}

}  // namespace vintrel::system::UpdateFeed
