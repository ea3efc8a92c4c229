/*
 * Turns an item id and an amount into changes to one player's save: wallet amounts in the player
 * row, pieces and levels in character rows, or a mail. SaveGrant::Give picks the route from the
 * reference tables held by GrantRefs, and an amount that would pass its cap goes through Over.
 * Wallet changes stay in memory in player_, with their column names gathered in columns_ for the
 * caller to write, while character rows and mails go to the save at once. An empty optional means
 * a statement failed, and earlier writes of the same request may already be in the transaction.
 */
#include "Grants.h"

#include <algorithm>

#include "PlayerSaves.h"
#include "core/OwnedCharacter.h"
#include "core/PlayerRecord.h"

namespace volix::localserver {

namespace {

template <class Row, class Pred>
const Row* FindRow(const std::vector<Row>& rows, Pred pred) {
    const auto it = std::find_if(rows.begin(), rows.end(), pred);
    // The pointer reaches into the vector, so it is good only while the table's shared_ptr is
    // held. With duplicates the first row wins.
    return it == rows.end() ? nullptr : &*it;
}

}  // namespace

std::optional<GrantRefs> GrantRefs::From(const Reference& reference) {
    GrantRefs refs{ReferenceRows<r_currency>(reference, "r_currency"),
                   ReferenceRows<r_character_norm>(reference, "r_character_norm"),
                   ReferenceRows<r_need_piece>(reference, "r_need_piece")};
    // ItemName and SaveGrant dereference the three pointers without a test of their own, so a set
    // that lacks a table is not handed out.
    if (!refs.currencies || !refs.norms || !refs.needs) return std::nullopt;
    return refs;
}

std::string GrantRefs::ItemName(int itemId) const {
    if (const auto* c = FindRow(*currencies, [&](const r_currency& r) { return r._currency_id() == itemId; }))
        return c->_currency_name();
    if (const auto* n =
            FindRow(*norms, [&](const r_character_norm& r) { return r._character_id() == itemId; }))
        return n->_character_name();
    return {};
}

const r_need_piece* SaveGrant::Need(int grade, int level) const {
    // Null when the grade has no such level; the callers turn that into Granted::Unknown before
    // they write.
    return FindRow(*refs_.needs, [&](const r_need_piece& r) {
        return r._character_grade() == grade && r._character_level() == level;
    });
}

void SaveGrant::Changed(int characterUid) {
    if (std::find(changed_.begin(), changed_.end(), characterUid) == changed_.end())
        changed_.push_back(characterUid);
}

std::optional<Granted> SaveGrant::Over(int itemId, int amount, OverCap over, const std::string& mailTitle) {
    if (over == OverCap::Wait) return Granted::Nothing;
    std::string name = refs_.ItemName(itemId);
    // An id in neither the currency nor the character rows has no name, so the mail's title stands
    // in for it.
    if (name.empty()) name = mailTitle;
    if (!AddSaveMail(save_, NewMail(player_._player_uid(), itemId, amount, name, mailTitle, now_)))
        return std::nullopt;
    return Granted::Mailed;
}

std::optional<Granted> SaveGrant::Give(int itemId, int amount, OverCap over, const std::string& mailTitle) {
    if (amount < 1 || itemId == 0) return Granted::Nothing;
    // Pieces are matched through the character rows before the id is classified, so a piece id
    // that still reaches the Piece test below belongs to no character.
    if (const auto* norm =
            FindRow(*refs_.norms, [&](const r_character_norm& r) { return r._piece_id() == itemId; }))
        return GivePiece(*norm, amount, over, mailTitle);
    if (ClassifyRewardId(itemId) == RewardIdKind::Character) {
        const auto* norm =
            FindRow(*refs_.norms, [&](const r_character_norm& r) { return r._character_id() == itemId; });
        if (!norm) return Granted::Unknown;
        // Each one a level: a mail of two characters is two levels, each under the cap.
        std::optional<Granted> last;
        for (int i = 0; i < amount; ++i) {
            last = GiveCharacter(*norm, over, mailTitle);
            if (!last || *last != Granted::Character) break;
        }
        return last;
    }
    if (ClassifyRewardId(itemId) == RewardIdKind::Piece) return Granted::Unknown;
    const auto column = PlayerInfoColumnForReward(itemId);
    // Coupons, boxes and the like are held only as mails: a claim leaves them waiting.
    if (column.empty())
        return over == OverCap::Mail ? Over(itemId, amount, over, mailTitle) : Granted::Unknown;
    const auto* cap =
        FindRow(*refs_.currencies, [&](const r_currency& r) { return r._currency_id() == itemId; });
    if (!cap) return Granted::Unknown;
    const long long held = PlayerInfoAmount(player_, itemId).value_or(0);
    // The amount is not split. With a cap of 100 and 95 held, a grant of 5 fits exactly, while a
    // grant of 10 goes to Over whole and the wallet stays at 95.
    if (held + amount > cap->_target_currency_max()) return Over(itemId, amount, over, mailTitle);
    AddToPlayerInfo(player_, itemId, amount);
    // columns_ keeps views, so the characters of the column name must outlive this object.
    if (std::find(columns_.begin(), columns_.end(), column) == columns_.end()) columns_.push_back(column);
    return Granted::Wallet;
}

std::optional<Granted> SaveGrant::NewCharacter(const r_character_norm& norm, int level, int pieces,
                                               int needPiece) {
    p_character_info row = NewOwnedCharacter(norm, player_._player_uid(), level, pieces, needPiece);
    row._new_get(1);
    const auto uid = InsertSaveRow(save_, "p_character_info", row, "character_uid");
    // The uid from the insert is needed by Changed below, so a failed insert ends here before the
    // new-character mark is set.
    if (!uid || !SaveExec(save_, "UPDATE p_newcheck SET character_new = 1")) return std::nullopt;
    madeCharacter_ = true;
    Changed(static_cast<int>(*uid));
    return Granted::Character;
}

std::optional<Granted> SaveGrant::GivePiece(const r_character_norm& norm, int amount, OverCap over,
                                            const std::string& mailTitle) {
    const int pieceId = norm._piece_id();
    const auto* cap =
        FindRow(*refs_.currencies, [&](const r_currency& r) { return r._currency_id() == pieceId; });
    if (!cap) return Granted::Unknown;
    // Pieces are counted on the character's own row, which can exist at level 0 before the
    // character is owned. No row counts as 0 pieces held.
    auto held = SaveRow<p_character_info>(
        save_, "SELECT * FROM p_character_info WHERE piece_id = ? ORDER BY character_uid LIMIT 1",
        {static_cast<long long>(pieceId)});
    const long long count = held ? held->_piece_count() : 0;
    if (count + amount > cap->_target_currency_max()) {
        pieceOverCap_ = true;
        return Over(pieceId, amount, over, mailTitle);
    }
    if (held) {
        if (!SaveExec(save_, "UPDATE p_character_info SET piece_count = ? WHERE character_uid = ?",
                      {count + amount, held->_character_uid()}))
            return std::nullopt;
        Changed(held->_character_uid());
        return Granted::Character;
    }
    // The first pieces make a row at level 0 that holds them, and its need_piece is the figure for
    // level 1, the next level up.
    const r_need_piece* need = Need(norm._character_grade(), 1);
    if (!need) return Granted::Unknown;
    return NewCharacter(norm, 0, amount, need->_need_piece());
}

std::optional<Granted> SaveGrant::GiveCharacter(const r_character_norm& norm, OverCap over,
                                                const std::string& mailTitle) {
    auto held = SaveRow<p_character_info>(
        save_, "SELECT * FROM p_character_info WHERE character_id = ? ORDER BY character_uid LIMIT 1",
        {static_cast<long long>(norm._character_id())});
    // No row and a level 0 row that only holds pieces both count as level 0, so either one comes
    // out at level 1.
    const int level = held ? held->_character_level() : 0;
    if (level >= kCharacterLevelCap) return Over(norm._character_id(), 1, over, mailTitle);
    // The figure is read for the level being reached: a character at level 3 goes to 4 and takes
    // the need_piece of the level 4 row. The pieces already held are left as they are.
    const r_need_piece* need = Need(norm._character_grade(), level + 1);
    if (!need) return Granted::Unknown;
    if (held) {
        if (!SaveExec(save_,
                      "UPDATE p_character_info SET character_level = ?, need_piece = ?, new_get = 1"
                      " WHERE character_uid = ?",
                      {level + 1, need->_need_piece(), held->_character_uid()}))
            return std::nullopt;
        Changed(held->_character_uid());
        return Granted::Character;
    }
    return NewCharacter(norm, 1, 0, need->_need_piece());
}

}  // namespace volix::localserver
