#pragma once

// The one rule by which the server's pages put goods into a player's save, the same as the
// game's own grant: wallet items and pieces under their holding caps (the reference's
// target_currency_max), characters made or levelled up to the level cap. What does not fit
// goes where the game sends it: a mail's own claim leaves the mail waiting, anything else (a
// prize, a purchase, a reward) is parked whole as a new mail. Nothing is silently dropped.

#include <sqlite3.h>

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Reference.h"
#include "core/DateTime.h"
#include "core/PlayerRecord.h"
#include "core/PlayerRows.h"
#include "core/RefCharacterRows.h"
#include "core/RefStoreRows.h"

namespace volix::localserver {

// The level past which a character takes no more levels.
inline constexpr int kCharacterLevelCap = 15;

// The reference rows a grant reads.
struct GrantRefs {
    std::shared_ptr<const std::vector<r_currency>> currencies;
    std::shared_ptr<const std::vector<r_character_norm>> norms;
    std::shared_ptr<const std::vector<r_need_piece>> needs;

    // None when one of the tables does not read.
    static std::optional<GrantRefs> From(const Reference& reference);
    // The item's own name: its currency row, else its character; empty for an unknown id.
    std::string ItemName(int itemId) const;
};

// Where a grant over its cap goes.
enum class OverCap {
    Wait,  // a mail's own claim: nothing changes, the mail stays claimable
    Mail,  // parked whole as a new mail
};

enum class Granted {
    Nothing,    // no amount, or over the cap with OverCap::Wait
    Wallet,     // into the player row (`player`; the caller writes Columns())
    Character,  // a character row of the save made or changed (ChangedCharacters())
    Mailed,     // a new mail: over the cap, or goods the save holds only as mail
    Unknown,    // no reference rows for the id: nothing changes
};

// The grants of one request on one open save (inside the page's transaction).
class SaveGrant {
public:
    SaveGrant(sqlite3* save, p_info& player, const GrantRefs& refs, const DateTime& now)
        : save_(save), player_(player), refs_(refs), now_(now) {}

    // Grants `amount` of `itemId`; a mail it writes carries `mailTitle` and the item's name. None
    // when a statement failed (the caller rolls back).
    std::optional<Granted> Give(int itemId, int amount, OverCap over, const std::string& mailTitle);

    // Parks `amount` of `itemId` as a new mail, whatever it is.
    std::optional<Granted> Mail(int itemId, int amount, const std::string& mailTitle) {
        if (amount < 1 || itemId == 0) return Granted::Nothing;
        return Over(itemId, amount, OverCap::Mail, mailTitle);
    }

    // The player-row columns the grants changed, each once.
    const std::vector<std::string_view>& Columns() const { return columns_; }
    // The character rows the grants changed or made, by character_uid, each once, in order.
    const std::vector<int>& ChangedCharacters() const { return changed_; }
    // Whether a piece grant went over its cap (mailed or left waiting).
    bool PieceOverCap() const { return pieceOverCap_; }
    bool MadeCharacter() const { return madeCharacter_; }

private:
    std::optional<Granted> Over(int itemId, int amount, OverCap over, const std::string& mailTitle);
    std::optional<Granted> GivePiece(const r_character_norm& norm, int amount, OverCap over,
                                     const std::string& mailTitle);
    std::optional<Granted> GiveCharacter(const r_character_norm& norm, OverCap over,
                                         const std::string& mailTitle);
    // A row the save did not hold, with the new-character mark.
    std::optional<Granted> NewCharacter(const r_character_norm& norm, int level, int pieces, int needPiece);
    const r_need_piece* Need(int grade, int level) const;
    void Changed(int characterUid);

    sqlite3* save_;
    p_info& player_;
    const GrantRefs& refs_;
    DateTime now_;
    std::vector<std::string_view> columns_;
    std::vector<int> changed_;
    bool pieceOverCap_ = false;
    bool madeCharacter_ = false;
};

}  // namespace volix::localserver
