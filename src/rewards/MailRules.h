#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "core/DateTime.h"
#include "core/PlayerRecord.h"
#include "core/PlayerRows.h"
#include "core/RefCharacterRows.h"
#include "core/RefCollectionRows.h"
#include "core/RefStoreRows.h"
#include "core/ValueClasses.h"

// The mailbox's rules without the engine: what a mail pays, under which cap, with which
// statements, and how the list shows a mail.

namespace volix {

inline constexpr int kRandomBoxItem = 4310501;
inline constexpr int kGoldItem = 4110103;
inline constexpr int kGemItem = 4110102;
inline constexpr int kStarItem = 4110104;
inline constexpr int kGoldMission = 6401012;
inline constexpr int kGemMission = 6401013;
inline constexpr int kClaimedTodayMission = 6401010;
inline constexpr int kMaxCharacterLevel = 15;

inline bool IsCoupon(int itemId) {
    return itemId >= 4110211 && itemId <= 4110259;
}
inline bool IsCharacterItem(int itemId) {
    return itemId <= 1199999;
}

// A p_info column a reward raises.
struct WalletColumn {
    int item_id;
    const char* column;
    int (p_info::*get)() const;
    void (p_info::*set)(int);
};
// The capped p_info items a mail can carry (carrier, gems, gold, stars, brand points, the two
// tickets, the four play items and the four boosters); none for any other id.
const WalletColumn* MailWalletColumn(int itemId);

// The player's rows a claim changes, and the reference rows it reads.
struct ClaimLists {
    p_info& info;
    std::vector<p_character_info>& characters;
    std::vector<p_mission_progress>& missions;
};
struct ClaimRefs {
    std::span<const r_currency> currencies;
    std::span<const r_character_norm> norms;
    std::span<const r_need_piece> needShards;
};

// A claim's statements and how to take its memory changes back when its script fails. Every
// change is undone as a difference, so a later claim's changes survive an earlier one's undo.
struct ClaimScript {
    using Undo = std::function<void(ClaimLists&)>;
    std::string script;
    std::vector<Undo> undo;
    bool newCharacter = false;

    void Append(ClaimScript&& other);
    // Takes back every change, last first.
    void Revert(ClaimLists& lists) const;
};

enum class MailPay {
    Paid,
    OverCap,      // would pass its holding cap (or the character is at the level cap)
    NoReference,  // a piece or character without its reference rows
    NoGrant,      // coupons, boxes and unknown ids pay nothing here
};

// The grant of one mail (pieces, characters, p_info items, and gold or gems toward their
// missions): on Paid its statements and undo are appended and memory changed; otherwise
// nothing is.
MailPay PayMail(const p_mailbox_info& mail, int player_uid, ClaimLists& lists, const ClaimRefs& refs,
                ClaimScript& out);

// Raises the earned-gold or earned-gems mission by `add`, up to its target, while it is not
// rewarded; nothing for other items.
void RaiseEarnedMission(int itemId, int add, std::vector<p_mission_progress>& missions, ClaimScript& out);

// The receive mark of a claimed mail, in memory and in the script (claim all also lowers new_get
// in the table).
void MarkReceived(p_mailbox_info& mail, const DateTime& now, bool claimAll, ClaimScript& out);

// Held count of a capped item: its p_info column, or the pieces of the owned character (0 when
// none); nothing for an uncapped id.
std::optional<int> HeldCount(int itemId, const p_info& info, std::span<const p_character_info> characters,
                             std::span<const r_character_norm> norms);

// The list's "time left" text for a span in seconds.
struct MailTimeTexts {
    std::string day, hour, minute, expire;
};
std::string TimeLeftText(std::int64_t seconds, const MailTimeTexts& texts);

// The coupon picture: sprite by the sixth and seventh digits, and the grade labels.
struct CouponLook {
    std::optional<std::string> sprite;  // none: keep the sprite it has
    bool labels = false;
    std::string min, max;
};
CouponLook CouponLookFor(int couponId);

// "name" + tag + " " + COUNT + amount with separators + "[-]".
std::string MailAmountLabel(const std::string& name, const std::string& colorTag,
                            const std::string& countText, int amount);

// Random box candidates: one per table row with the running sum of weights.
std::vector<TmpGachaReward> BoxCandidates(std::span<const r_ranking_randombox> rows);
// The first candidate whose running sum reaches the dice; the last when none does.
std::optional<size_t> PickCandidate(std::span<const TmpGachaReward> candidates, float dice);

// One box draw granted or mailed back: gold, gems and stars go into p_info under their cap (gold
// and gems toward their missions), over the cap as a new mail; other ids grant nothing.
struct BoxMail {
    int player_uid = 0;
    DateTime now, expiration;
    std::string title;
};
void GrantBoxDraw(int itemId, int amount, ClaimLists& lists, std::span<const r_currency> currencies,
                  const BoxMail& mail, ClaimScript& out);

}  // namespace volix
