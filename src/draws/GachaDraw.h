#pragma once

#include <span>
#include <string>
#include <vector>

#include "core/PlayerRecord.h"
#include "core/PlayerRows.h"
#include "core/RefEventRows.h"
#include "core/RefStoreRows.h"
#include "core/ValueClasses.h"
#include "engine/Random.h"
#include "server/ShardGrant.h"

// A draw as a plan: the one save script it writes and the working copies memory takes once the
// script is committed. Nothing here touches memory or the save.

namespace volix {

inline constexpr int kDrawMissionId = 6401016;
inline constexpr int kTutorialCharacterId = 1113001;
inline constexpr int kTutorialPieces = 60;

// What a draw changes, copied from the data manager before it starts.
struct GachaDrawState {
    p_info player;
    std::vector<p_character_info> characters;
    std::vector<p_mission_progress> missions;
    std::vector<p_event_mission> eventMissions;
    // The event missions' reference rows, which say what each counts.
    std::vector<r_event_mission> eventMissionKinds;
};

struct GachaDrawPlan {
    // 1 the draw was made; 0 the balance was short and nothing is taken or granted.
    int rt = 1;
    // 1 when a rolled piece went to the mailbox over its cap.
    int ort = 0;
    std::string script;
    std::vector<GachaRewardList> rewards;
    GachaDrawState state;
    // Why a rolled piece was not granted, for the log.
    std::vector<std::string> problems;
};

struct GachaDrawOptions {
    // The lesson's first draw: one fixed result and 60 pieces of the lesson's character.
    bool tutorialResult = false;
    // A short balance makes the draw free instead of refusing it (the lesson's draw).
    bool freeWhenShort = false;
};

// Payment, the draw mission, the roll and its grants.
GachaDrawPlan PlanGachaDraw(const r_gacha& row, std::span<const r_gacha_detail> pool, GachaDrawState state,
                            const ShardGrantRefs& refs, const GachaDrawOptions& options,
                            engine::Random& random);

struct CouponDrawPlan {
    std::string script;
    std::vector<GachaRewardList> rewards;
    std::vector<p_character_info> characters;
    bool overflow = false;
    std::vector<std::string> problems;
};

// `amount` coupon results and their grants, and the coupon mail marked received in the same
// script. An unknown coupon grants nothing and leaves the mail as it is.
CouponDrawPlan PlanCouponDraw(const p_mailbox_info& mail, std::span<const r_gacha_coupon> coupons,
                              std::span<const r_gacha_detail> details,
                              std::vector<p_character_info> characters, const ShardGrantRefs& refs,
                              engine::Random& random);

}  // namespace volix
