/*
 * Runs a game-server request from its gate to its end: Send builds the form, waits for the
 * transfer, decodes the reply, reads its parts and then applies them. A run that goes wrong leaves
 * through Failed, which may queue a retry question, or through Refused, which shows a notice.
 * Packets without a readable answer are kept in unanswered_ so that a retry can repeat them
 * exactly. The counter road_ ties runs, held packets and retries to one stretch of play, and
 * DropPendingRetries starts the next. The maintenance and version tests are plain functions that
 * GateNow feeds with the current record, device and client version.
 */
#include "server/ServerRequest.h"

#include "core/Define.h"
#include "core/JsonRows.h"
#include "core/Message.h"
#include "core/ResultCodes.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "server/GameDataManager.h"

namespace volix {

using engine::Routine;

bool IsUnderMaintenance(const b_server_info& info) {
    return info._client_state() == 0;
}

bool IsDeviceAllowed(std::string_view devicePrefix, std::span<const std::string> enableDeviceID) {
    for (const auto& entry : enableDeviceID)
        if (entry == devicePrefix) return true;
    return false;
}

bool IsSameVersion(std::string_view clientKey, const std::array<std::string, 3>& clientVersion) {
    std::size_t start = 0;
    for (std::size_t part = 0; part < 3; ++part) {
        if (start > clientKey.size()) return false;
        const std::size_t dot = clientKey.find('.', start);
        const std::string_view piece =
            clientKey.substr(start, dot == std::string_view::npos ? dot : dot - start);
        if (piece != clientVersion[part]) return false;
        if (dot == std::string_view::npos) return part == 2;
        start = dot + 1;
    }
    return true;
}

// An identifier shorter than 10 characters comes back whole, since substr cuts the count to what
// is there.
std::string DevicePrefix(std::string_view uniqueIdentifier) {
    return std::string(uniqueIdentifier.substr(0, 10));
}

ServerGate TestServerGate(const b_server_info& info, std::string_view devicePrefix,
                          std::span<const std::string> enableDeviceID,
                          const std::array<std::string, 3>& clientVersion, bool versionTestWhenListed) {
    // With state 0, an unlisted device stops at Maintenance whatever its version. A listed one is
    // Open at once when versionTestWhenListed is false and goes on to the version test when it is
    // true. Any other state goes straight to the version test.
    if (IsUnderMaintenance(info)) {
        if (!IsDeviceAllowed(devicePrefix, enableDeviceID)) return ServerGate::Maintenance;
        if (!versionTestWhenListed) return ServerGate::Open;
    }
    return IsSameVersion(info._client_key(), clientVersion) ? ServerGate::Open : ServerGate::NewVersion;
}

namespace {

std::optional<int> FirstRowCode(const nlohmann::json& table, std::string_view key) {
    if (!table.is_array() || table.empty()) return std::nullopt;
    const auto& row = table.front();
    if (!row.is_object()) return std::nullopt;
    const auto value = row.find(key);
    if (value == row.end()) return std::nullopt;
    std::int32_t code = 0;
    // Read answers null on success, so a value that does not fit the 32-bit code gives no code
    // instead of a wrong one.
    if (json_rows_detail::Read(*value, code) != nullptr) return std::nullopt;
    return code;
}

}  // namespace

std::optional<int> ReplyCode(const nlohmann::json& reply, std::string_view key, std::string_view table) {
    const auto found = reply.find(table);
    if (found == reply.end()) return std::nullopt;
    return FirstRowCode(*found, key);
}

// `code` is held by reference and written when the reply is applied, so the caller's variable must
// live until Send has ended.
ReplyPart ResultCode(std::string key, int& code, std::string table) {
    return {table, [key, table, &code](const nlohmann::json& value) -> PartResult {
                const auto read = FirstRowCode(value, key);
                if (!read) return RowError{table, 0, key, "no whole-number result code"};
                return std::function<void()>([&code, read] { code = *read; });
            }};
}

// Both the player pointer and the column names are held by reference or view and must outlive the
// call. Taking the pointer itself by reference lets the apply step create the record.
ReplyPart PlayerColumns(std::shared_ptr<p_info>& player, std::span<const std::string_view> columns) {
    return {"p_info", [&player, columns](const nlohmann::json& value) -> PartResult {
                if (value.empty()) return RowError{"p_info", 0, {}, "no row"};
                // Read onto a blank record first: a bad value must not reach the player's.
                p_info probe;
                if (auto error = FillRowFromJson(value.front(), probe, JsonRead::AllKeys, columns)) {
                    error->table = "p_info";
                    error->row = 0;
                    return *error;
                }
                // Repeats the read that succeeded on the probe, with the same row and columns,
                // this time on the player's record. Fields outside `columns` keep their values.
                return std::function<void()>([&player, columns, row = value.front()] {
                    if (!player) player = std::make_shared<p_info>();
                    FillRowFromJson(row, *player, JsonRead::AllKeys, columns);
                });
            }};
}

// --- GameDataManager: the link ---

namespace {

// Shown nowhere: what a request would have shown, in the log, until the popup service is in.
class LoggedPopups final : public RequestPopups {
public:
    bool IsPopupShown() const override { return false; }
    void displayPopupMessage(const std::string& text, std::function<void()>) override { Note(text); }
    void DisplayMaintenancePopupMessage(const std::string& text, std::function<void()>) override {
        Note(text);
    }
    // Neither action is kept, so with this fallback no button answers the question.
    void PopUp_YesORNo(const std::string& text, std::function<void()>, std::function<void()>, int) override {
        Note(text);
    }

private:
    static void Note(const std::string& text) { engine::LogWarning("popup (no popup service): " + text); }
};

}  // namespace

// Looked up on every use, so a popup service installed later takes over from the logging fallback
// with the next popup.
RequestPopups& GameDataManager::Popups() {
    if (popups) return *popups;
    if (!fallbackPopups_) fallbackPopups_ = std::make_shared<LoggedPopups>();
    return *fallbackPopups_;
}

void GameDataManager::PostEvent(EVENT_TYPE type) {
    EventManager::Ins().PostNotification(type, this);
}

std::string GameDataManager::DevicePrefixNow() const {
    return DevicePrefix(GetEngine().GetDevice().UniqueIdentifier());
}

// Without a package name in the settings nothing is opened.
void GameDataManager::OpenStorePage() {
    const std::string package = GetEngine().GetSettings().GetString("store_package_id");
    if (!package.empty()) GetEngine().GetDevice().OpenUrl("market://details?id=" + package);
}

// The order major, middle, minor is the one IsSameVersion compares against the parts of the key.
std::array<std::string, 3> GameDataManager::ClientVersion() {
    const Define& define = Define::Ins();
    return {define.client_major_version, define.client_middle_version, define.client_minor_version};
}

// Dereferences ServerInfo, so a server-information reply must have been applied before this is
// called.
ServerGate GameDataManager::GateNow(bool versionTestWhenListed) const {
    return TestServerGate(*ServerInfo, DevicePrefixNow(), Define::Ins().enableDeviceID, ClientVersion(),
                          versionTestWhenListed);
}

namespace {

// The reply body as the JSON object its parts are read from, or why it is not one.
RowResult<nlohmann::json> ReadReplyBody(const ServerCall& call, std::string_view body) {
    CipherResult text;
    switch (call.replyKind) {
        case CallReply::Deciphered:
            // The send time is part of the deciphering, so the call must carry the time that went
            // out with the packet, also when an old packet is repeated.
            text = cipher::DecryptPacket(body, call.sendTime, Define::Ins());
            break;
        case CallReply::Inflated:
            text = cipher::DeCompressionFromDeflate(body);
            break;
        case CallReply::Base64:
        case CallReply::NotRead:
            text = cipher::Base64Decode(body);
            break;
    }
    if (!text) return RowError{{}, -1, {}, std::string("reply does not decode: ") + ToString(text.error)};
    // Parsing with exceptions off marks bad text as discarded, which the next test turns into an
    // error.
    nlohmann::json reply = nlohmann::json::parse(text.text, nullptr, false);
    if (reply.is_discarded() || !reply.is_object()) return RowError{{}, -1, {}, "reply is not a JSON object"};
    return reply;
}

}  // namespace

// A GET has an empty key and holds nothing. The road is compared because, after a return to the
// title, a new run may hold a packet under the same key, and an older run must not touch it.
GameDataManager::SentPacket* GameDataManager::HeldPacket(const ServerCall& call, const std::string& packetKey) {
    if (packetKey.empty() || call.road != road_) return nullptr;
    const auto held = unanswered_.find(packetKey);
    return held != unanswered_.end() ? &held->second : nullptr;
}

// The call is taken by reference across several waits, so it must stay alive until this routine
// ends, as it does in the frame of a coroutine that awaits it.
Routine GameDataManager::Send(ServerCall& call) {
    call.road = road_;
    if (call.gated) {
        int gate = 0;
        co_await CheckNetworkState([&gate](int result) { gate = result; });
        // A closed gate ends the run quietly: no onFail, no retry and no `done`. The caller can
        // tell from the status.
        if (gate == -1) {
            call.status = CallStatus::GateClosed;
            co_return;
        }
    }
    const Define& define = Define::Ins();
    call.url = define.serverPath + "page/" + call.page + ".aspx";
    platform::FormFields form;
    std::string packetKey;
    if (call.form != CallForm::None) {
        platform::FormFields fields = call.fields ? call.fields() : platform::FormFields{};
        // The key is the page followed by a line for each field in order, such as
        // "Area/Operation", "id=7". The same page with other values is therefore another request.
        // It uses the plain values and must be built before the fields are moved into the form.
        packetKey = call.page;
        for (const auto& field : fields) packetKey += "\n" + field.name + "=" + field.value;
        // A request whose reply never came goes again as the very same packet, send time and
        // all, so the server knows it for a repeat and answers what it answered then.
        if (const auto held = unanswered_.find(packetKey);
            held != unanswered_.end() && !held->second.inFlight) {
            call.sendTime = held->second.sendTime;
            form = held->second.form;
        } else {
            // Each run its own packet: a second run of the same request within the same second
            // (the send time counts whole seconds) goes a second later, so it is never taken
            // for a repeat of the first.
            call.sendTime = std::chrono::floor<std::chrono::seconds>(GetEngine().GetClock().UtcNow());
            if (const auto last = lastSendTime_.find(packetKey);
                last != lastSendTime_.end() && call.sendTime <= last->second)
                call.sendTime = last->second + std::chrono::seconds(1);
            // Keeps the map bounded. It is emptied before the new entry goes in, so the time of
            // this request survives.
            if (lastSendTime_.size() > kMostSendTimesKept) lastSendTime_.clear();
            lastSendTime_[packetKey] = call.sendTime;
            const bool packet = call.form == CallForm::Packet;
            const std::string sendTime = FormatSendTime(call.sendTime);
            const CipherResult st = packet ? cipher::EncryptPacket(sendTime, define)
                                           : cipher::EncryptString_AES(sendTime, define);
            if (!st) {
                // Nothing has been put into unanswered_ yet, so a retry after this failure builds
                // a new packet.
                Failed(call, CallStatus::TransferFailed,
                       std::string("cannot encipher: ") + ToString(st.error));
                co_return;
            }
            form.push_back({"st", st.text});
            for (auto& field : fields) {
                std::string value = packet ? cipher::EncryptPacket(field.value, define).text : field.value;
                form.push_back({std::move(field.name), std::move(value)});
            }
        }
        // Recorded before the transfer starts. While inFlight is true, a second run of the same
        // request does not reuse this packet but makes its own.
        unanswered_[packetKey] = {call.sendTime, form, true};
    } else {
        call.sendTime = GetEngine().GetClock().UtcNow();
    }
    auto request = call.form == CallForm::None ? platform::WebRequest::Get(call.url)
                                               : platform::WebRequest::PostForm(call.url, form);
    co_await request;
    // Held for a retry until a reply has been read whole.
    if (SentPacket* held = HeldPacket(call, packetKey)) held->inFlight = false;
    // Called once the server's answer is known. The failure exits skip it, so their packet stays
    // for the retry.
    const auto forget = [&] {
        if (HeldPacket(call, packetKey)) unanswered_.erase(packetKey);
    };
    if (!request.Ok()) {
        Failed(call, CallStatus::TransferFailed, request.Error());
        co_return;
    }
    if (call.replyKind == CallReply::NotRead) {
        // Not read for its parts, but a refusal still is one.
        ServerCall probe;
        // The probe keeps the default Deciphered reply kind and needs this run's send time for it.
        // A body that cannot be read is no failure here: the run goes on to Replied.
        probe.sendTime = call.sendTime;
        if (auto body = ReadReplyBody(probe, request.Text())) {
            if (const auto rt = ReplyCode(body.value()); rt && IsRefusalCode(*rt)) {
                forget();
                Refused(call, *rt);
                co_return;
            }
        }
    } else {
        auto body = ReadReplyBody(call, request.Text());
        if (!body) {
            Failed(call, CallStatus::BadReply, body.error().message);
            co_return;
        }
        call.reply = std::move(body).value();
        // Tested before the parts, so a refusal that lacks the expected tables is reported as a
        // refusal and not as a bad reply.
        if (const auto rt = ReplyCode(call.reply); rt && IsRefusalCode(*rt)) {
            // Forgotten before the callbacks run: if one of them starts the same request again, it
            // gets a new packet instead of repeating the refused one.
            forget();
            Refused(call, *rt);
            co_return;
        }
        // Every part is read before the first one is applied, so a bad part changes nothing.
        std::vector<std::function<void()>> applies;
        for (const ReplyPart& part : call.parts) {
            // A part with an empty name reads the whole reply, so this default stays and the
            // layout test is skipped.
            const nlohmann::json* value = &call.reply;
            if (!part.name.empty()) {
                const auto found = call.reply.find(part.name);
                if (found == call.reply.end()) {
                    Failed(call, CallStatus::BadReply, "reply has no " + part.name);
                    co_return;
                }
                if (call.layout == ReplyLayout::Tables && !found->is_array()) {
                    Failed(call, CallStatus::BadReply, part.name + " is not a table");
                    co_return;
                }
                value = &*found;
            }
            auto read = part.read(*value);
            if (!read) {
                Failed(call, CallStatus::BadReply, read.error().ToString());
                co_return;
            }
            applies.push_back(std::move(read).value());
        }
        // Applied in the order of `parts`, so a later part can rely on what an earlier one stored.
        for (auto& apply : applies) apply();
    }
    // The packet is dropped and the status set before `done`, so the callback sees a finished run
    // and may send the same request afresh.
    forget();
    call.status = CallStatus::Replied;
    if (call.done) call.done();
}

// The status and reason are set before onFail, which may look at them. The event follows, and the
// retry question comes last.
void GameDataManager::Failed(ServerCall& call, CallStatus status, std::string_view why) {
    call.status = status;
    call.failure = std::string(why);
    engine::LogWarning("request " + call.page + " failed: " + call.failure);
    if (call.onFail) call.onFail();
    if (call.failEvent) PostEvent(*call.failEvent);
    if (!call.retry) return;
    if (call.road != road_) {
        // Sent before the game went back to the title: that outage's question was answered.
        engine::LogInfo("request " + call.page + " failed after the return to the title; not asked");
        return;
    }
    // One question per outage: a request that fails while it is asked (or waits to be asked)
    // adds its retry to the ones the answer runs.
    pendingRetries_.push_back(call.retry);
    if (retryAsked_) return;
    retryAsked_ = true;
    StartRoutine(AskRetry());
}

Routine GameDataManager::AskRetry() {
    // With another popup open the question waits for it to close: a failed run never ends
    // without its retry, unless the game went back to the title meanwhile.
    while (Popups().IsPopupShown() && retryAsked_) co_await engine::NextFrame();
    if (!retryAsked_) co_return;
    Popups().PopUp_YesORNo(
        Message::Ins().REQUEST_FAIL,
        [this] {
            // The flag is cleared and the list moved to a local before any retry runs. A retry
            // that fails at once can then add itself to the member list and ask a new question
            // without disturbing this loop.
            retryAsked_ = false;
            const auto retries = std::move(pendingRetries_);
            pendingRetries_.clear();
            for (const auto& retry : retries) retry();
        },
        [this] { ReturnStartScene(); }, 2);
}

bool GameDataManager::IsRetryAsked() const {
    return retryAsked_;
}

// Raising road_ cuts off runs still under way: they find no held packet and queue no retry.
// lastSendTime_ is left alone, so a repeated request still gets a later send time than the one
// before the return.
void GameDataManager::DropPendingRetries() {
    ++road_;
    retryAsked_ = false;
    pendingRetries_.clear();
    unanswered_.clear();
}

void GameDataManager::Refused(ServerCall& call, int rt) {
    call.status = CallStatus::Refused;
    call.failure = "refused (" + std::to_string(rt) + ")";
    engine::LogInfo("request " + call.page + " " + call.failure);
    if (call.onFail) call.onFail();
    if (call.failEvent) PostEvent(*call.failEvent);
    // Stale rows start reloading before the notice is asked for. The packet is already forgotten
    // and no retry is queued.
    if (call.refresh) call.refresh();
    const Message& texts = Message::Ins();
    Popups().displayPopupMessage(
        rt == kRT_ALREADY_DONE ? texts.REFUSED_ALREADY_DONE : texts.REFUSED_NOT_POSSIBLE, nullptr);
}

// Shows the light loading indicator for half a second and hides it before the request starts.
// `again` is taken by value because it is used after the wait. The new routine is started on its
// own, so this one ends without waiting for it.
Routine GameDataManager::Restart(std::function<Routine()> again) {
    PostEvent(EVENT_TYPE::LIGHT_LOADING_ACTIVE);
    co_await engine::RealSeconds(0.5);
    PostEvent(EVENT_TYPE::LIGHT_LOADING_INACTIVE);
    StartRoutine(again());
}

void GameDataManager::ReturnStartScene(engine::GameObject*) {
    StartRoutine(CoReturnStartScene());
}

Routine GameDataManager::CoReturnStartScene() {
    // Done before the wait below, so a retry question still waiting for its turn is given up at
    // once.
    DropPendingRetries();
    if (engine::GameObject* tutorial = GetEngine().FindObject("Singleton_TutorialManager")) {
        // Goes from the last child to the first, so removing one does not shift those still to
        // come. With three children i is 2, 1, 0; with none the body does not run. The parent
        // object itself stays.
        for (std::size_t i = tutorial->ChildCount(); i-- > 0;) GetEngine().Destroy(*tutorial->Child(i));
    }
    PostEvent(EVENT_TYPE::LIGHT_LOADING_INACTIVE);
    co_await engine::Seconds(0.35);
    GetEngine().LoadScene("StartScene");
}

// Quits the whole game; no request is sent to the server first.
void GameDataManager::LogOut(engine::GameObject*) {
    GetEngine().Quit();
}

}  // namespace volix
