/*
 * Runs the local HTTP server: it binds a loopback port, serves content files and web pages, and
 * passes game pages to the handlers in the page registry. A page request is read by ServePost or
 * the GET route, deciphered and checked by ServePage, then run by Answer, which commits the page's
 * writes together with a record of the reply so that a repeated packet gets the same answer.
 * Connections are handled on WorkerPool threads, while frameMutex lets one Answer run at a time
 * and switchesMutex guards the switches. Start must open the state and set the routes before it
 * binds, and Stop ends serving before it closes the state.
 */
#include "LocalServer.h"

#include <httplib.h>

#include <condition_variable>
#include <ctime>
#include <deque>
#include <fstream>
#include <iostream>
#include <mutex>
#include <sstream>
#include <system_error>
#include <thread>

#include "Boards.h"
#include "PageRegistry.h"
#include "Reference.h"
#include "PlayerSaves.h"
#include "ReplyRecords.h"
#include "RequestUnit.h"
#include "ServerState.h"
#include "core/CipherSettings.h"
#include "core/FieldConvert.h"
#include "core/InflateAtMost.h"
#include "core/Journals.h"
#include "core/LocalDatabase.h"

namespace volix::localserver {

namespace {

// How long a connection may wait between the pieces of its request, and sit idle before its
// first or next one. The game sends each request whole over loopback, so both can be short.
constexpr int kReadTimeoutSeconds = 2;
constexpr int kKeepAliveSeconds = 2;
// Seconds a reply may stall in sending before the connection is given up.
constexpr int kWriteTimeoutSeconds = 5;
// After this many requests the connection is closed and the client has to open another.
constexpr int kRequestsPerConnection = 100;
// The library listens with a queue of 5, which a burst of new connections overflows.
constexpr int kListenBacklog = 512;

// Request text as a log line may show it: bytes outside printable ASCII escaped, cut to `most`.
std::string Shown(std::string_view text, std::size_t most = 160) {
    static const char* const kHex = "0123456789abcdef";
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // Tested before each byte, so an escape may run a little past the limit: at 159 of 160
        // characters a control byte adds four and makes 163, and the dots follow only if more text
        // is left.
        if (out.size() >= most) return out + "...";
        // Unsigned, because a plain char above 0x7f may be negative and would index kHex out of
        // range below.
        const auto c = static_cast<unsigned char>(text[i]);
        switch (c) {
            case '\\':
                out += "\\\\";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\r':
                out += "\\r";
                break;
            case '\t':
                out += "\\t";
                break;
            default:
                if (c >= 0x20 && c < 0x7f) {
                    out += static_cast<char>(c);
                } else {
                    out += "\\x";
                    // The high half comes first: byte 0xe9 gives index 14 and then 9, written as
                    // \xe9.
                    out += kHex[c >> 4];
                    out += kHex[c & 15];
                }
        }
    }
    return out;
}

// Workers started as connections come, up to a ceiling: a connection holds its worker while it
// sits idle or sends slowly, so a fixed few are soon all taken by such connections.
class WorkerPool : public httplib::TaskQueue {
public:
    // A ceiling of 0 would start no worker, and the jobs would wait for ever.
    explicit WorkerPool(std::size_t most) : most_(std::max<std::size_t>(1, most)) {}
    ~WorkerPool() override = default;

    void enqueue(std::function<void()> job) override {
        std::lock_guard lock(mutex_);
        jobs_.push_back(std::move(job));
        // idle_ still counts a worker that was notified but has not woken yet, so the queue length
        // is compared with it. With one idle worker, a first job gives 1 > 1 and wakes it; a
        // second job arriving before it wakes gives 2 > 1 and starts a thread.
        if (jobs_.size() > idle_ && workers_.size() < most_) {
            try {
                workers_.emplace_back([this] { Work(); });
                // No wake-up is needed: the new worker looks at the queue before it sleeps, and it
                // can do so once this lock is released.
                return;
            } catch (const std::system_error&) {
                // No thread to be had: the job waits for a worker that has one.
            }
        }
        // If all the workers are busy nobody hears this, but the job is not lost, since a worker
        // tests the queue again after each job.
        wake_.notify_one();
    }

    void shutdown() override {
        {
            std::lock_guard lock(mutex_);
            // Set under the lock, so a worker cannot test the flag, miss the change and then sleep
            // through the wake-up. The lock is released before the joins because the workers need
            // it to finish.
            stopping_ = true;
        }
        wake_.notify_all();
        // No job comes after shutdown, so the list no longer grows.
        for (auto& worker : workers_) worker.join();
    }

private:
    // The lock is held throughout except while a job runs, so idle_, jobs_ and stopping_ are read
    // and changed together.
    void Work() {
        std::unique_lock lock(mutex_);
        for (;;) {
            ++idle_;
            wake_.wait(lock, [this] { return stopping_ || !jobs_.empty(); });
            --idle_;
            // Waking to an empty queue means the pool is stopping. While jobs are left they are
            // still run, so shutdown drains the queue before the workers end.
            if (jobs_.empty()) return;
            auto job = std::move(jobs_.front());
            jobs_.pop_front();
            // The job runs unlocked, or no other worker could take a job and enqueue would block
            // until it ended.
            lock.unlock();
            job();
            lock.lock();
        }
    }

    const std::size_t most_;
    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<std::function<void()>> jobs_;
    // Joined in shutdown, which has to come before the pool is destroyed: destroying a thread that
    // is still joinable ends the program.
    std::vector<std::thread> workers_;
    // Workers inside the wait in Work, guarded by mutex_ like the queue.
    std::size_t idle_ = 0;
    bool stopping_ = false;
};

// localtime_r fills a tm of the caller's own, so worker threads do not share the static buffer of
// localtime. Its years count from 1900 and its months from 0, so tm_mon 11 becomes month 12.
DateTime LocalNow() {
    std::time_t t = std::time(nullptr);
    std::tm tm{};
    localtime_r(&t, &tm);
    return DateTime{tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec};
}

// A request value: Base64, AES-CBC with the fixed IV, raw DEFLATE; the reverse of EncryptPacket.
// It inflates to at most `most` bytes.
CipherResult DecipherField(std::string_view value, const CipherKeys& keys, std::size_t most) {
    // A failed step returns its own CipherResult, so the caller can tell which kind of error it
    // was.
    auto bytes = Base64DecodeBytes(value);
    if (!bytes) return bytes;
    auto plain = AesCbcDecrypt(bytes.text, keys.aesKey, keys.salt);
    if (!plain) return plain;
    // A short deflated value can expand to many times its size, so the limit on the body does not
    // bound this one.
    return InflateRawAtMost(plain.text, most);
}

}  // namespace

// The keys are required and the other settings are optional, with an absent one or one of the
// wrong outer type passed over. Both failures return before options is touched.
bool OptionsFromSettingsFile(const std::filesystem::path& file, ServerOptions& options, std::string* error) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    // The last argument turns exceptions off: text that is not JSON gives a discarded value, which
    // fails the is_object test below.
    auto settings = nlohmann::json::parse(text.str(), nullptr, false);
    if (!in || !settings.is_object()) {
        if (error) *error = file.string() + ": cannot read the settings";
        return false;
    }
    auto keys = CipherKeysFromSettings(settings, error);
    if (!keys) return false;
    options.keys = *keys;
    if (auto v = settings.find("client_version"); v != settings.end() && v->is_string())
        options.clientVersion = v->get<std::string>();
    // Messages are added after those already in options, up to five together, the number of
    // message fields GetServerInfo can fill. Entries that are not text take no place.
    if (auto v = settings.find("system_messages"); v != settings.end() && v->is_array())
        for (const auto& text : *v)
            if (text.is_string() && options.systemMessages.size() < 5)
                options.systemMessages.push_back(text.get<std::string>());
    if (auto v = settings.find("web_pages"); v != settings.end() && v->is_object())
        for (const auto& [name, page] : v->items())
            if (page.is_object())
                options.webPages[name] = {page.value("title", std::string()),
                                          page.value("text", std::string())};
    // A folder already set in options wins over the file, the opposite of client_version, where
    // the file wins.
    if (auto v = settings.find("saves_dir");
        v != settings.end() && v->is_string() && options.savesDir.empty())
        options.savesDir = v->get<std::string>();
    return true;
}

// The routes capture a pointer to this object, so it has to stay in place until serving has ended.
struct LocalServer::Impl {
    ServerOptions options;
    PageRegistry pages;
    ServerState state;
    httplib::Server http;
    std::thread thread;
    // Stays at -1 until Start has bound a port.
    int port = -1;
    socket_t listenSocket = -1;
    // Guards switches, which the owner may replace while workers read them and count them down.
    mutable std::mutex switchesMutex;
    ServerSwitches switches;
    // Held through the whole of Answer. It is taken before the lock from ServerWriterLock, and
    // code that needs both must keep that order.
    std::mutex frameMutex;
    ReplyRecords records;

    // Called from several workers at once with no lock held here, so options.log has to bear
    // concurrent calls.
    void Log(const std::string& line) const {
        if (options.log)
            options.log(line);
        else
            std::cerr << "volix-server: " << line << std::endl;
    }

    // The problem goes both to the client and to the log, and it is logged as given. That is why
    // field names and exception texts pass through Shown before they are put into it.
    void Fail(const httplib::Request& req, httplib::Response& res, int status,
              const std::string& problem) const {
        res.status = status;
        res.set_content(problem + "\n", "text/plain");
        Log(std::to_string(status) + " " + Shown(req.method, 16) + " " + Shown(req.path) + ": " + problem);
    }

    // Good only after Start has bound, since it is built from the port in use.
    std::string BaseUrl() const { return "http://127.0.0.1:" + std::to_string(port) + "/"; }

    void ServeWebPage(const httplib::Request& req, httplib::Response& res, const std::string& name) {
        const auto page = options.webPages.find(name);
        if (page == options.webPages.end()) return Fail(req, res, 404, "no such page in the settings");
        res.set_content(WebPageHtml(page->second), "text/html; charset=utf-8");
    }

    // `name` comes from a route whose pattern allows no "/" and no "..", so it stays in the folder.
    void ServeFile(const httplib::Request& req, httplib::Response& res, const std::string& name) {
        // Read anew and whole on each request, so a rebuilt file is served without a restart, at
        // the cost of holding all its bytes in memory for the reply.
        std::ifstream in(options.contentDir / name, std::ios::binary);
        if (!in) return Fail(req, res, 404, "the content file is not built");
        std::stringstream bytes;
        bytes << in.rdbuf();
        res.set_content(bytes.str(), "application/octet-stream");
    }

    // A form post, read here against the one body limit: the library would refuse a form over
    // its own smaller limit before any handler saw it.
    void ServePost(const httplib::Request& req, httplib::Response& res, const httplib::ContentReader& read) {
        std::string body;
        bool over = false;
        auto keep = [&](const char* data, std::size_t size) {
            // Tested before the append, so the body does not grow past the limit. Returning false
            // stops the read.
            if (body.size() + size > kMaxBodyBytes) {
                over = true;
                return false;
            }
            body.append(data, size);
            return true;
        };
        // A multipart body has to be read through the overload that also takes a callback for part
        // headers. The contents of its parts run together in body and are not turned into fields
        // below.
        const bool whole = req.is_multipart_form_data()
                               ? read([](const httplib::MultipartFormData&) { return true; }, keep)
                               : read(keep);
        // Looked at before the check for a whole body, because stopping at the limit also makes
        // the read fail and would otherwise be answered as 400. The library sets 413 itself when
        // it finds the body too large.
        if (over || res.status == 413)
            return Fail(req, res, 413, "the body is over " + std::to_string(kMaxBodyBytes) + " bytes");
        if (!whole) return Fail(req, res, 400, "the body did not arrive whole");
        // Starts from the query string, and the form's fields join it. Params is a multimap, so a
        // name given in both places is kept twice, which a framed page then refuses.
        httplib::Params params = req.params;
        // Compares the start alone, so a type followed by a charset still counts as a form.
        if (req.get_header_value("Content-Type").rfind("application/x-www-form-urlencoded", 0) == 0)
            httplib::detail::parse_query_text(body, params);
        ServePage(req, params, res);
    }

    // Runs in a fixed order: the switches, then plain pages, form pages and framed pages. Plain
    // pages are answered here without a send time, a unit or a record; the other two kinds go on
    // to Answer.
    void ServePage(const httplib::Request& req, const httplib::Params& params, httplib::Response& res) {
        const std::string page = std::string(req.matches[1]) + "/" + std::string(req.matches[2]);
        bool switchedToFail = false;
        bool loseReply = false;
        int delayMs = 0;
        // The one-shot switches are used up and the rest copied under one lock, so two requests
        // cannot take the same one. The request then works from its copy, and a later SetSwitches
        // does not alter it midway.
        const ServerSwitches now = [&] {
            std::lock_guard lock(switchesMutex);
            if (auto it = switches.delayNextMs.find(page); it != switches.delayNextMs.end()) {
                delayMs = it->second;
                switches.delayNextMs.erase(it);
            }
            // A count of 2 fails the next two requests for the page and then rests at 0.
            if (auto it = switches.failNext.find(page); it != switches.failNext.end() && it->second > 0) {
                --it->second;
                switchedToFail = true;
            }
            // A request already set to fail does not use up a lost reply. With one of each, the
            // first request fails before its page runs and the second runs its page and loses the
            // reply.
            if (auto it = switches.loseReplyNext.find(page);
                !switchedToFail && it != switches.loseReplyNext.end() && it->second > 0) {
                --it->second;
                loseReply = true;
            }
            return switches;
        }();
        // Slept with the lock released, so a delayed page does not hold up the others.
        if (delayMs > 0) std::this_thread::sleep_for(std::chrono::milliseconds(delayMs));
        if (switchedToFail) return Fail(req, res, 500, "switched to fail");
        // Taken once and handed on, so the page sees a single time however long it runs.
        const DateTime clock = options.now ? options.now() : LocalNow();

        if (const PageHandler* plain = pages.FindPlain(page)) {
            PageRequest request{{}, {}, clock, state, now, options, BaseUrl()};
            auto reply = Run(req, res, *plain, request);
            if (!reply) return;
            if (reply->status != 200) return Fail(req, res, reply->status, reply->problem);
            res.set_content(Base64Encode(JsonText(reply->body)), "text/plain");
            return;
        }
        PageRequest request{{}, {}, clock, state, now, options, BaseUrl()};
        // Form pages are looked up first: their fields come as plain text apart from st. A page
        // found only by Find is framed, with its fields enciphered.
        const PageHandler* handler = pages.FindForm(page);
        const bool framed = handler == nullptr;
        if (framed) handler = pages.Find(page);
        if (!handler) return Fail(req, res, 404, "unknown page");
        if (req.method != "POST") return Fail(req, res, 405, "pages take a form post");
        if (!framed) {
            for (const auto& [name, value] : params) request.fields.emplace(name, value);
            const auto st = request.Field("st");
            // Failing to decipher st or to parse it leaves sendTime empty, and both get the same
            // 400.
            const auto sendText = st ? cipher::DecryptString_AES(*st, options.keys) : CipherResult{};
            const auto sendTime = sendText ? ParseSendTime(sendText.text) : std::nullopt;
            if (!sendTime) return Fail(req, res, 400, "no readable send time \"st\"");
            // The page finds the deciphered text under st, as it would on a framed page.
            request.fields["st"] = sendText.text;
            request.sendTime = UtcTimeOfDay(*sendTime);
        } else {
            std::size_t inflated = 0;
            for (const auto& [name, value] : params) {
                // The fields share one allowance. If the limit were 100 and the first field took
                // 60, the next could inflate to 40. No result exceeds what is left, so the
                // subtraction does not wrap below zero.
                auto plainValue = DecipherField(value, options.keys, kMaxInflatedRequestBytes - inflated);
                // Told apart before the general failure below, so that too much data is answered
                // with 413 and not 400.
                if (plainValue.error == CipherError::kTooLarge)
                    return Fail(req, res, 413,
                                "the fields inflate to over " + std::to_string(kMaxInflatedRequestBytes) +
                                    " bytes");
                if (plainValue) inflated += plainValue.text.size();
                if (!plainValue)
                    return Fail(req, res, 400,
                                "field \"" + Shown(name, 64) + "\" does not decipher (" +
                                    ToString(plainValue.error) + ")");
                // emplace keeps the first value and reports the second, so a repeated name is
                // refused and not quietly ignored.
                if (!request.fields.emplace(name, std::move(plainValue.text)).second)
                    return Fail(req, res, 400, "field \"" + Shown(name, 64) + "\" comes twice");
            }
            auto st = request.Field("st");
            if (!st) return Fail(req, res, 400, "no send time \"st\"");
            auto sendTime = ParseSendTime(*st);
            if (!sendTime) return Fail(req, res, 400, "the send time \"st\" is not MM/dd/yyyy HH:mm:ss");
            // The time of day is kept because MakeReplyText passes it to EncryptReply for the
            // framed reply.
            request.sendTime = UtcTimeOfDay(*sendTime);
        }
        // The params go along as they arrived, since the packet's key is made from them and not
        // from the deciphered fields.
        Answer(req, res, page, params, *handler, request, framed, loseReply);
    }

    // One request of the frame, exactly once: a packet answered before gets the reply it was
    // sent; otherwise the page runs in a unit, its whole reply is made, and the reply's record
    // and the page's writes commit together before anything goes out.
    void Answer(const httplib::Request& req, httplib::Response& res, const std::string& page,
                const httplib::Params& params, const PageHandler& handler, PageRequest& request, bool framed,
                bool loseReply) {
        std::int32_t uid = 0;
        // A missing or unreadable uid counts as 0. It is set again here in case a failed parse
        // left something in it.
        if (const auto field = request.Field("player_uid"); !field || !ParseInt32Text(*field, uid)) uid = 0;
        const std::string packet = PacketKey(page, params);
        // One request at a time: a repeat never overtakes the first try it repeats.
        std::lock_guard serial(frameMutex);
        // and one writer at a time across the server's file and the saves, whole requests included.
        std::lock_guard writer(ServerWriterLock());
        // Looked up with both locks held, so a repeat that arrived during the first try finds its
        // record once that try is done.
        if (auto recorded = records.Find(state, uid, packet)) {
            Log("repeat of an answered " + page + " request: its recorded reply");
            if (loseReply) return Fail(req, res, 500, "switched to lose the reply");
            res.set_content(recorded->body, recorded->type);
            return;
        }
        // Made before the page runs, so that the page's writes fall inside it. The error returns
        // below leave without calling Commit.
        RequestUnit unit(
            options.stateDir.empty() ? std::filesystem::path() : options.stateDir / ServerState::kFileName,
            options.connections.get());
        auto reply = Run(req, res, handler, request);
        if (!reply) return;
        // Noted before AnswerRefusal rewrites the reply to status 200, which lets a refusal pass
        // the status check and still be rolled back.
        const bool refused = reply->Refused();
        AnswerRefusal(req, *reply);
        if (reply->status != 200) return Fail(req, res, reply->status, reply->problem);
        // A refusal changes nothing.
        if (refused) unit.Rollback();
        ReplyText text;
        // Made before the commit, so a reply that cannot be built does not leave the page's writes
        // committed.
        if (!MakeReplyText(*reply, request.sendTime, framed, text))
            return Fail(req, res, 500, "cannot make the reply: " + text.body);
        std::string error;
        // Only a page that changed something has its reply recorded. A repeat of a refused or
        // merely reading request runs the page again.
        if (!refused && unit.Changed()) {
            // With a connection here, the record is added beside the page's writes and the commit
            // below settles both or neither.
            sqlite3* db = unit.WithState();
            if (db && !ReplyRecords::Add(db, uid, packet, text)) {
                return Fail(req, res, 500, std::string("cannot record the reply: ") + sqlite3_errmsg(db));
            }
            if (!unit.Commit(error)) return Fail(req, res, 500, "the page's writes did not commit: " + error);
            // Only the server's own file changed: its writes are in, the record follows.
            if (!db && !records.AddAlone(state, uid, packet, text))
                Log("the reply of a " + page + " request was not recorded");
        } else if (!unit.Commit(error)) {
            return Fail(req, res, 500, "the page's writes did not commit: " + error);
        }
        // Placed after the commit: the game sees a failure, sends the packet again and gets the
        // recorded reply, without the page running twice.
        if (loseReply) return Fail(req, res, 500, "switched to lose the reply");
        res.set_content(text.body, text.type);
    }

    // An empty result means the 500 has already been written to res, so the callers just return.
    std::optional<PageReply> Run(const httplib::Request& req, httplib::Response& res,
                                 const PageHandler& handler, PageRequest& request) const {
        try {
            return handler(request);
        } catch (const std::exception& e) {
            Fail(req, res, 500, "the page failed: " + Shown(e.what()));
        } catch (...) {
            // Catches thrown values that do not derive from std::exception and so carry no text.
            Fail(req, res, 500, "the page failed");
        }
        return std::nullopt;
    }

    // The reply as it goes out; false with the reason in `text.body`.
    bool MakeReplyText(const PageReply& reply, const TimeOfDay& sendTime, bool framed,
                       ReplyText& text) const {
        // A deflated reply is chosen first, framed or not, then the enciphered one for framed
        // pages; a form page otherwise gets plain JSON.
        const std::string json = JsonText(reply.body);
        CipherResult body;
        if (reply.deflated) {
            body = cipher::CompressToDeflate(json);
            text.type = "text/plain";
        } else if (framed) {
            body = cipher::EncryptReply(json, sendTime, options.keys);
            text.type = "text/plain";
        } else {
            body.text = json;
            text.type = "application/json";
        }
        // The plain JSON case sets no error, so it passes this test.
        if (!body) {
            text.body = ToString(body.error);
            return false;
        }
        text.body = std::move(body.text);
        return true;
    }

    // A refusal goes out as the normal reply of its result code; only the log says why.
    void AnswerRefusal(const httplib::Request& req, PageReply& reply) const {
        if (!reply.Refused()) return;
        Log("refused " + Shown(req.path) + ": " + reply.problem);
        // A refusal of 7 goes out as {"RT":[{"rt":7}]}, replacing any body the page had built.
        reply.body = nlohmann::json{{"RT", nlohmann::json::array({{{"rt", reply.refusal}}})}};
        reply.status = 200;
    }

    void Routes() {
        // The pattern names the two files outright, so no other name from the content folder gets
        // through here.
        http.Get(R"(/DownloadContents/(VOLIX_LocalDB\.sqlite|VOLIX_PlayerDB\.sqlite))",
                 [this](const httplib::Request& req, httplib::Response& res) {
                     ServeFile(req, res, req.matches[1]);
                 });
        // The bundles the content builder made, the same for every platform.
        http.Get(R"(/AssetBundle/(?:Android|iOS)/([A-Za-z0-9_-]+\.bundle))",
                 [this](const httplib::Request& req, httplib::Response& res) {
                     ServeFile(req, res, req.matches[1]);
                 });
        // The pages the game opens outside its own screens, before the game pages' route.
        http.Get(R"(/board/(notice|terms|privacy))",
                 [this](const httplib::Request& req, httplib::Response& res) {
                     ServeWebPage(req, res, req.matches[1]);
                 });
        // This path also fits the page pattern below, and httplib takes the first route that
        // matches, so it has to be added first. Only GET is caught here: a POST to the same path
        // goes on to ServePost.
        http.Get("/page/Coupon/UseCoupon.aspx", [this](const httplib::Request& req, httplib::Response& res) {
            ServeWebPage(req, res, "coupon");
        });
        const char* pagePath = R"(/page/([A-Za-z0-9_]+)/([A-Za-z0-9_]+)\.aspx)";
        // GET serves the plain pages; ServePage answers 405 when a form or framed page is asked
        // for this way.
        http.Get(pagePath, [this](const httplib::Request& req, httplib::Response& res) {
            ServePage(req, req.params, res);
        });
        // Taking a ContentReader makes httplib hand over the body unread, so ServePost can do the
        // counting.
        http.Post(pagePath, [this](const httplib::Request& req, httplib::Response& res,
                                   const httplib::ContentReader& read) { ServePost(req, res, read); });
        // Statuses that httplib sets itself (no route, a body over the limit) get a line too.
        http.set_error_handler([this](const httplib::Request& req, httplib::Response& res) {
            // Fail has already logged and filled the body of its own errors, so those are left as
            // they are.
            if (res.body.empty()) {
                Log(std::to_string(res.status) + " " + Shown(req.method, 16) + " " + Shown(req.path));
                res.set_content(std::to_string(res.status) + "\n", "text/plain");
            }
        });
        // Catches what is thrown outside Run, for example while a file is read or a request is
        // deciphered.
        http.set_exception_handler([this](const httplib::Request& req, httplib::Response& res,
                                          std::exception_ptr) { Fail(req, res, 500, "the request failed"); });
        http.set_payload_max_length(kMaxBodyBytes);
        // Address reuse for quick restarts, but never a second server sharing a bound port. The
        // socket is kept to widen its backlog once the library has bound it.
        http.set_socket_options([this](socket_t sock) {
            // Runs while the library binds, so the options must be set before the bind calls in
            // Start, and listenSocket is known by the time WidenBacklog needs it.
            int yes = 1;
            setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof(yes));
            listenSocket = sock;
        });
        http.set_read_timeout(kReadTimeoutSeconds, 0);
        http.set_write_timeout(kWriteTimeoutSeconds, 0);
        http.set_keep_alive_timeout(kKeepAliveSeconds);
        http.set_keep_alive_max_count(kRequestsPerConnection);
        // Sends small replies at once instead of letting the system hold them back to fill a
        // packet.
        http.set_tcp_nodelay(true);
        // Raised to 1 before the cast, since a negative number would turn into an enormous
        // ceiling.
        const auto workers = static_cast<std::size_t>(std::max(1, options.workers));
        // httplib owns the queue it is handed and deletes it when serving ends.
        http.new_task_queue = [workers]() -> httplib::TaskQueue* { return new WorkerPool(workers); };
    }

    // Listening again on a listening socket sets its backlog anew (Linux).
    void WidenBacklog() const {
        // A failure here is only logged, as the socket goes on listening with the shorter queue.
        if (listenSocket < 0 || ::listen(listenSocket, kListenBacklog) != 0)
            Log("the listen backlog stays at the library's 5");
    }
};

LocalServer::LocalServer(ServerOptions options) : impl_(std::make_unique<Impl>()) {
    impl_->options = std::move(options);
    // A caller may pass its own cache and connections to share them; otherwise the server makes
    // its own, so the pages find both set.
    if (!impl_->options.reference) impl_->options.reference = std::make_shared<ReferenceCache>();
    if (!impl_->options.connections) impl_->options.connections = std::make_shared<SaveConnections>();
    RegisterInitPages(impl_->pages);
    RegisterCarrierPages(impl_->pages);
    RegisterAccountPages(impl_->pages);
    RegisterLoginPages(impl_->pages);
    RegisterRefDataPages(impl_->pages);
    RegisterMailPages(impl_->pages);
    RegisterCharacterPages(impl_->pages);
    RegisterPlayPages(impl_->pages);
    RegisterWorldRankPages(impl_->pages);
    RegisterRankingPages(impl_->pages);
    RegisterStageRankingPages(impl_->pages);
    RegisterMissionPages(impl_->pages);
    RegisterAttendancePages(impl_->pages);
    RegisterCollectionPages(impl_->pages);
    RegisterNewMarkPages(impl_->pages);
    RegisterTutorialPages(impl_->pages);
    RegisterStorePages(impl_->pages);
    RegisterBillingPages(impl_->pages);
    RegisterGachaPages(impl_->pages);
    RegisterCharacterSlotPages(impl_->pages);
}

// Serving has to end before Impl is destroyed, because the routes use it and its thread must be
// joined.
LocalServer::~LocalServer() {
    Stop();
}

bool LocalServer::Start(std::string* error) {
    // Transactions a killed server cut off are rolled back before anything reads the files.
    for (const auto& dir : {impl_->options.stateDir, impl_->options.savesDir})
        if (!dir.empty())
            if (const int settled = SettleLeftJournals(dir); settled > 0)
                impl_->Log("settled " + std::to_string(settled) + " journals left in " + dir.string());
    // The state and the reply records are made ready before a port is bound, so no request can
    // arrive without them. If a later step fails, the state stays open until Stop closes it.
    if (!impl_->state.Open(impl_->options.stateDir, error)) return false;
    if (!ReplyRecords::Prepare(impl_->state)) {
        if (error) *error = "cannot make the reply records in the state file";
        return false;
    }
    SeedRivals(impl_->state, impl_->options.contentDir);
    // Has to come before the bind, which reads the socket options set there.
    impl_->Routes();
    // Loopback only: nothing else on the network can reach the stand-in server.
    if (impl_->options.port > 0) {
        if (!impl_->http.bind_to_port("127.0.0.1", impl_->options.port)) {
            if (error) *error = "port " + std::to_string(impl_->options.port) + " of 127.0.0.1 is taken";
            return false;
        }
        impl_->port = impl_->options.port;
    } else {
        // Port 0 or below asks the system for a free one, and the number it gave is kept for Port
        // and BaseUrl.
        impl_->port = impl_->http.bind_to_any_port("127.0.0.1");
        if (impl_->port <= 0) {
            if (error) *error = "no free port on 127.0.0.1";
            return false;
        }
    }
    // Needs the socket that the bind has just stored.
    impl_->WidenBacklog();
    // listen_after_bind returns only when serving ends, so it gets a thread of its own. Start then
    // waits until the server reports that it runs, because httplib's stop does nothing before
    // that.
    impl_->thread = std::thread([this] { impl_->http.listen_after_bind(); });
    while (!impl_->http.is_running()) std::this_thread::yield();
    return true;
}

// May be called again, as the thread is no longer joinable the second time. The join waits for
// httplib to shut its workers down, so no page is still using the state when it is closed.
void LocalServer::Stop() {
    if (!impl_) return;
    impl_->http.stop();
    if (impl_->thread.joinable()) impl_->thread.join();
    impl_->state.Close();
}

// The port in use, which differs from the one in the options when a free one was asked for; -1
// before Start.
int LocalServer::Port() const {
    return impl_->port;
}

std::string LocalServer::BaseUrl() const {
    return impl_->BaseUrl();
}

// Replaces the whole set, including one-shot counts that have not been used up yet.
void LocalServer::SetSwitches(const ServerSwitches& switches) {
    std::lock_guard lock(impl_->switchesMutex);
    impl_->switches = switches;
}

// A copy, in which the one-shot switches show what is left after the requests so far.
ServerSwitches LocalServer::Switches() const {
    std::lock_guard lock(impl_->switchesMutex);
    return impl_->switches;
}

PageRegistry& LocalServer::Pages() {
    return impl_->pages;
}

// Handed out without frameMutex, so work done through it while the server runs is not put in line
// with the requests by this class.
ServerState& LocalServer::State() {
    return impl_->state;
}

}  // namespace volix::localserver
