// Area "MailBox": the player's mails from the save. A claim grants into the save what its reply
// carries and marks the mail received, in one commit before the reply.

#include <random>

#include "Grants.h"
#include "PageRegistry.h"
#include "PlayerSaves.h"
#include "Reference.h"
#include "SavePages.h"
#include "core/JsonRows.h"
#include "core/RefCharacterRows.h"
#include "core/RefCollectionRows.h"

namespace volix::localserver {

namespace {

// Result codes of a claim.
constexpr int kRtWallet = 1;      // a currency or item into the player record
constexpr int kRtCharacter = 10;  // a character or its pieces
constexpr int kRtCannot = 2;      // no such open mail, or nothing it can grant here
// The item the random-box page opens.
constexpr int kRandomBoxId = 4310501;
// The box page tests a prize against these three ids to choose between the wallet and a new mail;
// claims do not use them and leave that choice to SaveGrant.
constexpr int kGemId = 4110102;
constexpr int kGoldId = 4110103;
constexpr int kStarId = 4110104;
// The most boxes one request may open.
constexpr int kMostBoxes = 100;

// Takes two values in this order: the current time as text, then a mail uid. Both comparisons are
// strict, so a mail that expires exactly now is already closed, and the mail with the given uid is
// left out.
const char* const kOpenMails =
    "SELECT * FROM p_mailbox_info WHERE is_receive = 0 AND ? < expiration_date AND mail_uid > ?"
    " ORDER BY mail_uid";

// With the default of 0 the list holds each open mail with a positive uid. No value means the
// statement failed, which callers must keep apart from a player who simply has no open mails.
std::optional<nlohmann::json> OpenMails(sqlite3* save, const DateTime& now, int above = 0) {
    auto rows = SaveRows<p_mailbox_info>(save, kOpenMails, {now.ToString(), static_cast<long long>(above)});
    if (!rows) return std::nullopt;
    return RowsToJson(std::span<const p_mailbox_info>(*rows));
}

// The row stays in the table; is_receive = 1 is what hides it from the queries for open mails.
// True means the statement ran, not that a row matched, so callers pass a uid they have just read
// from the save.
bool MarkReceived(sqlite3* save, int mailUid, const DateTime& now) {
    sqlite3_stmt* statement = nullptr;
    const bool ok =
        sqlite3_prepare_v2(save,
                           "UPDATE p_mailbox_info SET is_receive = 1, item_get_date = ? WHERE mail_uid = ?",
                           -1, &statement, nullptr) == SQLITE_OK &&
        BindSaveParams(statement, {now.ToString(), static_cast<long long>(mailUid)}) &&
        sqlite3_step(statement) == SQLITE_DONE;
    // Runs on failure too: when the prepare failed the pointer is still null, and finalizing null
    // does nothing.
    sqlite3_finalize(statement);
    return ok;
}

// A claim under the one grant rule: a mail whose goods do not fit waits, unchanged. kRtCannot
// changes nothing; none on a failed statement.
std::optional<int> Claim(SaveGrant& grant, sqlite3* save, const p_mailbox_info& mail, const DateTime& now) {
    // Wait leaves goods over a cap in their mail, where the box page uses Mail instead. The mail's
    // own title goes along with the grant.
    const auto granted = grant.Give(mail._item_id(), mail._amount(), OverCap::Wait, mail._item_title());
    if (!granted) return std::nullopt;
    const int rt = *granted == Granted::Wallet      ? kRtWallet
                   : *granted == Granted::Character ? kRtCharacter
                                                    : kRtCannot;
    // The mail is closed only after its goods were granted. A failure here gives no value, which
    // both callers turn into a failed write, so goods and mark are stored together or not at all.
    if (rt != kRtCannot && !MarkReceived(save, mail._mail_uid(), now)) return std::nullopt;
    return rt;
}

std::optional<GrantRefs> Refs(const ServerOptions& options) {
    const auto reference = ReferenceDocument(options);
    return reference ? GrantRefs::From(*reference) : std::nullopt;
}

// The query itself checks that the mail is neither received nor expired. A claim sent twice
// therefore finds nothing the second time and ends as kRtCannot, without a second grant.
std::optional<p_mailbox_info> OpenMail(sqlite3* save, int mailUid, const DateTime& now) {
    auto rows = SaveRows<p_mailbox_info>(
        save, "SELECT * FROM p_mailbox_info WHERE mail_uid = ? AND is_receive = 0 AND ? < expiration_date",
        {static_cast<long long>(mailUid), now.ToString()});
    if (!rows || rows->empty()) return std::nullopt;
    return rows->front();
}

// The mails of the player's save that are open (not received, not expired).
PageReply GetMailboxInfo(const PageRequest& request) {
    const auto uid = IdField(request, "player_uid");
    if (!uid) return PageReply::Error(400, "no player_uid");
    PageReply reply;
    reply.deflated = true;
    const auto result = PlayerSaves(request.options).Read(*uid, [&](sqlite3* save) {
        auto mails = OpenMails(save, request.now);
        if (!mails) return false;
        // The body is filled inside the callback because the rows come from the save opened for
        // it; the reply goes out only once the result is known to be ok.
        reply.body["p_mailbox_info"] = std::move(*mails);
        return true;
    });
    if (!result.ok()) return SaveRefusal(result);
    return reply;
}

// The open mails of the player's save above the uid the client holds.
PageReply AddMailboxInfo(const PageRequest& request) {
    const auto uid = IdField(request, "player_uid");
    const auto above = IdField(request, "mail_uid", true);
    if (!uid || !above) return PageReply::Error(400, "no player_uid or mail_uid");
    PageReply reply;
    const auto result = PlayerSaves(request.options).Read(*uid, [&](sqlite3* save) {
        // A client that holds uid 7 while mails 5, 7 and 9 are open gets only 9. Mails at or below
        // its uid are not sent again, nor is it told here that one of them has expired.
        auto mails = OpenMails(save, request.now, *above);
        if (!mails) return false;
        reply.body["p_mailbox_info"] = std::move(*mails);
        return true;
    });
    if (!result.ok()) return SaveRefusal(result);
    return reply;
}

// Claims one mail of the player's save: 1 wallet goods, 10 a character or pieces, 2 cannot.
PageReply GetMailboxItem(const PageRequest& request) {
    const auto uid = IdField(request, "player_uid");
    const auto mailUid = IdField(request, "mail_uid");
    if (!uid || !mailUid) return PageReply::Error(400, "no player_uid or mail_uid");
    const auto refs = Refs(request.options);
    if (!refs) return PageReply::Error(500, "the reference data cannot be read");
    PageReply reply;
    const auto result = PlayerSaves(request.options).Write(*uid, [&](sqlite3* save) {
        auto player = SavePlayer(save, *uid);
        if (!player) return false;
        SaveGrant grant(save, *player, *refs, request.now);
        // Stands when no open mail has this uid. That is still a normal reply with the player and
        // the current mail list, not an HTTP error.
        int rt = kRtCannot;
        if (const auto mail = OpenMail(save, *mailUid, request.now)) {
            const auto claimed = Claim(grant, save, *mail, request.now);
            if (!claimed) return false;
            rt = *claimed;
        }
        // The grant works on the player record in memory, so wallet goods reach the save only
        // through this write, limited to the columns the grant reports as changed. It has to
        // follow the claim.
        if (rt == kRtWallet && !WriteSavePlayer(save, *player, grant.Columns())) return false;
        // Read after the claim and within the same write, so the claimed mail is already gone:
        // with 3, 5 and 8 open, claiming 5 leaves 3 and 8 in the reply.
        auto mails = OpenMails(save, request.now);
        if (!mails) return false;
        reply.body["RT"] = ResultTable(rt);
        reply.body["p_info"] = nlohmann::json::array({RowToJson(*player)});
        reply.body["p_character_info"] = nlohmann::json::array();
        // Changed characters are read back from the save, so the reply shows the rows as stored.
        // The array stays empty for wallet goods and for a refused claim.
        for (int characterUid : grant.ChangedCharacters()) {
            auto row =
                SaveRow<p_character_info>(save, "SELECT * FROM p_character_info WHERE character_uid = ?",
                                          {static_cast<long long>(characterUid)});
            if (!row) return false;
            reply.body["p_character_info"].push_back(RowToJson(*row));
        }
        reply.body["p_mailbox_info"] = std::move(*mails);
        return true;
    });
    if (!result.ok()) return SaveRefusal(result);
    return reply;
}

// Claims every open mail that can be claimed; the others stay.
PageReply GetMailboxItemAll(const PageRequest& request) {
    const auto uid = IdField(request, "player_uid");
    if (!uid) return PageReply::Error(400, "no player_uid");
    const auto refs = Refs(request.options);
    if (!refs) return PageReply::Error(500, "the reference data cannot be read");
    PageReply reply;
    const auto result = PlayerSaves(request.options).Write(*uid, [&](sqlite3* save) {
        auto player = SavePlayer(save, *uid);
        auto open = SaveRows<p_mailbox_info>(save, kOpenMails, {request.now.ToString(), 0LL});
        if (!player || !open) return false;
        // One grant serves the whole loop, so each mail is measured against what earlier ones
        // added. With room for 50 gold, mails of 40, 20 and 10 in uid order give 40, leave the 20
        // waiting and still take the 10.
        SaveGrant grant(save, *player, *refs, request.now);
        nlohmann::json items = nlohmann::json::array();
        for (const auto& mail : *open) {
            const auto claimed = Claim(grant, save, mail, request.now);
            if (!claimed) return false;
            if (*claimed != kRtCannot)
                items.push_back({{"item_id", mail._item_id()}, {"item_cnt", mail._amount()}});
        }
        if (!WriteSavePlayer(save, *player, grant.Columns())) return false;
        auto mails = OpenMails(save, request.now);
        if (!mails) return false;
        // The code is 1 even when nothing could be claimed; get_item_list tells what was granted
        // and is then empty.
        reply.body["RT"] = ResultTable(kRtWallet);
        reply.body["p_info"] = nlohmann::json::array({RowToJson(*player)});
        reply.body["p_mailbox_info"] = std::move(*mails);
        reply.body["get_item_list"] = std::move(items);
        return true;
    });
    if (!result.ok()) return SaveRefusal(result);
    return reply;
}

// Opens random boxes the save holds in one open mail of that count: gold, gem and star go into
// the player record, other prizes arrive as mails.
PageReply GetMailBoxRandomItem(const PageRequest& request) {
    const auto uid = IdField(request, "player_uid");
    const auto item = IdField(request, "item_id");
    const auto count = IdField(request, "item_cnt");
    if (!uid || !item || !count) return PageReply::Error(400, "a box field is missing");
    if (*item != kRandomBoxId) return PageReply::Error(400, "the item is not a random box");
    if (*count > kMostBoxes) return PageReply::Error(400, "too many boxes at once");
    const auto refs = Refs(request.options);
    if (!refs) return PageReply::Error(500, "the reference data cannot be read");
    PageReply reply;
    // These two flags carry the reason for a refusal out of the callback, which can only return
    // false. They are tested before the result, since the write counts as failed in both cases.
    bool held = true;
    bool noPrizes = false;
    const auto result = PlayerSaves(request.options).Write(*uid, [&](sqlite3* save) {
        auto player = SavePlayer(save, *uid);
        if (!player) return false;
        // The amount must match exactly: a request for 10 boxes is not met by two mails of 5 or by
        // one of 20. Among equal mails the lowest uid is used first.
        auto box = SaveRows<p_mailbox_info>(
            save,
            "SELECT * FROM p_mailbox_info WHERE is_receive = 0 AND ? < expiration_date"
            " AND item_id = ? AND amount = ? ORDER BY mail_uid LIMIT 1",
            {request.now.ToString(), static_cast<long long>(*item), static_cast<long long>(*count)});
        if (!box) return false;
        // The assignment yields false, so this sets the flag and leaves the write in one step,
        // before anything was changed.
        if (box->empty()) return held = false;
        const auto reference = ReferenceDocument(request.options);
        const auto prizes =
            reference ? ReferenceRows<r_ranking_randombox>(*reference, "r_ranking_randombox") : nullptr;
        int total = 0;
        // Negative weights count as zero, here and in the draw below. Both loops must treat them
        // alike, or a pick could run past the last prize.
        if (prizes)
            for (const auto& prize : *prizes) total += std::max(0, prize._reward_probability());
        if (!prizes || total <= 0) return !(noPrizes = true);
        std::mt19937 generator{std::random_device{}()};
        SaveGrant grant(save, *player, *refs, request.now);
        const std::string title = refs->ItemName(kRandomBoxId);
        nlohmann::json items = nlohmann::json::array();
        for (int i = 0; i < *count; ++i) {
            // Both bounds are inclusive. With weights 50, 30 and 20 the total is 100; a pick of 65
            // drops to 15 after the first prize and to -15 after the second, which wins. A prize
            // of weight zero cannot win.
            int pick = std::uniform_int_distribution<int>(0, total - 1)(generator);
            const r_ranking_randombox* won = &prizes->front();
            for (const auto& prize : *prizes) {
                pick -= std::max(0, prize._reward_probability());
                if (pick < 0) {
                    won = &prize;
                    break;
                }
            }
            const int id = won->_reward_id();
            // Gold, gems and stars go into the wallet under their caps; the rest, and what does
            // not fit, arrive as mails.
            const bool wallet = id == kGoldId || id == kGemId || id == kStarId;
            const auto granted = wallet ? grant.Give(id, won->_reward_count(), OverCap::Mail, title)
                                        : grant.Mail(id, won->_reward_count(), title);
            if (!granted) return false;
            // One entry per box, so a prize drawn twice is listed twice rather than summed.
            items.push_back({{"item_id", id}, {"item_cnt", won->_reward_count()}});
        }
        if (!WriteSavePlayer(save, *player, grant.Columns())) return false;
        // The whole mail is used up, as its amount equals the number of boxes opened. Because this
        // belongs to the same write as the prizes, repeating the request cannot open the same mail
        // again.
        if (!MarkReceived(save, box->front()._mail_uid(), request.now)) return false;
        reply.body["RT"] = ResultTable(kRtWallet);
        reply.body["p_info"] = nlohmann::json::array({RowToJson(*player)});
        reply.body["get_item_list"] = std::move(items);
        return true;
    });
    if (!held) return PageReply::Error(409, "the save holds no such box");
    if (noPrizes) return PageReply::Error(500, "the reference data has no box prizes");
    if (!result.ok()) return SaveRefusal(result);
    return reply;
}

}  // namespace

// The names are the "Area/Operation" keys that ServerSwitches also uses to make a page fail, lose
// its reply or wait. The handlers are local to this source, so the registry is the way to reach
// them.
void RegisterMailPages(PageRegistry& pages) {
    pages.Add("MailBox/GetMailboxInfo", GetMailboxInfo);
    pages.Add("MailBox/AddMailboxInfo", AddMailboxInfo);
    pages.Add("MailBox/GetMailboxItem", GetMailboxItem);
    pages.Add("MailBox/GetMailboxItemAll", GetMailboxItemAll);
    pages.Add("MailBox/GetMailBoxRandomItem", GetMailBoxRandomItem);
}

}  // namespace volix::localserver
