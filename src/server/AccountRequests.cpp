/*
 * Sends the account requests: new-player check, player creation, sign-in type check and change,
 * account deletion, and a report of item counts. Each coroutine fills a ServerCall with a page, a
 * field builder, reply parts and a done callback, then awaits Send. Result codes are locals in the
 * coroutine frame, which the parts write and done reads through references. The retry callbacks
 * hold copies of the arguments instead, and start a Re routine that hands Restart a function
 * building the whole call again. The item report has no retry and treats the stored preferences as
 * a queue of unsent counts.
 */
#include "engine/Engine.h"
#include "engine/Log.h"
#include "server/GameDataManager.h"
#include "server/LoginTypes.h"

namespace volix {

using engine::Routine;
using platform::FormFields;

namespace {

// The login type the account requests send: the stored one's name, empty before any sign-in.
std::string StoredLoginTypeName(engine::Engine& engine) {
    return LoginTypeName(engine.GetPreferences().GetInt("LOGINTYPE", -1)).value_or("");
}

}  // namespace

// Both codes go to the callback uninterpreted. An empty callback is allowed.
Routine GameDataManager::CheckNewPlayer(std::function<void(int, int)> CheckNewPlayerFinish) {
    ServerCall call;
    call.page = "Login/CheckNewPlayer";
    // The check goes by device, whatever sign-in the player chose.
    call.fields = [this] {
        // The device id is taken when the fields are built, not when the call is set up, and
        // deviceID is updated as a side effect.
        deviceID = DevicePrefixNow();
        return FormFields{{"login_id", deviceID}};
    };
    call.retry = [this, CheckNewPlayerFinish] { StartRoutine(ReCheckNewPlayer(CheckNewPlayerFinish)); };
    int rt = 0, grt = 0;
    call.parts = {ResultCode("rt", rt), ResultCode("grt", grt)};
    call.done = [&] {
        if (CheckNewPlayerFinish) CheckNewPlayerFinish(rt, grt);
    };
    co_await Send(call);
}

// Restart gets a function rather than a routine, because a finished coroutine cannot be run again;
// each attempt needs a new one with its own ServerCall and result codes.
Routine GameDataManager::ReCheckNewPlayer(std::function<void(int, int)> CheckNewPlayerFinish) {
    return Restart([this, CheckNewPlayerFinish] { return CheckNewPlayer(CheckNewPlayerFinish); });
}

// Building the fields also sets id, deviceID, storeType and loginType on the manager, so the
// members match what was sent.
Routine GameDataManager::CoCreatePlayer(std::string aNick, std::function<void(int)> OnCreatePlayerFinish) {
    ServerCall call;
    call.page = "Login/CreatePlayer";
    call.fields = [this, aNick] {
        // The device prefix is the default id. It stays for any stored type other than 1, 2 or 3,
        // including -1 when nothing is stored.
        id = deviceID = DevicePrefixNow();
        storeType = "play";
        const std::string uid = signInUid.value_or("");
        const int stored = GetEngine().GetPreferences().GetInt("LOGINTYPE", -1);
        // An account made before any sign-in is a guest's.
        loginType = LoginTypeName(stored).value_or("guest");
        if (stored == 1)  // a Google id goes whole
            id = uid;
        else if (stored == 2 || stored == 3)
            id = uid.substr(0, 10);
        // For types 2 and 3 only the first ten characters of the uid are used: "123456789012" goes
        // as "1234567890". A shorter uid goes whole, as substr stops at the end of the string.
        return FormFields{{"nick", aNick},
                          {"id", id},
                          {"device_id", deviceID},
                          {"login_type", loginType},
                          {"store_type", storeType}};
    };
    call.retry = [this, aNick, OnCreatePlayerFinish] {
        StartRoutine(ReCreatePlayer(aNick, OnCreatePlayerFinish));
    };
    int rt = 0;
    call.parts = {ResultCode("rt", rt)};
    call.done = [&] {
        if (OnCreatePlayerFinish) OnCreatePlayerFinish(rt);
    };
    co_await Send(call);
}

Routine GameDataManager::ReCreatePlayer(std::string aNick, std::function<void(int)> OnCreatePlayerFinish) {
    return Restart(
        [this, aNick, OnCreatePlayerFinish] { return CoCreatePlayer(aNick, OnCreatePlayerFinish); });
}

// Asks about the sign-in account, so login_id is the sign-in uid here and not the device id that
// CheckNewPlayer sends. deviceID is refreshed but is not among the fields.
Routine GameDataManager::ChangeLoginTypeCheck(std::function<void(int)> ChangeLoginTypeCheckFinish) {
    ServerCall call;
    call.page = "Login/ChangeLoginTypeCheck";
    call.fields = [this] {
        deviceID = DevicePrefixNow();
        loginID = signInUid.value_or("");
        return FormFields{{"login_id", loginID}, {"login_type", StoredLoginTypeName(GetEngine())}};
    };
    call.retry = [this, ChangeLoginTypeCheckFinish] {
        StartRoutine(ReChangeLoginTypeCheck(ChangeLoginTypeCheckFinish));
    };
    int rt = 0;
    call.parts = {ResultCode("rt", rt)};
    call.done = [&] {
        if (ChangeLoginTypeCheckFinish) ChangeLoginTypeCheckFinish(rt);
    };
    co_await Send(call);
}

Routine GameDataManager::ReChangeLoginTypeCheck(std::function<void(int)> ChangeLoginTypeCheckFinish) {
    return Restart(
        [this, ChangeLoginTypeCheckFinish] { return ChangeLoginTypeCheck(ChangeLoginTypeCheckFinish); });
}

// Sends the same uid and type as ChangeLoginTypeCheck, with the device id added. The type is read
// from the preferences when the fields are built, so the new type must be stored before then.
Routine GameDataManager::ChangeLoginType(std::function<void(int)> ChangeLoginTypeFinish) {
    ServerCall call;
    call.page = "Login/ChangeLoginType";
    call.fields = [this] {
        deviceID = DevicePrefixNow();
        loginID = signInUid.value_or("");
        return FormFields{
            {"login_id", loginID}, {"login_type", StoredLoginTypeName(GetEngine())}, {"device_id", deviceID}};
    };
    call.retry = [this, ChangeLoginTypeFinish] { StartRoutine(ReChangeLoginType(ChangeLoginTypeFinish)); };
    int rt = 0;
    call.parts = {ResultCode("rt", rt)};
    call.done = [&] {
        if (ChangeLoginTypeFinish) ChangeLoginTypeFinish(rt);
    };
    co_await Send(call);
}

Routine GameDataManager::ReChangeLoginType(std::function<void(int)> ChangeLoginTypeFinish) {
    return Restart([this, ChangeLoginTypeFinish] { return ChangeLoginType(ChangeLoginTypeFinish); });
}

void GameDataManager::Retire(std::function<void(int)> OnConfirmFinish) {
    StartRoutine(CoRetire(std::move(OnConfirmFinish)));
}

// The callback is reached only when the reply code is 1, and it then receives 0, not the server's
// code.
Routine GameDataManager::CoRetire(std::function<void(int)> OnConfirmFinish) {
    ServerCall call;
    call.page = "Common/Retire";
    call.fields = [this] {
        deviceID = DevicePrefixNow();
        // With no player loaded the uid goes as "0".
        return FormFields{{"player_uid", std::to_string(PlayerInfo ? PlayerInfo->_player_uid() : 0)}};
    };
    call.retry = [this, OnConfirmFinish] { StartRoutine(ReRetire(OnConfirmFinish)); };
    // The deletion popup reports success on any callback, so a refusal must not reach it.
    call.parts = {{"", [](const nlohmann::json& reply) -> PartResult {
                       // An error returned from a part ends the call before done, which is how a
                       // refusal is kept from the popup.
                       if (ReplyCode(reply) != 1)
                           return RowError{"RT", 0, "rt", "the server did not delete the account"};
                       // There is nothing from the reply to store, so the apply step is empty.
                       return std::function<void()>([] {});
                   }}};
    call.done = [&] {
        if (OnConfirmFinish) OnConfirmFinish(0);
    };
    co_await Send(call);
}

Routine GameDataManager::ReRetire(std::function<void(int)> OnConfirmFinish) {
    return Restart([this, OnConfirmFinish] { return CoRetire(OnConfirmFinish); });
}

// Merges locally kept item counts into the player record, reports them, then marks them as sent.
// With a stored hint count of 5 and a record of 8, the record becomes 5, 5 is sent and the
// preference becomes -1. On the next run -1 is skipped and the record's own count is reported.
Routine GameDataManager::CoItemRefresh() {
    if (!PlayerInfo) co_return;
    engine::Preferences& prefs = GetEngine().GetPreferences();
    // Held, so a record replaced during the transfer does not leave the report dangling.
    const std::shared_ptr<p_info> player = PlayerInfo;
    p_info& info = *player;
    // The getter and setter share one name in p_info; the member pointer types here select which
    // overload each entry takes.
    struct Item {
        const char* key;
        int (p_info::*get)() const;
        void (p_info::*set)(int);
    };
    const Item items[] = {{"hint", &p_info::_hint_item_count, &p_info::_hint_item_count},
                          {"shuffle", &p_info::_shuffle_item_count, &p_info::_shuffle_item_count},
                          {"beak", &p_info::_beak_item_count, &p_info::_beak_item_count},
                          {"beak3", &p_info::_beak3_item_count, &p_info::_beak3_item_count}};
    // Only a missing key is seeded from the record. A key holding -1 counts as present, so a count
    // already reported is not queued again by this step.
    for (const Item& item : items)
        if (!prefs.HasKey(item.key)) prefs.SetInt(item.key, (info.*item.get)());
    for (const Item& item : items) {
        // -1 means no local count is waiting, and the record then keeps its own value.
        const int left = prefs.GetInt(item.key, -1);
        if (left != -1) (info.*item.set)(left);
    }
    // This report departs from the frame: no gate, "st" under the string cipher, the counts in
    // plain, the reply not read, and a failure is silent (the counts go again with the next run).
    ServerCall call;
    call.page = "Login/CheckItem";
    call.gated = false;
    call.form = CallForm::PlainFields;
    call.replyKind = CallReply::NotRead;
    // The builder shares ownership of the record and reads the counts after the merge above, so
    // the merged values are what goes out.
    call.fields = [player] {
        const p_info& info = *player;
        return FormFields{{"player_uid", std::to_string(info._player_uid())},
                          {"hint_item", std::to_string(info._hint_item_count())},
                          {"shuffle_item", std::to_string(info._shuffle_item_count())},
                          {"beak_item", std::to_string(info._beak_item_count())},
                          {"beak3_item", std::to_string(info._beak3_item_count())}};
    };
    // The marks are written only here, after the transfer, because clearing them earlier would
    // lose the counts if it failed.
    call.done = [&] {
        for (const Item& item : items) prefs.SetInt(item.key, -1);
    };
    co_await Send(call);
}

}  // namespace volix
