#pragma once

#include <span>
#include <string>
#include <vector>

#include "core/PlayerRecord.h"
#include "core/PlayerRows.h"
#include "core/RefStoreRows.h"
#include "core/ValueClasses.h"
#include "server/ShardGrant.h"

// The purchases of the star and brand-point stores as plans: the one save script each writes and
// the values memory takes once it is committed. Nothing here touches memory or the save.

namespace volix {

inline constexpr int kStarStoreId = 4210009;
inline constexpr int kStarPieceCategory = 3;
inline constexpr int kStarItemCategory = 4;

// A star price as the stars it takes: the nearest whole number, halves to the even one.
int StarPrice(float buyPrice);

// The column of p_info a star-store item product fills; null for any other target.
struct StarItemColumn {
    int targetId;
    const char* column;
    int (p_info::*get)() const;
    void (p_info::*set)(int);
};
const StarItemColumn* StarItemColumnOf(int targetId);

struct StarPurchasePlan {
    enum class Outcome {
        Bought,
        // Fewer stars than the price: nothing is taken.
        ShortOfStars,
        // The item would pass its holding cap: nothing is taken.
        ItemFull,
        // The product grants nothing we know (no currency row, no such character, a target
        // outside the six columns): nothing is taken.
        Refused,
    };
    Outcome outcome = Outcome::Refused;
    std::string script;
    p_info player;
    std::vector<p_character_info> characters;
    // What the reward popup shows: the id and the amount granted.
    popup_reward reward{0, 0};
    bool mailed = false;
    std::string problem;
};

// `refs.currencies` must hold the product's currency row; the piece cap is that row's own.
StarPurchasePlan PlanStarPurchase(const r_item_currency& product, const p_info& player,
                                  std::vector<p_character_info> characters, const ShardGrantRefs& refs);

struct VpointPurchasePlan {
    bool shortOfPoints = false;
    // Empty when the product has no currency row (nothing is taken then).
    std::string script;
    int pointsAfter = 0;
    std::string problem;
};

// Brand points for a product sent whole to the mailbox.
VpointPurchasePlan PlanVpointPurchase(const r_vpoint_shop& product, const p_info& player,
                                      std::span<const r_currency> currencies, const DateTime& now,
                                      const std::string& mailTitle);

// The purchases left of a brand-point product: its limit less the player's purchases of it.
int VpointPurchasesLeft(const r_vpoint_shop& product, std::span<const p_vpoint_shop> bought);

}  // namespace volix
