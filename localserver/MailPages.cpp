// Area "MailBox": the player's mails from the save. A claim grants into the save what its reply
// carries and marks the mail received, in one commit before the reply.

#include <random>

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
// The most boxes one request may open.
constexpr int kMostBoxes = 100;

const char* const kOpenMails =
    "SELECT * FROM p_mailbox_info WHERE is_receive = 0 AND ? < expiration_date AND mail_uid > ?"
    " ORDER BY mail_uid";

std::optional<nlohmann::json> OpenMails(sqlite3* save, const DateTime& now, int above = 0) {
    auto rows = SaveRows<p_mailbox_info>(save, kOpenMails, {now.ToString(), static_cast<long long>(above)});
    if (!rows) return std::nullopt;
    return RowsToJson(std::span<const p_mailbox_info>(*rows));
}

bool MarkReceived(sqlite3* save, int mailUid, const DateTime& now) {
    sqlite3_stmt* statement = nullptr;
    const bool ok =
        sqlite3_prepare_v2(save,
                           "UPDATE p_mailbox_info SET is_receive = 1, item_get_date = ? WHERE mail_uid = ?",
                           -1, &statement, nullptr) == SQLITE_OK &&
        BindSaveParams(statement, {now.ToString(), static_cast<long long>(mailUid)}) &&
        sqlite3_step(statement) == SQLITE_DONE;
    sqlite3_finalize(statement);
    return ok;
}

// A new character row from its reference row.
p_character_info CharacterFromReference(const r_character_norm& norm, int playerUid, int level, int pieces) {
    p_character_info row;
    nlohmann::json fields = RowToJson(norm);
    FillRowFromJson(fields, row, JsonRead::PresentKeys);
    row._character_uid(0);
    row._player_uid(playerUid);
    row._character_level(level);
    row._piece_count(pieces);
    row._new_get(1);
    return row;
}

// Grants and their reference data, read once per request when first needed.
class Granter {
public:
    Granter(sqlite3* save, const ServerOptions& options, const DateTime& now)
        : save_(save), options_(options), now_(now) {}

    // Claims an open mail into the save and `player`; kRtCannot changes nothing.
    std::optional<int> Claim(p_info& player, const p_mailbox_info& mail) {
        int rt = kRtCannot;
        const int id = mail._item_id();
        switch (ClassifyRewardId(id)) {
            case RewardIdKind::Currency:
                if (mail._amount() > 0 && AddToPlayerInfo(player, id, mail._amount())) rt = kRtWallet;
                break;
            case RewardIdKind::Character:
            case RewardIdKind::Piece: {
                auto granted = GrantCharacter(player._player_uid(), id, mail._amount());
                if (!granted) return std::nullopt;
                if (*granted) rt = kRtCharacter;
                break;
            }
        }
        if (rt == kRtCannot) return rt;
        if (!MarkReceived(save_, mail._mail_uid(), now_)) return std::nullopt;
        return rt;
    }

    // The character row the last grant changed, as the save holds it.
    const std::optional<p_character_info>& Changed() const { return changed_; }

    const nlohmann::json* Document() {
        if (!document_) document_ = ReferenceDocument(options_).value_or(nlohmann::json());
        return document_->is_object() ? &*document_ : nullptr;
    }

private:
    // True when granted, false when it cannot be (already made, unknown id); none on an error.
    std::optional<bool> GrantCharacter(int playerUid, int id, int amount) {
        const bool piece = ClassifyRewardId(id) == RewardIdKind::Piece;
        if (piece && amount <= 0) return false;
        const char* find =
            piece ? "SELECT * FROM p_character_info WHERE piece_id = ? ORDER BY character_uid LIMIT 1"
                  : "SELECT * FROM p_character_info WHERE character_id = ? ORDER BY character_uid LIMIT 1";
        auto held = SaveRows<p_character_info>(save_, find, {static_cast<long long>(id)});
        if (!held) return std::nullopt;
        long long uid = 0;
        if (!held->empty()) {
            const p_character_info& row = held->front();
            uid = row._character_uid();
            if (piece) {
                if (!SaveExec(
                        save_,
                        "UPDATE p_character_info SET piece_count = piece_count + ? WHERE character_uid = ?",
                        {amount, uid}))
                    return std::nullopt;
            } else {
                // A made character is not made twice.
                if (row._character_level() != 0) return false;
                if (!SaveExec(save_,
                              "UPDATE p_character_info SET character_level = 1, new_get = 1 WHERE "
                              "character_uid = ?",
                              {uid}))
                    return std::nullopt;
            }
        } else {
            const nlohmann::json* document = Document();
            if (!document) return false;
            auto norms = ReferenceRows<r_character_norm>(*document, "r_character_norm");
            if (!norms) return false;
            const r_character_norm* norm = nullptr;
            for (const auto& row : *norms)
                if ((piece ? row._piece_id() : row._character_id()) == id) norm = &row;
            if (!norm) return false;
            auto inserted = InsertSaveRow(
                save_, "p_character_info",
                CharacterFromReference(*norm, playerUid, piece ? 0 : 1, piece ? amount : 0), "character_uid");
            if (!inserted) return std::nullopt;
            uid = *inserted;
        }
        auto row = SaveRows<p_character_info>(save_, "SELECT * FROM p_character_info WHERE character_uid = ?",
                                              {uid});
        if (!row || row->empty()) return std::nullopt;
        changed_ = row->front();
        return true;
    }

    sqlite3* save_;
    const ServerOptions& options_;
    DateTime now_;
    std::optional<nlohmann::json> document_;
    std::optional<p_character_info> changed_;
};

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
    PageReply reply;
    const auto result = PlayerSaves(request.options).Write(*uid, [&](sqlite3* save) {
        auto player = SavePlayer(save, *uid);
        if (!player) return false;
        Granter granter(save, request.options, request.now);
        int rt = kRtCannot;
        if (const auto mail = OpenMail(save, *mailUid, request.now)) {
            const auto claimed = granter.Claim(*player, *mail);
            if (!claimed) return false;
            rt = *claimed;
        }
        if (rt == kRtWallet && !WriteSavePlayer(save, *player, kWalletColumns)) return false;
        auto mails = OpenMails(save, request.now);
        if (!mails) return false;
        reply.body["RT"] = ResultTable(rt);
        reply.body["p_info"] = nlohmann::json::array({RowToJson(*player)});
        reply.body["p_character_info"] = nlohmann::json::array();
        if (rt == kRtCharacter && granter.Changed())
            reply.body["p_character_info"].push_back(RowToJson(*granter.Changed()));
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
    PageReply reply;
    const auto result = PlayerSaves(request.options).Write(*uid, [&](sqlite3* save) {
        auto player = SavePlayer(save, *uid);
        auto open = SaveRows<p_mailbox_info>(save, kOpenMails, {request.now.ToString(), 0LL});
        if (!player || !open) return false;
        Granter granter(save, request.options, request.now);
        nlohmann::json items = nlohmann::json::array();
        for (const auto& mail : *open) {
            const auto claimed = granter.Claim(*player, mail);
            if (!claimed) return false;
            if (*claimed != kRtCannot)
                items.push_back({{"item_id", mail._item_id()}, {"item_cnt", mail._amount()}});
        }
        if (!WriteSavePlayer(save, *player, kWalletColumns)) return false;
        auto mails = OpenMails(save, request.now);
        if (!mails) return false;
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
    PageReply reply;
    bool held = true;
    bool noPrizes = false;
    const auto result = PlayerSaves(request.options).Write(*uid, [&](sqlite3* save) {
        auto player = SavePlayer(save, *uid);
        if (!player) return false;
        auto box = SaveRows<p_mailbox_info>(
            save,
            "SELECT * FROM p_mailbox_info WHERE is_receive = 0 AND ? < expiration_date"
            " AND item_id = ? AND amount = ? ORDER BY mail_uid LIMIT 1",
            {request.now.ToString(), static_cast<long long>(*item), static_cast<long long>(*count)});
        if (!box) return false;
        if (box->empty()) return held = false;
        Granter granter(save, request.options, request.now);
        const nlohmann::json* document = granter.Document();
        auto prizes =
            document ? ReferenceRows<r_ranking_randombox>(*document, "r_ranking_randombox") : std::nullopt;
        int total = 0;
        if (prizes)
            for (const auto& prize : *prizes) total += std::max(0, prize._reward_probability());
        if (!prizes || total <= 0) return !(noPrizes = true);
        std::mt19937 generator{std::random_device{}()};
        nlohmann::json items = nlohmann::json::array();
        for (int i = 0; i < *count; ++i) {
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
            const std::string_view column = PlayerInfoColumnForReward(id);
            if (column == "gold" || column == "gem" || column == "star") {
                AddToPlayerInfo(*player, id, won->_reward_count());
            } else if (!AddSaveMail(save,
                                    NewMail(*uid, id, won->_reward_count(), "random box", request.now))) {
                return false;
            }
            items.push_back({{"item_id", id}, {"item_cnt", won->_reward_count()}});
        }
        static constexpr std::string_view kPrizeColumns[] = {"gold", "gem", "star"};
        if (!WriteSavePlayer(save, *player, kPrizeColumns)) return false;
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

void RegisterMailPages(PageRegistry& pages) {
    pages.Add("MailBox/GetMailboxInfo", GetMailboxInfo);
    pages.Add("MailBox/AddMailboxInfo", AddMailboxInfo);
    pages.Add("MailBox/GetMailboxItem", GetMailboxItem);
    pages.Add("MailBox/GetMailboxItemAll", GetMailboxItemAll);
    pages.Add("MailBox/GetMailBoxRandomItem", GetMailBoxRandomItem);
}

}  // namespace volix::localserver
