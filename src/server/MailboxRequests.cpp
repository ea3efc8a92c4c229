/*
 * Mailbox requests to the game server: loading the mail list, claiming one mail or the whole box,
 * and opening a mail's random prize. A public call starts a Co routine, which fills a ServerCall
 * with the page, the form fields, the retry and the parts that read the reply, then awaits Send.
 * The retry starts the matching Re routine, which builds the same request again through Restart.
 * Replies land in the data manager's shared state: PlayerInfo, PlayerMailBoxInfoList and
 * PlayerCharacterInfoList. Parts and done callbacks hold references to a routine's locals, so the
 * call must be awaited before that routine ends.
 */
#include "engine/Engine.h"
#include "server/GameDataManager.h"
#include "server/RequestFields.h"

namespace volix {

using engine::Routine;
using platform::FormFields;

namespace {

// Without a player the field is sent as uid 0 instead of dereferencing a null pointer.
FormFields PlayerUidField(const std::shared_ptr<p_info>& player) {
    return {{"player_uid", std::to_string(player ? player->_player_uid() : 0)}};
}

// The reply's "get_item_list" as it came: the screens read its rows themselves.
ReplyPart ItemList(nlohmann::json& out) {
    // The value is copied into the returned closure, so the later write doesn't need the reply any
    // more; out is held by reference and must outlive the closure.
    return {"get_item_list", [&out](const nlohmann::json& value) -> PartResult {
                return std::function<void()>([&out, value] { out = value; });
            }};
}

}  // namespace

// With append false the reply replaces the list; with true it is added at the end, so 3 held mails
// and 2 new rows give 5. Rows are not compared with those already held.
ReplyPart GameDataManager::MailListPart(bool append) {
    return TableRows<p_mailbox_info>("p_mailbox_info", [this, append](std::vector<p_mailbox_info> rows) {
        if (!PlayerMailBoxInfoList) PlayerMailBoxInfoList = NewRowList<p_mailbox_info>();
        if (!append) PlayerMailBoxInfoList->clear();
        for (auto& row : rows) PlayerMailBoxInfoList->push_back(std::move(row));
    });
}

void GameDataManager::GetMailboxInfo(std::function<void(int)> OnMailBoxInfoLoadFinish) {
    StartRoutine(CoGetMailBoxInfo(std::move(OnMailBoxInfoLoadFinish)));
}

Routine GameDataManager::CoGetMailBoxInfo(std::function<void(int)> OnMailBoxInfoLoadFinish) {
    ServerCall call;
    call.page = "MailBox/GetMailboxInfo";
    // The uid is read when the fields are built, not here, so a later build uses the player held
    // at that time.
    call.fields = [this] { return PlayerUidField(PlayerInfo); };
    call.replyKind = CallReply::Inflated;
    // The callback is copied: the retry may run after this routine's frame, with its parameters,
    // is gone.
    call.retry = [this, OnMailBoxInfoLoadFinish] { StartRoutine(ReGetMailboxInfo(OnMailBoxInfoLoadFinish)); };
    call.parts = {MailListPart(false)};
    call.done = [&] {
        if (OnMailBoxInfoLoadFinish) OnMailBoxInfoLoadFinish(0);
    };
    co_await Send(call);
}

Routine GameDataManager::ReGetMailboxInfo(std::function<void(int)> OnMailBoxInfoLoadFinish) {
    // Restart gets a function that makes the routine, so nothing of the request is set up until
    // that function is called.
    return Restart([this, OnMailBoxInfoLoadFinish] { return CoGetMailBoxInfo(OnMailBoxInfoLoadFinish); });
}

void GameDataManager::AddMailboxInfo(int mail_uid, std::function<void()> OnMailBoxInfoLoadFinish) {
    StartRoutine(CoAddMailBoxInfo(mail_uid, std::move(OnMailBoxInfoLoadFinish)));
}

Routine GameDataManager::CoAddMailBoxInfo(int mail_uid, std::function<void()> OnMailBoxInfoLoadFinish) {
    ServerCall call;
    call.page = "MailBox/AddMailboxInfo";
    // The player too: the server claims and lists from that player's record only.
    call.fields = [this, mail_uid] {
        return UidFields(PlayerInfo, {{"mail_uid", std::to_string(mail_uid)}});
    };
    call.retry = [this, mail_uid, OnMailBoxInfoLoadFinish] {
        StartRoutine(ReAddMailboxInfo(mail_uid, OnMailBoxInfoLoadFinish));
    };
    call.parts = {MailListPart(true)};
    call.done = [&] {
        if (OnMailBoxInfoLoadFinish) OnMailBoxInfoLoadFinish();
    };
    co_await Send(call);
}

Routine GameDataManager::ReAddMailboxInfo(int mail_uid, std::function<void()> OnMailBoxInfoLoadFinish) {
    return Restart([this, mail_uid, OnMailBoxInfoLoadFinish] {
        return CoAddMailBoxInfo(mail_uid, OnMailBoxInfoLoadFinish);
    });
}

void GameDataManager::GetMailboxItem(p_mailbox_info aMailBoxInfo, std::function<void(int)> OnGetMailBoxItem) {
    StartRoutine(CoGetMailBoxItem(std::move(aMailBoxInfo), std::move(OnGetMailBoxItem)));
}

// Takes the mail by value, because the coroutine may outlive the caller's argument and the retry
// needs the whole row again.
Routine GameDataManager::CoGetMailBoxItem(p_mailbox_info aMailBoxInfo,
                                          std::function<void(int)> OnGetMailBoxItem) {
    ServerCall call;
    call.page = "MailBox/GetMailboxItem";
    const int mailUid = aMailBoxInfo._mail_uid();
    call.fields = [this, mailUid] { return UidFields(PlayerInfo, {{"mail_uid", std::to_string(mailUid)}}); };
    // Failure is reported as -1; a success passes the server's result code through done.
    call.onFail = [&] {
        if (OnGetMailBoxItem) OnGetMailBoxItem(-1);
    };
    call.failEvent = EVENT_TYPE::LIGHT_LOADING_INACTIVE;
    call.retry = [this, aMailBoxInfo, OnGetMailBoxItem] {
        StartRoutine(ReGetMailboxItem(aMailBoxInfo, OnGetMailBoxItem));
    };
    // Reloads the list with no callback; CoGetMailBoxInfo tests for that before calling.
    call.refresh = [this] { GetMailboxInfo(nullptr); };
    int rt = 0;
    // The code decides which grant table is read: a character row for 10, the wallet for 1.
    call.parts = {{"",
                   [this, &rt](const nlohmann::json& reply) -> PartResult {
                       // The code and its table are read in one part, since the table depends on
                       // the code. Code 10 with a character row replaces that character and
                       // finishes with 10; code 1 updates the wallet columns and finishes with 1;
                       // another code grants nothing but is still passed on. A missing code or
                       // table is returned as an error before anything is changed.
                       const auto code = ReplyCode(reply);
                       if (!code) return RowError{"RT", 0, "rt", "no whole-number result code"};
                       std::function<void()> grant = [] {};
                       if (*code == 10) {
                           auto row = FirstRowOf<p_character_info>(reply, "p_character_info");
                           if (!row) return row.error();
                           grant = [this, row = std::move(row).value()] { ReplaceCharacterRow(row); };
                       } else if (*code == 1) {
                           auto wallet = PlayerColumns(PlayerInfo, kWalletColumns);
                           const auto table = reply.find("p_info");
                           if (table == reply.end() || !table->is_array())
                               return RowError{"p_info", -1, {}, "missing table"};
                           auto read = wallet.read(*table);
                           if (!read) return read.error();
                           grant = std::move(read).value();
                       }
                       // Reading is over here; the state changes only when this closure runs. The
                       // code and grant are copied in, while rt refers to the routine's local.
                       return std::function<void()>([&rt, code, grant] {
                           rt = *code;
                           grant();
                       });
                   }},
                  MailListPart(false)};
    call.done = [&] {
        if (OnGetMailBoxItem) OnGetMailBoxItem(rt);
    };
    co_await Send(call);
}

Routine GameDataManager::ReGetMailboxItem(p_mailbox_info aMailBoxInfo,
                                          std::function<void(int)> OnGetMailBoxItem) {
    return Restart(
        [this, aMailBoxInfo, OnGetMailBoxItem] { return CoGetMailBoxItem(aMailBoxInfo, OnGetMailBoxItem); });
}

void GameDataManager::ReplaceCharacterRow(const p_character_info& row) {
    if (!PlayerCharacterInfoList) PlayerCharacterInfoList = NewRowList<p_character_info>();
    auto& list = *PlayerCharacterInfoList;
    // Drops every held row of that character, then adds the new one at the end: ids 1, 2, 3 with a
    // new 2 become 1, 3, 2. row must not refer into the list, as the erase would destroy it before
    // the copy.
    std::erase_if(list,
                  [&](const p_character_info& held) { return held._character_id() == row._character_id(); });
    list.push_back(row);
}

void GameDataManager::GetMailboxItemAll(std::function<void(const nlohmann::json&)> OnGetMailBoxAllItem) {
    StartRoutine(CoGetMailboxItemAll(std::move(OnGetMailBoxAllItem)));
}

Routine GameDataManager::CoGetMailboxItemAll(std::function<void(const nlohmann::json&)> OnGetMailBoxAllItem) {
    ServerCall call;
    call.page = "MailBox/GetMailboxItemAll";
    call.fields = [this] { return PlayerUidField(PlayerInfo); };
    call.failEvent = EVENT_TYPE::LIGHT_LOADING_INACTIVE;
    call.retry = [this, OnGetMailBoxAllItem] { StartRoutine(ReGetMailboxItemAll(OnGetMailBoxAllItem)); };
    // The mail list waits for the character reload, so its rows are kept until then.
    std::vector<p_mailbox_info> mails;
    nlohmann::json items;
    call.parts = {
        PlayerColumns(PlayerInfo, kWalletColumns),
        TableRows<p_mailbox_info>("p_mailbox_info",
                                  [&mails](std::vector<p_mailbox_info> rows) { mails = std::move(rows); }),
        ItemList(items)};
    co_await Send(call);
    // Without a reply the routine ends here: the held mails stay and the callback is not run.
    if (!call.Replied()) co_return;
    co_await CoCharacterInfoRenewal(nullptr);
    if (!PlayerMailBoxInfoList) PlayerMailBoxInfoList = NewRowList<p_mailbox_info>();
    *PlayerMailBoxInfoList = std::move(mails);
    if (OnGetMailBoxAllItem) OnGetMailBoxAllItem(items);
}

Routine GameDataManager::ReGetMailboxItemAll(std::function<void(const nlohmann::json&)> OnGetMailBoxAllItem) {
    return Restart([this, OnGetMailBoxAllItem] { return CoGetMailboxItemAll(OnGetMailBoxAllItem); });
}

void GameDataManager::GetMailBoxRandomItem(p_mailbox_info itemInfo,
                                           RandomItemFinish OnGetMailBoxRandomItemFinish) {
    StartRoutine(CoGetMailBoxRandomItem(std::move(itemInfo), std::move(OnGetMailBoxRandomItemFinish)));
}

Routine GameDataManager::CoGetMailBoxRandomItem(p_mailbox_info itemInfo,
                                                RandomItemFinish OnGetMailBoxRandomItemFinish) {
    ServerCall call;
    call.page = "MailBox/GetMailBoxRandomItem";
    // The mail's amount goes out as item_cnt, so a mail of 5 is sent as one request with item_cnt
    // 5.
    call.fields = [this, itemInfo] {
        FormFields fields = PlayerUidField(PlayerInfo);
        fields.push_back({"item_id", std::to_string(itemInfo._item_id())});
        fields.push_back({"item_cnt", std::to_string(itemInfo._amount())});
        return fields;
    };
    call.failEvent = EVENT_TYPE::LIGHT_LOADING_INACTIVE;
    call.retry = [this, itemInfo, OnGetMailBoxRandomItemFinish] {
        StartRoutine(ReGetMailBoxRandomItem(itemInfo, OnGetMailBoxRandomItemFinish));
    };
    static constexpr std::string_view kPrizeColumns[] = {"gold", "gem", "star"};
    nlohmann::json items;
    call.parts = {PlayerColumns(PlayerInfo, kPrizeColumns), ItemList(items)};
    call.done = [&] {
        if (OnGetMailBoxRandomItemFinish) OnGetMailBoxRandomItemFinish(itemInfo, items);
    };
    co_await Send(call);
}

Routine GameDataManager::ReGetMailBoxRandomItem(p_mailbox_info itemInfo,
                                                RandomItemFinish OnGetMailBoxRandomItemFinish) {
    return Restart([this, itemInfo, OnGetMailBoxRandomItemFinish] {
        return CoGetMailBoxRandomItem(itemInfo, OnGetMailBoxRandomItemFinish);
    });
}

}  // namespace volix
