#pragma once

#include <array>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <tuple>
#include <utility>
#include <vector>

#include "core/DateTime.h"
#include "core/PlayerRows.h"
#include "core/PopupTexts.h"
#include "core/RefCharacterRows.h"
#include "core/RefCollectionRows.h"

// The collection book's rules, free of widgets: what each kind shows, when its new mark shows,
// and what one claim writes.
namespace volix::CollectionRules {

inline constexpr int kNormal = 1;
inline constexpr int kCountry = 2;
inline constexpr int kTheme = 3;
inline constexpr int kLandmark = 4;
inline constexpr int kLevel = 5;
inline constexpr int kCityStages = 10;
inline constexpr int kTopLevel = 15;

using Refs = std::vector<r_collection_reward>;
using Claims = std::vector<p_collection_info>;
using Characters = std::vector<p_character_info>;
using Stages = std::vector<p_stage_info>;

// Reference rows of one kind, in reference order.
Refs OfType(const Refs& refs, int type);
Claims ClaimsOf(const Claims& claims, int type);

bool IsMade(const Characters& characters, int characterId);
int MadeCount(const Characters& characters);
// The made characters, in list order.
Characters Made(const Characters& characters);

// Stars of a country: every stage row's stars, or only those of cleared stages.
int CountryStars(const Stages& stages, int countryId, bool clearedOnly);
int ClearedStages(const Stages& stages, int cityId);
int ClaimCount(const Claims& claims, int type, int collectionId);
int LevelClaimCount(const Claims& claims, int characterId);

// The new-mark checks of kinds 2 to 5.
bool CheckCountry(const Refs& refs, const Claims& claims, const Stages& stages);
bool CheckTheme(const Refs& refs, const Claims& claims, const Characters& characters);
bool CheckLandmark(const Refs& refs, const Claims& claims, const Stages& stages);
bool CheckLevel(const Claims& claims, const Characters& characters);
// Whether making `characterId` completes a theme set; the character counts as made.
bool ThemeCompletedBy(const Refs& refs, const Characters& characters, int characterId);

// The clear of one kind's stored new flag, ended by a line break; empty for another kind.
std::string ClearStatement(int kind);

enum class SlotState { Locked, Open, Claimed };
// The three milestones of a country row.
std::array<SlotState, 3> CountrySlots(const r_collection_reward& ref, int stars, const Claims& claims);
// A theme set: Locked while a member is missing.
SlotState ThemeState(const r_collection_reward& ref, const Characters& characters, const Claims& claims);
// A city: Open or Claimed with exactly ten cleared stages, Locked otherwise.
SlotState LandmarkState(const r_collection_reward& ref, int cleared, const Claims& claims);
// A level row from its claim count and the character's level.
SlotState LevelState(int claimCount, int characterLevel);

// The level a level row offers for a claim count: 1, then c + 1, at most 15.
int NextLevel(int claimCount);
// The level reference row of a grade and level; none when the table has none.
std::optional<r_collection_reward> LevelReward(const Refs& refs, int grade, int level);

// Sort orders of the level list, by their event numbers.
enum class LevelOrder : int { Level = 63, LevelAscend = 64, Grade = 65, GradeAscend = 66 };
// The two numbers a level row is ordered by, and the name they make ("73", "-20").
std::pair<int, int> LevelSortPair(LevelOrder order, int nextLevel, int grade);
std::string LevelSortName(std::pair<int, int> pair);

// Buff rows: keeps, per kind, the row of the highest level seen so far (rows in rising
// condition order).
std::vector<r_buff> ReduceBuffs(const std::vector<r_buff>& rows);
// A buff's value text: two places, a half to the even digit, then the unit.
std::string BuffValueText(int calculationType, float value, const UnitTexts& units);
// "07": at least two digits.
std::string TwoDigits(int value);
// The normal panel's made count: green count, "/", the total.
std::string MadeCountText(int made, int total, const std::string& divide);

// What the buff box and the buff popup show for n made characters. `rows` in RefBuff order
// (sorted by condition).
struct BuffView {
    std::string countText;        // the box's and the popup's current count
    std::vector<r_buff> box;      // the box: reached rows, reduced, in table order
    std::vector<r_buff> current;  // reduced, by buff_id
    bool hasNext = false;
    std::string nextCountText;  // only when hasNext
    // Reduced rows up to n + 2, by buff_id; `second` is true when the row is still ahead.
    std::vector<std::pair<r_buff, bool>> next;
};
BuffView ViewBuffs(const std::vector<r_buff>& rows, int made);

// One claim of a collection reward.
struct ClaimRequest {
    int kind = 0;
    r_collection_reward ref;
    int slot = 0;         // country: 1 to 3
    int characterId = 0;  // level: the character claimed for
};
struct RewardAmount {
    int id = 0;
    int amount = 0;
};
// The reward mailed: the chosen slot for a country, else the first slot with an id.
std::optional<RewardAmount> MailedReward(const ClaimRequest& request);
// Whether a claim row already pays this reward (country: its slot; level: its character).
bool AlreadyClaimed(const ClaimRequest& request, const Claims& claims);
// The claim's guard on the player's progress: country stars of cleared stages, ten cleared
// stages of a city, the character's level.
bool ProgressReached(const ClaimRequest& request, const Stages& stages, const Characters& characters);

struct ClaimScriptInputs {
    int playerUid = 0;
    DateTime now;
    std::string currencyName;  // of the mailed reward
    std::string title;         // the mail title's text
};
// The claim's script: mail (when one is mailed), claim row, mail badge.
std::string ClaimScript(const ClaimRequest& request, const ClaimScriptInputs& in);

// The claims in flight, one key per reward, shared by the four claiming lists.
class ClaimsInFlight {
public:
    using Key = std::tuple<int, int, int, int>;  // kind, collection_id, slot, character_id
    static Key KeyOf(const ClaimRequest& request);
    // False when the reward has a claim row or is in flight; else marks it in flight.
    bool TryBegin(const ClaimRequest& request, const Claims& claims);
    void End(const ClaimRequest& request);
    bool InFlight(const ClaimRequest& request) const;
    bool Empty() const { return keys_.empty(); }

private:
    std::set<Key> keys_;
};
ClaimsInFlight& SharedClaims();

// What a tab or sub-tab click does, by the button's name.
enum class Panel { None, Normal, Theme, Level, Country, Landmark };
struct TabAction {
    bool changeTabs = false;  // ChangeCharToggle first
    Panel open = Panel::None;
    bool refreshChar = false;
    bool refreshStamp = false;
    bool feedback = false;
    bool squash = false;  // the squash press, else the plain one
};
// `grandParentIsCharTab` / `grandParentIsStampTab`: where a "NormalCollectionButton" sits.
TabAction DispatchTab(std::string_view name, bool grandParentIsCharTab, bool grandParentIsStampTab);
int KindOf(Panel panel);

}  // namespace volix::CollectionRules
