#pragma once

#include <array>
#include <chrono>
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

// How a run of a request ended.
enum class CallStatus { Pending, GateClosed, TransferFailed, Replied };

// One run of one operation: what it sends and, once it ended, what came back. Built by the
// operation, sent by GameDataManager::Send.
struct ServerCall {
    // "Area/Operation"; the address is the server path, "page/", this and ".aspx".
    std::string page;
    // The operation's fields after "st", made when the gate has passed (plain text values).
    std::function<platform::FormFields()> fields;
    bool gated = true;
    // Posted before the retry popup when the transfer fails.
    std::optional<EVENT_TYPE> failEvent;
    // What the retry popup's yes button starts; without it a failure shows no popup.
    std::function<void()> retry;

    CallStatus status = CallStatus::Pending;
    std::chrono::system_clock::time_point sendTime{};
    std::string url;
    // The deciphered reply, an object.
    nlohmann::json reply;

    bool Replied() const { return status == CallStatus::Replied; }
};

// The rows of a server-information body (Base64 of a JSON object with "b_server_info"); an
// error for a body that does not decode, parse or hold whole rows.
RowResult<std::vector<b_server_info>> ParseServerInfoReply(std::string_view body);

// The result code of a reply: "rt" (or another key) of the first "RT" row, or none when the
// table, its row or the key is missing or not a whole number.
std::optional<int> ReplyCode(const nlohmann::json& reply, std::string_view key = "rt");

}  // namespace volix
