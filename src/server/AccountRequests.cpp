#include "core/Define.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "server/GameDataManager.h"

namespace volix {

using engine::Routine;
using platform::FormFields;

std::string GameDataManager::getLoginType() const {
    switch (GetEngine().GetPreferences().GetInt("LOGINTYPE", -1)) {
        case 1:
            return "google";
        case 2:
            return "facebook";
        case 3:
            return "twitter";
        default:
            return "guest";
    }
}

Routine GameDataManager::CheckNewPlayer(std::function<void(int, int)> CheckNewPlayerFinish) {
    ServerCall call;
    call.page = "Login/CheckNewPlayer";
    // The check goes by device, whatever sign-in the player chose.
    call.fields = [this] {
        deviceID = DevicePrefixNow();
        return FormFields{{"login_id", deviceID}};
    };
    call.retry = [this, CheckNewPlayerFinish] { StartRoutine(ReCheckNewPlayer(CheckNewPlayerFinish)); };
    co_await Send(call);
    if (!call.Replied()) co_return;
    const auto rt = ReplyCode(call.reply);
    const auto grt = ReplyCode(call.reply, "grt");
    if (!rt || !grt) {
        Failed(call, "reply has no RT row with rt and grt");
        co_return;
    }
    if (CheckNewPlayerFinish) CheckNewPlayerFinish(*rt, *grt);
}

Routine GameDataManager::ReCheckNewPlayer(std::function<void(int, int)> CheckNewPlayerFinish) {
    return Restart([this, CheckNewPlayerFinish] { return CheckNewPlayer(CheckNewPlayerFinish); });
}

Routine GameDataManager::CoCreatePlayer(std::string aNick, std::function<void(int)> OnCreatePlayerFinish) {
    ServerCall call;
    call.page = "Login/CreatePlayer";
    call.fields = [this, aNick] {
        id = deviceID = DevicePrefixNow();
        loginType = "guest";
        storeType = "play";
        const std::string uid = signInUid.value_or("");
        switch (GetEngine().GetPreferences().GetInt("LOGINTYPE", -1)) {
            case 1:  // a Google id goes whole
                id = uid;
                loginType = "google";
                break;
            case 2:
                id = uid.substr(0, 10);
                loginType = "facebook";
                break;
            case 3:
                id = uid.substr(0, 10);
                loginType = "twitter";
                break;
            default:
                break;
        }
        return FormFields{{"nick", aNick},
                          {"id", id},
                          {"device_id", deviceID},
                          {"login_type", loginType},
                          {"store_type", storeType}};
    };
    call.retry = [this, aNick, OnCreatePlayerFinish] {
        StartRoutine(ReCreatePlayer(aNick, OnCreatePlayerFinish));
    };
    co_await Send(call);
    if (!call.Replied()) co_return;
    const auto rt = ReplyCode(call.reply);
    if (!rt) {
        Failed(call, "reply has no RT row with rt");
        co_return;
    }
    if (OnCreatePlayerFinish) OnCreatePlayerFinish(*rt);
}

Routine GameDataManager::ReCreatePlayer(std::string aNick, std::function<void(int)> OnCreatePlayerFinish) {
    return Restart(
        [this, aNick, OnCreatePlayerFinish] { return CoCreatePlayer(aNick, OnCreatePlayerFinish); });
}

Routine GameDataManager::ChangeLoginTypeCheck(std::function<void(int)> ChangeLoginTypeCheckFinish) {
    ServerCall call;
    call.page = "Login/ChangeLoginTypeCheck";
    call.fields = [this] {
        deviceID = DevicePrefixNow();
        loginID = signInUid.value_or("");
        return FormFields{{"login_id", loginID}, {"login_type", getLoginType()}};
    };
    call.retry = [this, ChangeLoginTypeCheckFinish] {
        StartRoutine(ReChangeLoginTypeCheck(ChangeLoginTypeCheckFinish));
    };
    co_await Send(call);
    if (!call.Replied()) co_return;
    const auto rt = ReplyCode(call.reply);
    if (!rt) {
        Failed(call, "reply has no RT row with rt");
        co_return;
    }
    if (ChangeLoginTypeCheckFinish) ChangeLoginTypeCheckFinish(*rt);
}

Routine GameDataManager::ReChangeLoginTypeCheck(std::function<void(int)> ChangeLoginTypeCheckFinish) {
    return Restart(
        [this, ChangeLoginTypeCheckFinish] { return ChangeLoginTypeCheck(ChangeLoginTypeCheckFinish); });
}

Routine GameDataManager::ChangeLoginType(std::function<void(int)> ChangeLoginTypeFinish) {
    ServerCall call;
    call.page = "Login/ChangeLoginType";
    call.fields = [this] {
        deviceID = DevicePrefixNow();
        loginID = signInUid.value_or("");
        return FormFields{{"login_id", loginID}, {"login_type", getLoginType()}, {"device_id", deviceID}};
    };
    call.retry = [this, ChangeLoginTypeFinish] { StartRoutine(ReChangeLoginType(ChangeLoginTypeFinish)); };
    co_await Send(call);
    if (!call.Replied()) co_return;
    const auto rt = ReplyCode(call.reply);
    if (!rt) {
        Failed(call, "reply has no RT row with rt");
        co_return;
    }
    if (ChangeLoginTypeFinish) ChangeLoginTypeFinish(*rt);
}

Routine GameDataManager::ReChangeLoginType(std::function<void(int)> ChangeLoginTypeFinish) {
    return Restart([this, ChangeLoginTypeFinish] { return ChangeLoginType(ChangeLoginTypeFinish); });
}

void GameDataManager::Retire(std::function<void(int)> OnConfirmFinish) {
    StartRoutine(CoRetire(std::move(OnConfirmFinish)));
}

Routine GameDataManager::CoRetire(std::function<void(int)> OnConfirmFinish) {
    ServerCall call;
    call.page = "Common/Retire";
    call.fields = [this] {
        deviceID = DevicePrefixNow();
        return FormFields{{"player_uid", std::to_string(PlayerInfo ? PlayerInfo->_player_uid() : 0)}};
    };
    call.retry = [this, OnConfirmFinish] { StartRoutine(ReRetire(OnConfirmFinish)); };
    co_await Send(call);
    if (!call.Replied()) co_return;
    // The deletion popup reports success on any callback, so a refusal must not reach it.
    if (ReplyCode(call.reply) != 1) {
        Failed(call, "the server did not delete the account");
        co_return;
    }
    if (OnConfirmFinish) OnConfirmFinish(0);
}

Routine GameDataManager::ReRetire(std::function<void(int)> OnConfirmFinish) {
    return Restart([this, OnConfirmFinish] { return CoRetire(OnConfirmFinish); });
}

Routine GameDataManager::CoItemRefresh() {
    if (!PlayerInfo) co_return;
    engine::Preferences& prefs = GetEngine().GetPreferences();
    p_info& info = *PlayerInfo;
    struct Item {
        const char* key;
        int (p_info::*get)() const;
        void (p_info::*set)(int);
    };
    const Item items[] = {{"hint", &p_info::_hint_item_count, &p_info::_hint_item_count},
                          {"shuffle", &p_info::_shuffle_item_count, &p_info::_shuffle_item_count},
                          {"beak", &p_info::_beak_item_count, &p_info::_beak_item_count},
                          {"beak3", &p_info::_beak3_item_count, &p_info::_beak3_item_count}};
    for (const Item& item : items)
        if (!prefs.HasKey(item.key)) prefs.SetInt(item.key, (info.*item.get)());
    for (const Item& item : items) {
        const int left = prefs.GetInt(item.key, -1);
        if (left != -1) (info.*item.set)(left);
    }
    // This report goes out of the frame: "st" under the string cipher, the counts in plain.
    const std::string st =
        cipher::EncryptString_AES(FormatSendTime(GetEngine().GetClock().UtcNow()), Define::Ins()).text;
    const FormFields form{{"st", st},
                          {"player_uid", std::to_string(info._player_uid())},
                          {"hint_item", std::to_string(info._hint_item_count())},
                          {"shuffle_item", std::to_string(info._shuffle_item_count())},
                          {"beak_item", std::to_string(info._beak_item_count())},
                          {"beak3_item", std::to_string(info._beak3_item_count())}};
    auto request =
        platform::WebRequest::PostForm(Define::Ins().serverPath + "page/Login/CheckItem.aspx", form);
    co_await request;
    if (!request.Ok()) co_return;  // reported again by the next run
    for (const Item& item : items) prefs.SetInt(item.key, -1);
}

}  // namespace volix
