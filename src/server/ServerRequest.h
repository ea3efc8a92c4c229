#pragma once

#include <array>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/Cipher.h"
#include "core/EventManager.h"
#include "core/JsonRows.h"
#include "core/PlayerRecord.h"
#include "core/RowFields.h"
#include "core/ServerRows.h"
#include "platform/WebRequest.h"

// The parts every game-server operation is built from: the link's settings, the popups it
// shows, one run of a request, and the maintenance and version tests.

namespace volix {

// The popups of the server link. The popup service implements this; until it is installed on
// the data manager, requests log what they would have shown.
class RequestPopups {
public:
    virtual ~RequestPopups() = default;
    // True while some popup is shown; a second one is not opened then.
    virtual bool IsPopupShown() const = 0;
    // One button; `onConfirm` (may be empty) runs after the popup closed.
    virtual void displayPopupMessage(const std::string& text, std::function<void()> onConfirm) = 0;
    // The maintenance popup with the server's window; without `onConfirm` its button quits.
    virtual void DisplayMaintenancePopupMessage(const std::string& text, std::function<void()> onConfirm) = 0;
    // Two buttons; label type 2 is retry and cancel.
    virtual void PopUp_YesORNo(const std::string& text, std::function<void()> onClickYes,
                               std::function<void()> onClickNo, int labelType) = 0;
};

// Maintenance: state 0. A listed device passes it; the list is compared as exact text.
bool IsUnderMaintenance(const b_server_info& info);
bool IsDeviceAllowed(std::string_view devicePrefix, std::span<const std::string> enableDeviceID);
// The first three "."-parts of the key, compared as text; fewer than three parts fail.
bool IsSameVersion(std::string_view clientKey, const std::array<std::string, 3>& clientVersion);

// The first 10 characters of a device identifier.
std::string DevicePrefix(std::string_view uniqueIdentifier);

// What the maintenance and version tests of a server-information record say for this device.
enum class ServerGate { Open, Maintenance, NewVersion };
// Under maintenance only a listed device passes; it then still meets the version test, except at
// launch (`versionTestWhenListed` false), where a listed device skips it.
ServerGate TestServerGate(const b_server_info& info, std::string_view devicePrefix,
                          std::span<const std::string> enableDeviceID,
                          const std::array<std::string, 3>& clientVersion, bool versionTestWhenListed);

// How a run of a request ended. BadReply: the transfer ended, but its reply could not be read.
// Refused: the server answered with a refusal's result code (a claim already made).
enum class CallStatus { Pending, GateClosed, TransferFailed, BadReply, Refused, Replied };

// How an operation's request goes out.
enum class CallForm {
    Packet,       // a form post, "st" and every field under the packet cipher
    PlainFields,  // a form post, "st" under the string cipher and the fields as plain text
    None,         // a GET: no form, no "st"
};

// How a reply body becomes the JSON object the parts are read from.
enum class CallReply {
    Deciphered,  // the packet cipher with the send time
    Inflated,    // Base64 and inflated only
    Base64,      // Base64 only
    NotRead,     // not read at all: the transfer's end is the success
};

// Where the reply's parts are: tables (arrays of rows), or plain values at the top level.
enum class ReplyLayout { Tables, TopLevel };

// How to apply one part of a reply, or why it cannot be read.
using PartResult = RowResult<std::function<void()>>;

// One member of a reply that an operation reads: `read` takes it whole and says how to apply it.
// Nothing is applied before every part of the reply has been read.
struct ReplyPart {
    // The table or top-level member; empty names the whole reply.
    std::string name;
    std::function<PartResult(const nlohmann::json& value)> read;
};

// One run of one operation: what it sends, how its reply is read and applied, what a failure
// does and, once it ended, what came back. Built by the operation, sent by GameDataManager::Send.
struct ServerCall {
    // "Area/Operation"; the address is the server path, "page/", this and ".aspx".
    std::string page;
    // The operation's fields after "st", made when the gate has passed (plain text values).
    std::function<platform::FormFields()> fields;
    bool gated = true;
    CallForm form = CallForm::Packet;

    CallReply replyKind = CallReply::Deciphered;
    ReplyLayout layout = ReplyLayout::Tables;
    std::vector<ReplyPart> parts;
    // Runs once every part was applied: the caller's callback.
    std::function<void()> done;

    // A failure (a failed transfer or a reply that cannot be read) runs, in order: the error
    // variant (a callback with its error code), the event (LIGHT_LOADING_INACTIVE hides the light
    // indicator first), then the retry popup, whose yes button starts `retry`. Without `retry` a
    // failure shows nothing.
    std::function<void()> onFail;
    std::optional<EVENT_TYPE> failEvent;
    std::function<void()> retry;
    // A refusal (kRT_ALREADY_DONE, kRT_NOT_POSSIBLE) runs the error variant and the event as a
    // failure does, then `refresh` (reloads the rows the refusal shows to be stale) and a short
    // notice; never the retry question.
    std::function<void()> refresh;

    CallStatus status = CallStatus::Pending;
    // The stretch of play the run belongs to: a return to the title starts a new one, and a run
    // of an earlier one asks nothing when it fails.
    std::uint64_t road = 0;
    std::chrono::system_clock::time_point sendTime{};
    std::string url;
    // The reply as read, an object (empty when not read).
    nlohmann::json reply;
    // Why the run failed, for the log.
    std::string failure;

    bool Replied() const { return status == CallStatus::Replied; }
};

// Parts of a reply. `ResultCode` reads `key` of the first row of `table` into `code` when the
// reply is applied; a reply without it cannot be read.
ReplyPart ResultCode(std::string key, int& code, std::string table = "RT");

// Every row of `table`, read whole, handed to `apply`. `only` (a static list), when given,
// limits the read to those keys.
template <class Row>
ReplyPart TableRows(std::string table, std::function<void(std::vector<Row>)> apply,
                    std::span<const std::string_view> only = {}) {
    return {table, [table, apply = std::move(apply), only](const nlohmann::json& value) -> PartResult {
                auto rows = RowsFromJsonArray<Row>(value, table, JsonRead::AllKeys, only);
                if (!rows) return rows.error();
                return std::function<void()>(
                    [apply, rows = std::make_shared<std::vector<Row>>(std::move(rows).value())]() mutable {
                        apply(std::move(*rows));
                    });
            }};
}

// The first row of the table `table` of `reply`, read whole (or only the `only` keys).
template <class Row>
RowResult<Row> FirstRowOf(const nlohmann::json& reply, std::string_view table,
                          std::span<const std::string_view> only = {}) {
    const std::string name(table);
    const auto found = reply.find(name);
    if (found == reply.end() || !found->is_array()) return RowError{name, -1, {}, "missing table"};
    if (found->empty()) return RowError{name, 0, {}, "no row"};
    auto row = RowFromJson<Row>(found->front(), JsonRead::AllKeys, only);
    if (!row) {
        RowError error = row.error();
        error.table = name;
        error.row = 0;
        return error;
    }
    return row;
}

// Copies `columns` of the first "p_info" row into `*player` when applied (a record is made when
// there is none); a missing row or key, or a bad value, fails the read.
ReplyPart PlayerColumns(std::shared_ptr<p_info>& player, std::span<const std::string_view> columns);

// The result code of a reply: `key` of the first row of `table`, or none when the table, its
// row or the key is missing or not a whole number.
std::optional<int> ReplyCode(const nlohmann::json& reply, std::string_view key = "rt",
                             std::string_view table = "RT");

}  // namespace volix
