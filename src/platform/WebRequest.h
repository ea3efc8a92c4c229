#pragma once

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace volix::platform {

// One field of a url-encoded form, in the order it is sent.
struct FormField {
    std::string name;
    std::string value;
};
using FormFields = std::vector<FormField>;

// Percent-encodes everything but letters, digits and "-._~", byte by byte, so UTF-8 text and
// "+/=" of Base64 values reach the server exactly.
std::string UrlEncode(std::string_view text);
// "name=value&name=value" with both sides encoded.
std::string EncodeForm(const FormFields& fields);

struct WebRequestOptions {
    std::chrono::milliseconds connectTimeout{10'000};
    // Whole transfer; zero means no limit.
    std::chrono::milliseconds timeout{60'000};
    // When set, the body is streamed into this file instead of Text(). It is written next to the
    // target and moved over it only when the transfer succeeded, so a failed download keeps the old file.
    std::filesystem::path saveTo;
};

class WebClient;

// One HTTP transfer. It completes inside WebClient::Poll on the main thread; a routine awaits it
// through IsDone(). Destroying an unfinished request aborts its transfer.
class WebRequest {
public:
    struct Transfer;

    WebRequest(WebRequest&&) noexcept;
    WebRequest& operator=(WebRequest&&) noexcept;
    ~WebRequest();

    // Shorthands through the current platform's client.
    static WebRequest Get(std::string url, WebRequestOptions options = {});
    static WebRequest PostForm(std::string url, const FormFields& fields, WebRequestOptions options = {});

    bool IsDone() const;
    // Done, transferred, and answered with a status below 400.
    bool Ok() const;
    // The body (also for an error status); empty for a download to a file.
    const std::string& Text() const;
    // Empty unless the request failed: the transport's message, or "HTTP <status>".
    const std::string& Error() const;
    // The HTTP status, 0 until an answer arrived.
    long Status() const;
    // Body bytes received, also those streamed to a file.
    std::size_t BytesReceived() const;
    const std::string& Url() const;

private:
    friend class WebClient;
    explicit WebRequest(std::unique_ptr<Transfer> transfer);
    std::unique_ptr<Transfer> transfer_;
};

// Owns the transfers in flight (one libcurl multi handle). Poll() is called once per frame.
class WebClient {
public:
    WebClient();
    ~WebClient();
    WebClient(const WebClient&) = delete;
    WebClient& operator=(const WebClient&) = delete;

    WebRequest Get(std::string url, WebRequestOptions options = {});
    WebRequest PostForm(std::string url, const FormFields& fields, WebRequestOptions options = {});

    // Moves every transfer on without blocking and completes those that ended.
    void Poll();
    // Blocks until some transfer has news or maxWait passed; for tools and tests, never the frame loop.
    void Wait(std::chrono::milliseconds maxWait);
    // Moves the transfers on as their news comes until `until`, or until none is in flight: the
    // window's frame loop spends what is left of a frame here rather than asleep. What ends here
    // is seen by the next frame, as if it had ended at that frame's poll.
    void PollUntil(std::chrono::steady_clock::time_point until);
    std::size_t InFlight() const { return active_.size(); }

private:
    friend struct WebRequest::Transfer;
    WebRequest Start(std::string url, std::string postBody, bool post, WebRequestOptions options);
    void Detach(WebRequest::Transfer* transfer);

    void* multi_ = nullptr;
    std::vector<WebRequest::Transfer*> active_;
};

}  // namespace volix::platform
