/*
 * Turns a claimed mail into SQL statements, matching changes to the player's rows in memory, and
 * undo steps for those changes. PayMail sorts the item id into piece, character or p_info column,
 * checks the reference rows and the cap before changing anything, and gathers the work in its own
 * ClaimScript, which joins the caller's only on Paid. Statements write totals computed from
 * memory, so mails paid into one script depend on the order in which they were paid. When a script
 * fails, Revert takes the changes back from the lists. The remaining functions mark mails
 * received, format the list's texts and coupon pictures, and draw from the random box.
 */
#include "rewards/MailRules.h"

#include <algorithm>
#include <cmath>

#include "core/MailRow.h"
#include "core/PopupTexts.h"
#include "core/SqlScript.h"
#include "server/ShardGrant.h"

namespace volix {

namespace {

// The getter and setter share a name, so each row gives the same address twice; the member types
// in WalletColumn pick the const int() overload for get and the void(int) overload for set. The
// quoted name goes into the UPDATE statement and has to name the column those two accessors hold.
const WalletColumn kMailColumns[] = {
    {4110101, "carrier", &p_info::_carrier, &p_info::_carrier},
    {4110102, "gem", &p_info::_gem, &p_info::_gem},
    {4110103, "gold", &p_info::_gold, &p_info::_gold},
    {4110104, "star", &p_info::_star, &p_info::_star},
    {4110129, "v_point", &p_info::_v_point, &p_info::_v_point},
    {4110201, "normal_ticket", &p_info::_normal_ticket, &p_info::_normal_ticket},
    {4110202, "premium_ticket", &p_info::_premium_ticket, &p_info::_premium_ticket},
    {4310101, "hint_item_count", &p_info::_hint_item_count, &p_info::_hint_item_count},
    {4310102, "shuffle_item_count", &p_info::_shuffle_item_count, &p_info::_shuffle_item_count},
    {4310103, "beak_item_count", &p_info::_beak_item_count, &p_info::_beak_item_count},
    {4310104, "beak3_item_count", &p_info::_beak3_item_count, &p_info::_beak3_item_count},
    {4310201, "easymode_item_count", &p_info::_easymode_item_count, &p_info::_easymode_item_count},
    {4310202, "easy_combo_item_count", &p_info::_easy_combo_item_count, &p_info::_easy_combo_item_count},
    {4310203, "point_add_item_count", &p_info::_point_add_item_count, &p_info::_point_add_item_count},
    {4310204, "time_add_item_count", &p_info::_time_add_item_count, &p_info::_time_add_item_count},
};

// Linear search that gives a pointer into the caller's rows, or null when nothing matches. The
// pointer is good only while those rows stay where they are.
template <class Row, class Pred>
const Row* FindIn(std::span<const Row> rows, Pred pred) {
    const auto it = std::find_if(rows.begin(), rows.end(), pred);
    return it == rows.end() ? nullptr : &*it;
}

const r_currency* CurrencyRow(std::span<const r_currency> rows, int id) {
    return FindIn(rows, [id](const r_currency& c) { return c._currency_id() == id; });
}

// Grade and level must both match; a missing pair gives null, which the callers report as
// NoReference.
const r_need_piece* NeedPieceRow(std::span<const r_need_piece> rows, int grade, int level) {
    return FindIn(rows, [&](const r_need_piece& r) {
        return r._character_grade() == grade && r._character_level() == level;
    });
}

// Writable counterpart of FindIn. Adding to or erasing from the vector can invalidate the pointer,
// so the undo steps search again by id instead of keeping it.
p_character_info* OwnedBy(std::vector<p_character_info>& rows, auto pred) {
    const auto it = std::find_if(rows.begin(), rows.end(), pred);
    return it == rows.end() ? nullptr : &*it;
}

// Adds to a p_info column in memory and in the script.
void RaiseWallet(const WalletColumn& column, int add, ClaimLists& lists, ClaimScript& out) {
    // The statement carries the new total, not an increment. With 100 held, mails of 50 and 30
    // write 150 and then 180, because the second reads the first one's raise from memory.
    const int next = (lists.info.*column.get)() + add;
    out.script += UpdateLine("p_info").Int(column.column, next).Line();
    (lists.info.*column.set)(next);
    // The column is captured by value, so the step outlives this call. If 100 was raised by 50 and
    // later by 30, undoing only the first leaves 130.
    out.undo.push_back([column, add](ClaimLists& l) { (l.info.*column.set)((l.info.*column.get)() - add); });
}

// A new character row at `level` with `pieces`, in memory and in the script, and the badge.
void AddCharacter(const r_character_norm& norm, int needPiece, int level, int pieces, int player_uid,
                  ClaimLists& lists, ClaimScript& out) {
    // One row feeds both the insert statement and the list, so they agree; it is moved into the
    // list only after the statement has been built from it.
    p_character_info c = NewCharacterRow(norm, needPiece, level, pieces, player_uid);
    out.script += InsertCharacterLine(c);
    out.script += "UPDATE p_newcheck SET character_new = 1;\n";
    out.newCharacter = true;
    lists.characters.push_back(std::move(c));
    const int id = norm._character_id();
    // Finds the row by id and a character_uid of 0, so a row of the same character that already
    // has a uid is left alone.
    out.undo.push_back([id](ClaimLists& l) {
        std::erase_if(l.characters, [id](const p_character_info& row) {
            return row._character_id() == id && row._character_uid() == 0;
        });
    });
}

// Pays pieces to the character that uses them, or creates that character at level 0 when the
// player has none. All the checks come before the first change, so a refusal leaves memory and
// script as they were.
MailPay PayPiece(const p_mailbox_info& mail, const r_character_norm& norm, int player_uid, ClaimLists& lists,
                 const ClaimRefs& refs, ClaimScript& out) {
    const int pieceId = mail._item_id();
    const int amount = mail._amount();
    const r_currency* cap = CurrencyRow(refs.currencies, pieceId);
    if (cap == nullptr) return MailPay::NoReference;
    p_character_info* owned =
        OwnedBy(lists.characters, [pieceId](const p_character_info& c) { return c._piece_id() == pieceId; });
    // A character the player does not have counts as 0 pieces, so the cap also limits the first
    // mail.
    const int held = owned ? owned->_piece_count() : 0;
    // Reaching the cap exactly is allowed: with a cap of 100 and 90 held, 10 is paid and 11 is
    // OverCap.
    if (held + amount > cap->_target_currency_max()) return MailPay::OverCap;
    if (owned) {
        out.script += UpdateLine("p_character_info")
                          .Int("piece_count", held + amount)
                          .Where("piece_id", pieceId)
                          .Line();
        owned->_piece_count(held + amount);
        out.undo.push_back([pieceId, amount](ClaimLists& l) {
            if (p_character_info* row = OwnedBy(
                    l.characters, [pieceId](const p_character_info& c) { return c._piece_id() == pieceId; }))
                row->_piece_count(row->_piece_count() - amount);
        });
        return MailPay::Paid;
    }
    // The new row stays at level 0 and keeps the mailed pieces; its target is the need of level 1,
    // the next level.
    const r_need_piece* need = NeedPieceRow(refs.needShards, norm._character_grade(), 1);
    if (need == nullptr) return MailPay::NoReference;
    AddCharacter(norm, need->_need_piece(), 0, amount, player_uid, lists, out);
    return MailPay::Paid;
}

// Gives a new character at level 1 with no pieces, or raises an owned one by a single level. The
// mail's amount is not read here.
MailPay PayCharacter(const p_mailbox_info& mail, int player_uid, ClaimLists& lists, const ClaimRefs& refs,
                     ClaimScript& out) {
    const int id = mail._item_id();
    const r_character_norm* norm =
        FindIn(refs.norms, [id](const r_character_norm& n) { return n._character_id() == id; });
    if (norm == nullptr) return MailPay::NoReference;
    p_character_info* owned =
        OwnedBy(lists.characters, [id](const p_character_info& c) { return c._character_id() == id; });
    if (owned == nullptr) {
        const r_need_piece* need = NeedPieceRow(refs.needShards, norm->_character_grade(), 1);
        if (need == nullptr) return MailPay::NoReference;
        AddCharacter(*norm, need->_need_piece(), 1, 0, player_uid, lists, out);
        return MailPay::Paid;
    }
    // A level past the cap has no cost row and no meaning: the mail waits, as a full one does.
    const int level = owned->_character_level();
    // Level 14 can still rise to 15; from 15 on the answer is OverCap.
    if (level >= kMaxCharacterLevel) return MailPay::OverCap;
    // The row is looked up for the level being reached: a character at level 4 becomes level 5 and
    // takes the need_piece of level 5. A level 0 row made by pieces becomes level 1 the same way.
    const r_need_piece* need = NeedPieceRow(refs.needShards, owned->_character_grade(), level + 1);
    if (need == nullptr) return MailPay::NoReference;
    // Read before the row is overwritten, since the undo step needs the earlier value.
    const int oldNeed = owned->_need_piece();
    out.script += UpdateLine("p_character_info")
                      .Int("need_piece", need->_need_piece())
                      .Int("character_level", level + 1)
                      .Where("character_id", id)
                      .Line();
    owned->_need_piece(need->_need_piece());
    owned->_character_level(level + 1);
    // The level goes back by one, but need_piece returns to a saved value, so several raises of
    // one character have to be undone last first.
    out.undo.push_back([id, oldNeed](ClaimLists& l) {
        if (p_character_info* row =
                OwnedBy(l.characters, [id](const p_character_info& c) { return c._character_id() == id; })) {
            row->_character_level(row->_character_level() - 1);
            row->_need_piece(oldNeed);
        }
    });
    return MailPay::Paid;
}

}  // namespace

// The pointer leads into the static table, so it stays valid; null means the id has no p_info
// column here.
const WalletColumn* MailWalletColumn(int itemId) {
    for (const WalletColumn& c : kMailColumns)
        if (c.item_id == itemId) return &c;
    return nullptr;
}

// The other script's statements and undo steps go after the ones already here, which keeps both in
// the order of payment. Its undo steps are moved out, so it should not be reverted afterwards.
void ClaimScript::Append(ClaimScript&& other) {
    script += other.script;
    for (Undo& u : other.undo) undo.push_back(std::move(u));
    newCharacter = newCharacter || other.newCharacter;
}

// Two level raises that saved needs of 10 and 20 restore 20 first and then 10, ending at the
// starting value. The steps stay in the list, so a second call would subtract the same amounts
// again.
void ClaimScript::Revert(ClaimLists& lists) const {
    for (auto it = undo.rbegin(); it != undo.rend(); ++it) (*it)(lists);
}

// An empty result means the id is neither a p_info column nor a known piece, which differs from a
// 0 for a piece whose character is not owned.
std::optional<int> HeldCount(int itemId, const p_info& info, std::span<const p_character_info> characters,
                             std::span<const r_character_norm> norms) {
    if (const WalletColumn* column = MailWalletColumn(itemId)) return (info.*column->get)();
    if (FindIn(norms, [itemId](const r_character_norm& n) { return n._piece_id() == itemId; }) != nullptr) {
        const p_character_info* owned =
            FindIn(characters, [itemId](const p_character_info& c) { return c._piece_id() == itemId; });
        return owned ? owned->_piece_count() : 0;
    }
    return std::nullopt;
}

void RaiseEarnedMission(int itemId, int add, std::vector<p_mission_progress>& missions, ClaimScript& out) {
    // 0 stands for an item without an earning mission.
    const int missionId = itemId == kGoldItem ? kGoldMission : itemId == kGemItem ? kGemMission : 0;
    if (missionId == 0) return;
    const auto it = std::find_if(missions.begin(), missions.end(), [missionId](const p_mission_progress& m) {
        return m._mission_id() == missionId;
    });
    if (it == missions.end() || it->_isRewarded() != 0) return;
    const int before = it->_current_amount();
    // Stops at the target: 90 of 100 plus 20 becomes 100, and delta below is then 10, not 20, so
    // the undo returns to 90.
    const int next = std::min(before + add, it->_condition_amount());
    out.script +=
        UpdateLine("p_mission_progress").Int("current_amount", next).Where("mission_id", missionId).Line();
    it->_current_amount(next);
    const int delta = next - before;
    out.undo.push_back([missionId, delta](ClaimLists& l) {
        for (p_mission_progress& m : l.missions)
            if (m._mission_id() == missionId) m._current_amount(m._current_amount() - delta);
    });
}

// The order of the tests matters: a piece match in the character table wins over the id ranges and
// the wallet table. Ids that fit no branch keep NoGrant.
MailPay PayMail(const p_mailbox_info& mail, int player_uid, ClaimLists& lists, const ClaimRefs& refs,
                ClaimScript& out) {
    const int id = mail._item_id();
    ClaimScript grant;
    MailPay result = MailPay::NoGrant;
    // Found through the reference rows, not an id range, because the character's grade is needed
    // if it has to be created.
    const r_character_norm* pieceOf =
        FindIn(refs.norms, [id](const r_character_norm& n) { return n._piece_id() == id; });
    if (pieceOf != nullptr) {
        result = PayPiece(mail, *pieceOf, player_uid, lists, refs, grant);
    } else if (IsCharacterItem(id)) {
        result = PayCharacter(mail, player_uid, lists, refs, grant);
    } else if (const WalletColumn* column = MailWalletColumn(id)) {
        const r_currency* cap = CurrencyRow(refs.currencies, id);
        if (cap == nullptr) {
            result = MailPay::NoReference;
        } else if ((lists.info.*column->get)() + mail._amount() > cap->_target_currency_max()) {
            result = MailPay::OverCap;
        } else {
            // The mission follows the wallet inside the same grant, so both are appended and
            // undone together.
            RaiseWallet(*column, mail._amount(), lists, grant);
            RaiseEarnedMission(id, mail._amount(), lists.missions, grant);
            result = MailPay::Paid;
        }
    } else if (id >= 1200000 && id < 4000000) {
        result = MailPay::NoReference;  // a piece id without its character
    }
    // A refused mail adds nothing to the caller's script, so other mails in it are unaffected.
    if (result == MailPay::Paid) out.Append(std::move(grant));
    return result;
}

// Adds no undo step, since ClaimLists holds no mail rows: Revert leaves the mail marked in memory.
void MarkReceived(p_mailbox_info& mail, const DateTime& now, bool claimAll, ClaimScript& out) {
    UpdateLine mark("p_mailbox_info");
    if (claimAll) mark.Int("new_get", 0);
    out.script +=
        mark.Int("is_receive", 1).Date("item_get_date", now).Where("mail_uid", mail._mail_uid()).Line();
    mail._is_receive(1);
    mail._item_get_date(now);
}

std::string TimeLeftText(std::int64_t seconds, const MailTimeTexts& texts) {
    const double total = static_cast<double>(seconds);
    // Days are rounded to the nearest whole, not cut off: 90000 seconds is about 1.04 and shows 1,
    // while 170000 is about 1.97 and shows 2.
    if (total > 86400.0)
        return std::to_string(static_cast<long long>(std::nearbyint(total / 86400.0))) + texts.day;
    if (total > 3600.0) {
        // Whole hours and the minutes left over, both cut down: 5400 seconds gives 1 hour and 30
        // minutes, and 7230 gives 2 hours with the minutes left out.
        const std::int64_t hours = (seconds / 3600) % 24;
        const std::int64_t minutes = (seconds / 60) % 60;
        std::string text = std::to_string(hours) + texts.hour;
        if (minutes >= 1) text += " " + std::to_string(minutes) + texts.minute;
        return text;
    }
    // Sixty seconds or less, negative spans included, fall through to the expire text.
    if (total > 60.0)
        return std::to_string(static_cast<long long>(std::nearbyint(total / 60.0))) + texts.minute;
    return texts.expire;
}

CouponLook CouponLookFor(int couponId) {
    CouponLook look;
    const std::string digits = std::to_string(couponId);
    // Fewer than seven characters leave no digit to read at index 6, so the default look is
    // returned.
    if (digits.size() < 7) return look;
    const char a = digits[5];
    const char b = digits[6];
    const bool known = b >= '1' && b <= '5';
    // Equal digits mean a single grade: 4110211 gives gacha_ticket1 without labels.
    if (a == b) {
        if (known) look.sprite = "gacha_ticket" + std::string(1, b);
        look.labels = false;
    } else {
        if (known) {
            // Different digits use the pictures from 6 to 10: 4110213 has 1 and 3, so it gives
            // gacha_ticket8 with min 1 and max 3.
            look.sprite = "gacha_ticket" + std::to_string(5 + (b - '0'));
            look.min = std::string(1, a);
            look.max = std::string(1, b);
        }
        look.labels = true;
    }
    return look;
}

std::string MailAmountLabel(const std::string& name, const std::string& colorTag,
                            const std::string& countText, int amount) {
    return name + colorTag + " " + countText + FormatThousands(amount) + "[-]";
}

// Weights of 10, 30 and 60 become ratio points of 10, 40 and 100, so each row owns the stretch
// above the previous sum. Table order is kept.
std::vector<TmpGachaReward> BoxCandidates(std::span<const r_ranking_randombox> rows) {
    std::vector<TmpGachaReward> out;
    float sum = 0;
    for (const r_ranking_randombox& row : rows) {
        sum += static_cast<float>(row._reward_probability());
        TmpGachaReward c;
        c.product_id = row._reward_id();
        c.min_cnt = row._reward_count();
        c.ratio_point = sum;
        out.push_back(c);
    }
    return out;
}

// Returns an index. With sums of 10, 40 and 100, a dice of 10 picks index 0 and 35 picks index 1.
// The sums must not fall from row to row for this first match to be fair to the weights.
std::optional<size_t> PickCandidate(std::span<const TmpGachaReward> candidates, float dice) {
    if (candidates.empty()) return std::nullopt;
    for (size_t i = 0; i < candidates.size(); ++i)
        if (candidates[i].ratio_point >= dice) return i;
    return candidates.size() - 1;
}

void GrantBoxDraw(int itemId, int amount, ClaimLists& lists, std::span<const r_currency> currencies,
                  const BoxMail& mail, ClaimScript& out) {
    if (itemId != kGoldItem && itemId != kGemItem && itemId != kStarItem) return;
    const WalletColumn* column = MailWalletColumn(itemId);
    const r_currency* cap = CurrencyRow(currencies, itemId);
    if (column == nullptr || cap == nullptr) return;
    // Over the cap the whole amount goes into a new mail, with no split. Memory is unchanged, so
    // there is no undo step, and the mission does not rise.
    if ((lists.info.*column->get)() + amount > cap->_target_currency_max()) {
        out.script += MailInsertLine(
            {mail.player_uid, itemId, cap->_currency_name(), amount, mail.now, mail.expiration, mail.title});
        return;
    }
    RaiseWallet(*column, amount, lists, out);
    // Stars pass through here too, but have no mission and return at once.
    RaiseEarnedMission(itemId, amount, lists.missions, out);
}

}  // namespace volix
