// Areas "Login" and "Common": the account check, creation, link and deletion. The server
// trusts the device prefix and uid each request names: it binds to loopback only and stands
// in for one machine's game server, not a public one.

#include "Accounts.h"
#include "Nickname.h"
#include "PageRegistry.h"
#include "ServerState.h"
#include "core/FieldConvert.h"

namespace volix::localserver {

namespace {

nlohmann::json Rt(int rt) {
    return nlohmann::json{{"RT", nlohmann::json::array({nlohmann::json{{"rt", rt}}})}};
}

// Runs `work` on the account table inside one transaction of the server's state.
template <class Work>
PageReply WithAccounts(const PageRequest& request, Work&& work) {
    PageReply reply;
    const bool ok = request.state.Transaction([&](sqlite3* db) { return work(db, reply); });
    if (!ok) return PageReply::Error(500, "the account store failed");
    return reply;
}

bool IsLoginType(const std::string& type) {
    return type == "guest" || type == "google" || type == "facebook" || type == "twitter";
}

PageReply CheckNewPlayer(const PageRequest& request) {
    const auto device = request.Field("login_id");
    if (!device) return PageReply::Error(400, "no login_id");
    return WithAccounts(request, [&](sqlite3* db, PageReply& reply) {
        const auto accounts = AccountsOfDevice(db, *device);
        int guest = 0;
        for (const Account& account : accounts)
            if (account.loginType == "guest") guest = 1;
        reply.body = Rt(static_cast<int>(accounts.size()));
        reply.body["RT"][0]["grt"] = guest;
        return true;
    });
}

// 1 created, -1 a banned word or a nickname outside the title scene's rule, 2 a nickname (or
// the id) already in use. The same creation again answers 1 with the account it made: its
// first reply may have been lost. Any other creation for an id with an account gets 2, which
// the client shows as a name in use; the device's next launch finds its account.
PageReply CreatePlayer(const PageRequest& request) {
    const auto nick = request.Field("nick");
    const auto id = request.Field("id");
    const auto device = request.Field("device_id");
    const auto loginType = request.Field("login_type");
    if (!nick || !id || !device || !loginType || !request.Field("store_type"))
        return PageReply::Error(400, "a creation field is missing");
    if (!IsLoginType(*loginType)) return PageReply::Error(400, "unknown login type");
    if (CheckNickname(*nick) != NicknameVerdict::Allowed || HasBannedWord(*nick)) {
        PageReply reply;
        reply.body = Rt(-1);
        return reply;
    }
    return WithAccounts(request, [&](sqlite3* db, PageReply& reply) {
        if (auto made = AccountById(db, *id)) {
            const bool repeat = made->deviceId == device->substr(0, 10) && made->loginType == *loginType &&
                                made->nickname == *nick;
            reply.body = Rt(repeat ? 1 : 2);
            return true;
        }
        if (NicknameTaken(db, *nick)) {
            reply.body = Rt(2);
            return true;
        }
        Account account;
        account.accountId = *id;
        account.deviceId = device->substr(0, 10);
        account.loginType = *loginType;
        account.nickname = *nick;
        if (!InsertAccount(db, account, request.now)) return false;
        reply.body = Rt(1);
        return true;
    });
}

// 1 when the sign-in already holds an account.
PageReply ChangeLoginTypeCheck(const PageRequest& request) {
    const auto loginId = request.Field("login_id");
    const auto loginType = request.Field("login_type");
    if (!loginId || !loginType) return PageReply::Error(400, "a link field is missing");
    return WithAccounts(request, [&](sqlite3* db, PageReply& reply) {
        reply.body = Rt(AccountByLogin(db, *loginId, *loginType) ? 1 : 0);
        return true;
    });
}

// Links the device's account to the sign-in; an account the sign-in held before is deleted.
// 1 linked, 0 no account on this device.
PageReply ChangeLoginType(const PageRequest& request) {
    const auto loginId = request.Field("login_id");
    const auto loginType = request.Field("login_type");
    const auto device = request.Field("device_id");
    if (!loginId || !loginType || !device) return PageReply::Error(400, "a link field is missing");
    if (!IsLoginType(*loginType) || *loginType == "guest") return PageReply::Error(400, "not a sign-in type");
    return WithAccounts(request, [&](sqlite3* db, PageReply& reply) {
        auto account = AccountForLogin(db, *device, *device);
        if (!account) {
            reply.body = Rt(0);
            return true;
        }
        if (auto previous = AccountByLogin(db, *loginId, *loginType);
            previous && previous->uid != account->uid)
            if (!DeleteAccount(db, previous->uid)) return false;
        account->accountId = *loginType == "google" ? *loginId : loginId->substr(0, 10);
        account->loginType = *loginType;
        account->player._account_id(account->accountId);
        account->player._login_type(account->loginType);
        if (!UpdateAccount(db, *account)) return false;
        reply.body = Rt(1);
        return true;
    });
}

// 1 deleted, 0 no such player.
PageReply Retire(const PageRequest& request) {
    const auto uid = request.Field("player_uid");
    int number = 0;
    if (!uid || !ParseInt32Text(*uid, number)) return PageReply::Error(400, "no player_uid");
    return WithAccounts(request, [&](sqlite3* db, PageReply& reply) {
        reply.body = Rt(DeleteAccount(db, number) ? 1 : 0);
        return true;
    });
}

// The item-count report: the counts the client says it holds become the record's.
PageReply CheckItem(const PageRequest& request) {
    int uid = 0;
    int counts[4] = {};
    const char* names[] = {"hint_item", "shuffle_item", "beak_item", "beak3_item"};
    const auto uidText = request.Field("player_uid");
    if (!uidText || !ParseInt32Text(*uidText, uid)) return PageReply::Error(400, "no player_uid");
    for (int i = 0; i < 4; ++i) {
        const auto text = request.Field(names[i]);
        if (!text || !ParseInt32Text(*text, counts[i]) || counts[i] < 0)
            return PageReply::Error(400, "a count is missing");
    }
    return WithAccounts(request, [&](sqlite3* db, PageReply& reply) {
        auto account = AccountByUid(db, uid);
        if (!account) {
            reply.body = Rt(0);
            return true;
        }
        account->player._hint_item_count(counts[0]);
        account->player._shuffle_item_count(counts[1]);
        account->player._beak_item_count(counts[2]);
        account->player._beak3_item_count(counts[3]);
        if (!UpdateAccount(db, *account)) return false;
        reply.body = Rt(1);
        return true;
    });
}

}  // namespace

void RegisterAccountPages(PageRegistry& pages) {
    pages.Add("Login/CheckNewPlayer", CheckNewPlayer);
    pages.Add("Login/CreatePlayer", CreatePlayer);
    pages.Add("Login/ChangeLoginTypeCheck", ChangeLoginTypeCheck);
    pages.Add("Login/ChangeLoginType", ChangeLoginType);
    pages.Add("Common/Retire", Retire);
    pages.AddForm("Login/CheckItem", CheckItem);
}

}  // namespace volix::localserver
