/*
 * Runs HTTP transfers over one libcurl multi handle. WebClient sets up a Transfer and keeps a raw
 * pointer to it in active_, while the WebRequest handed back owns it. Poll drives curl, detaches
 * each ended transfer and lets Finish settle its status, error and file; the request's getters
 * only read that state. Either side may be destroyed first: ~Transfer detaches from a living
 * client, and ~WebClient fails whatever is still in flight. Nothing here takes a lock around a
 * transfer, so a client and its requests must stay on one thread.
 */
#include "platform/WebRequest.h"

#include <curl/curl.h>

#include <algorithm>
#include <cstdio>
#include <mutex>
#include <system_error>

#include "engine/Log.h"
#include "platform/Platform.h"

namespace volix::platform {

std::string UrlEncode(std::string_view text) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(text.size() * 3);
    // Unsigned, so that bytes from 0x80 up stay positive; a negative value would index kHex out of
    // range after the shift.
    for (unsigned char c : text) {
        bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
                     c == '.' || c == '_' || c == '~';
        if (plain) {
            out += static_cast<char>(c);
        } else {
            // High nibble first: '+' is 0x2B and becomes "%2B", and the UTF-8 pair 0xC3 0xA9
            // becomes "%C3%A9".
            out += '%';
            out += kHex[c >> 4];
            out += kHex[c & 0x0F];
        }
    }
    return out;
}

std::string EncodeForm(const FormFields& fields) {
    std::string out;
    for (const FormField& field : fields) {
        // Any earlier field left at least its '=' in out, so two fields with empty names and
        // values still give "=&=".
        if (!out.empty()) out += '&';
        out += UrlEncode(field.name);
        out += '=';
        out += UrlEncode(field.value);
    }
    return out;
}

// Must keep its address while in flight, because curl and active_ hold raw pointers to it; moving
// a WebRequest moves only the unique_ptr. client is set exactly while the transfer is listed in
// active_.
struct WebRequest::Transfer {
    WebClient* client = nullptr;
    CURL* easy = nullptr;
    std::string url;
    std::string postBody;  // curl reads it in place, so it lives as long as the transfer
    std::string body;
    std::string error;
    long status = 0;
    std::size_t received = 0;
    bool done = false;
    char errorBuffer[CURL_ERROR_SIZE] = {};

    std::filesystem::path saveTo;
    std::filesystem::path partPath;
    std::FILE* file = nullptr;
    bool writeFailed = false;

    // The easy handle has to leave the multi handle before it is cleaned up, hence Detach first.
    // After a successful KeepFile there is no file or part path left, so a finished download is
    // untouched.
    ~Transfer() {
        if (client) client->Detach(this);
        if (easy) curl_easy_cleanup(easy);
        DiscardFile();
    }

    // The text must not be empty, since Ok() takes an empty error for success. The body received
    // so far is kept.
    void Fail(std::string text) {
        done = true;
        error = std::move(text);
        DiscardFile();
    }

    // Closes before removing, as some systems refuse to delete an open file. Both members are
    // reset, so calling it again does nothing.
    void DiscardFile() {
        if (file) {
            std::fclose(file);
            file = nullptr;
        }
        if (!partPath.empty()) {
            std::error_code ignored;
            std::filesystem::remove(partPath, ignored);
            partPath.clear();
        }
    }

    // A download that ended well replaces its target; anything else leaves the target as it was.
    void KeepFile() {
        // fclose writes out what is still buffered, so a full disk may show only here; its result
        // decides whether the target may be replaced.
        bool closed = std::fclose(file) == 0;
        file = nullptr;
        std::error_code ec;
        if (closed) std::filesystem::rename(partPath, saveTo, ec);
        if (!closed || ec) {
            // partPath is still set at this point, so Fail also removes the part file.
            Fail("cannot write " + saveTo.string() + (ec ? ": " + ec.message() : std::string()));
            return;
        }
        partPath.clear();
    }

    void Finish(CURLcode code) {
        // Read before the outcome is judged, so a failed transfer also reports the status if an
        // answer had arrived.
        curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &status);
        // Checked before the curl code: a refused write also ends in a curl error, whose general
        // text would hide which file was at fault.
        if (writeFailed) {
            Fail("cannot write " + saveTo.string());
        } else if (code != CURLE_OK) {
            Fail(errorBuffer[0] ? std::string(errorBuffer) : std::string(curl_easy_strerror(code)));
        } else if (status >= 400) {
            // curl counts an answered request as CURLE_OK whatever its status, so 404 ends up here
            // as "HTTP 404" while 399 would pass. For a download this also keeps the server's
            // error page from replacing the target.
            Fail("HTTP " + std::to_string(status));
        } else {
            done = true;
            // KeepFile can still turn this into a failure by filling error.
            if (file) KeepFile();
        }
    }

    // curl calls this from inside curl_multi_perform, perhaps many times for one body. Returning
    // anything other than the byte count it was given makes curl abort the transfer.
    static size_t OnBody(char* data, size_t size, size_t count, void* self) {
        auto* t = static_cast<Transfer*>(self);
        size_t n = size * count;
        if (t->file) {
            if (std::fwrite(data, 1, n, t->file) != n) {
                t->writeFailed = true;
                return 0;  // aborts the transfer
            }
        } else {
            t->body.append(data, n);
        }
        t->received += n;
        return n;
    }
};

WebRequest::WebRequest(std::unique_ptr<Transfer> transfer) : transfer_(std::move(transfer)) {}
WebRequest::WebRequest(WebRequest&&) noexcept = default;
// Assigning over an unfinished request destroys its old Transfer and so aborts it.
WebRequest& WebRequest::operator=(WebRequest&&) noexcept = default;
WebRequest::~WebRequest() = default;

WebRequest WebRequest::Get(std::string url, WebRequestOptions options) {
    return Platform::Web().Get(std::move(url), std::move(options));
}

WebRequest WebRequest::PostForm(std::string url, const FormFields& fields, WebRequestOptions options) {
    return Platform::Web().PostForm(std::move(url), fields, std::move(options));
}

bool WebRequest::IsDone() const {
    // A moved-from request counts as done, so a routine waiting on it does not hang; Ok() is still
    // false and Error() names the cause.
    return !transfer_ || transfer_->done;
}
bool WebRequest::Ok() const {
    return transfer_ && transfer_->done && transfer_->error.empty();
}

const std::string& WebRequest::Text() const {
    static const std::string kEmpty;
    return transfer_ ? transfer_->body : kEmpty;
}

const std::string& WebRequest::Error() const {
    static const std::string kMoved = "request was moved from";
    return transfer_ ? transfer_->error : kMoved;
}

long WebRequest::Status() const {
    return transfer_ ? transfer_->status : 0;
}
std::size_t WebRequest::BytesReceived() const {
    return transfer_ ? transfer_->received : 0;
}

const std::string& WebRequest::Url() const {
    static const std::string kEmpty;
    return transfer_ ? transfer_->url : kEmpty;
}

namespace {

// libcurl's global set-up has to precede the first handle, and call_once keeps it to a single run
// however many clients are made.
void InitCurlOnce() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

}  // namespace

WebClient::WebClient() {
    InitCurlOnce();
    multi_ = curl_multi_init();
}

WebClient::~WebClient() {
    // Requests may outlive their client; they end as failed rather than touch a dead multi handle.
    for (WebRequest::Transfer* t : active_) {
        // Done by hand instead of through Detach, which would erase from active_ during this loop.
        // With client null, ~Transfer later skips the dead client and only cleans up its easy
        // handle.
        curl_multi_remove_handle(multi_, t->easy);
        t->client = nullptr;
        t->Fail("request cancelled: web client shut down");
    }
    active_.clear();
    if (multi_) curl_multi_cleanup(multi_);
}

WebRequest WebClient::Get(std::string url, WebRequestOptions options) {
    return Start(std::move(url), {}, false, std::move(options));
}

WebRequest WebClient::PostForm(std::string url, const FormFields& fields, WebRequestOptions options) {
    return Start(std::move(url), EncodeForm(fields), true, std::move(options));
}

// A request that cannot start is returned already done with its error, so callers treat it like
// one that failed later. Its client stays null, and it never enters active_.
WebRequest WebClient::Start(std::string url, std::string postBody, bool post, WebRequestOptions options) {
    auto t = std::make_unique<WebRequest::Transfer>();
    t->url = std::move(url);
    t->postBody = std::move(postBody);
    t->saveTo = std::move(options.saveTo);

    t->easy = curl_easy_init();
    if (!multi_ || !t->easy) {
        t->Fail("cannot start a web request");
        return WebRequest(std::move(t));
    }
    if (!t->saveTo.empty()) {
        // For "a.bin" the body goes to "a.bin.part" in the same folder, which lets the final
        // rename stay on one file system.
        t->partPath = t->saveTo;
        t->partPath += ".part";
        t->file = std::fopen(t->partPath.c_str(), "wb");
        if (!t->file) {
            // Forgetting the path keeps Fail from removing a file that this transfer did not open.
            t->partPath.clear();
            t->Fail("cannot write " + t->saveTo.string());
            return WebRequest(std::move(t));
        }
    }

    CURL* e = t->easy;
    curl_easy_setopt(e, CURLOPT_URL, t->url.c_str());
    // Lets Poll get from a finished easy handle back to its Transfer.
    curl_easy_setopt(e, CURLOPT_PRIVATE, reinterpret_cast<char*>(t.get()));
    curl_easy_setopt(e, CURLOPT_ERRORBUFFER, t->errorBuffer);
    curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, &WebRequest::Transfer::OnBody);
    curl_easy_setopt(e, CURLOPT_WRITEDATA, t.get());
    curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(e, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(e, CURLOPT_MAXREDIRS, 5L);
    // Only web addresses: a redirect must not turn a request into a file read or another protocol.
    curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(e, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(e, CURLOPT_ACCEPT_ENCODING, "");
    curl_easy_setopt(e, CURLOPT_USERAGENT, "Volix");
    // Zero here means curl's own default limit, unlike the whole-transfer timeout below, where
    // zero means none.
    curl_easy_setopt(e, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(options.connectTimeout.count()));
    curl_easy_setopt(e, CURLOPT_TIMEOUT_MS, static_cast<long>(options.timeout.count()));
    if (post) {
        curl_easy_setopt(e, CURLOPT_POST, 1L);
        // curl keeps only this pointer, so postBody must not change until the transfer ends. The
        // size is passed separately, so curl need not measure the string.
        curl_easy_setopt(e, CURLOPT_POSTFIELDS, t->postBody.c_str());
        curl_easy_setopt(e, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(t->postBody.size()));
    }

    // Only registers the transfer; data starts to move at the next Poll.
    if (curl_multi_add_handle(multi_, e) != CURLM_OK) {
        t->Fail("cannot start a web request");
        return WebRequest(std::move(t));
    }
    t->client = this;
    active_.push_back(t.get());
    return WebRequest(std::move(t));
}

// Must run while the easy handle is still alive. A transfer that is not listed is ignored.
void WebClient::Detach(WebRequest::Transfer* transfer) {
    auto it = std::find(active_.begin(), active_.end(), transfer);
    if (it == active_.end()) return;
    curl_multi_remove_handle(multi_, transfer->easy);
    active_.erase(it);
    transfer->client = nullptr;
}

void WebClient::Poll() {
    if (!multi_ || active_.empty()) return;
    int running = 0;
    CURLMcode mc = curl_multi_perform(multi_, &running);
    if (mc != CURLM_OK) engine::LogError(std::string("web client: ") + curl_multi_strerror(mc));

    int queued = 0;
    while (CURLMsg* msg = curl_multi_info_read(multi_, &queued)) {
        if (msg->msg != CURLMSG_DONE) continue;
        char* owner = nullptr;
        curl_easy_getinfo(msg->easy_handle, CURLINFO_PRIVATE, &owner);
        auto* t = reinterpret_cast<WebRequest::Transfer*>(owner);
        // Copied before Detach, because removing the easy handle invalidates msg.
        CURLcode code = msg->data.result;
        if (!t) continue;
        Detach(t);
        t->Finish(code);
    }
}

void WebClient::PollUntil(std::chrono::steady_clock::time_point until) {
    while (multi_ && !active_.empty()) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(until - std::chrono::steady_clock::now());
        // The cast drops fractions: with 0.6 ms left it gives 0 and returns, rather than spinning
        // on zero-length waits.
        if (left.count() <= 0) return;
        curl_multi_poll(multi_, nullptr, 0, static_cast<int>(left.count()), nullptr);
        Poll();
    }
}

// Only sleeps until there is activity; a Poll must follow to complete anything. With nothing in
// flight it returns at once.
void WebClient::Wait(std::chrono::milliseconds maxWait) {
    if (!multi_ || active_.empty()) return;
    curl_multi_poll(multi_, nullptr, 0, static_cast<int>(maxWait.count()), nullptr);
}

}  // namespace volix::platform
