/*
 * Works out what the collection book shows and writes from plain lists of reference rows, claim
 * rows, stages and characters. The Check functions decide the new marks, the SlotState functions
 * decide how a row looks, and ViewBuffs builds the texts and lists of the buff box and popup. A
 * claim goes through ProgressReached and ClaimsInFlight::TryBegin, then ClaimScript builds its SQL
 * text, and End releases the reward. These steps don't call each other, apart from TryBegin, which
 * asks AlreadyClaimed, so the caller keeps the order. The set behind SharedClaims is the one state
 * kept between calls.
 */
#include "collections/CollectionRules.h"

#include <algorithm>
#include <cmath>

#include "core/CollectionBuff.h"
#include "core/MailRow.h"
#include "core/SqlScript.h"

namespace volix::CollectionRules {

namespace {

// An id of 0 marks an unused member place, so set checks skip it. Landmark rows use the first
// field for the city id instead.
std::array<int, 4> Members(const r_collection_reward& ref) {
    return {ref._thema_character_id1(), ref._thema_character_id2(), ref._thema_character_id3(),
            ref._thema_character_id4()};
}

// Country rows hold star thresholds here. Level rows use the same first two columns for grade and
// level, as LevelReward shows, so don't read those as needs.
std::array<int, 3> Needs(const r_collection_reward& ref) {
    return {ref._reward1_need_count(), ref._reward2_need_count(), ref._reward3_need_count()};
}

std::array<RewardAmount, 3> Slots(const r_collection_reward& ref) {
    return {RewardAmount{ref._reward1_id(), ref._reward1_amount()},
            RewardAmount{ref._reward2_id(), ref._reward2_amount()},
            RewardAmount{ref._reward3_id(), ref._reward3_amount()}};
}

// The country slot a claim row records: the one whose id is set.
std::array<bool, 3> ClaimedSlots(const p_collection_info& claim) {
    // A row with only reward2_id set gives {false, true, false}. This works because ClaimScript
    // blanks the two slots a country claim doesn't pay.
    return {claim._reward1_id() != 0, claim._reward2_id() != 0, claim._reward3_id() != 0};
}

bool HasClaim(const Claims& claims, int type, int collectionId) {
    return ClaimCount(claims, type, collectionId) > 0;
}

// Returns a pointer into the caller's list, valid only while that list is unchanged, or null when
// no row has the id.
const p_character_info* FindCharacter(const Characters& characters, int characterId) {
    for (const p_character_info& c : characters)
        if (c._character_id() == characterId) return &c;
    return nullptr;
}

}  // namespace

Refs OfType(const Refs& refs, int type) {
    Refs out;
    for (const r_collection_reward& r : refs)
        if (r._collection_type() == type) out.push_back(r);
    return out;
}

Claims ClaimsOf(const Claims& claims, int type) {
    Claims out;
    for (const p_collection_info& c : claims)
        if (c._collection_type() == type) out.push_back(c);
    return out;
}

// A character row alone is not enough: level 0 means listed but not made, and the other character
// counts here follow the same rule.
bool IsMade(const Characters& characters, int characterId) {
    return std::any_of(characters.begin(), characters.end(), [&](const p_character_info& c) {
        return c._character_id() == characterId && c._character_level() != 0;
    });
}

int MadeCount(const Characters& characters) {
    return static_cast<int>(
        std::count_if(characters.begin(), characters.end(),
                      [](const p_character_info& c) { return c._character_level() != 0; }));
}

Characters Made(const Characters& characters) {
    Characters out;
    for (const p_character_info& c : characters)
        if (c._character_level() != 0) out.push_back(c);
    return out;
}

// CheckCountry passes false and ProgressReached passes true, so a new mark and a claim can work
// from different star totals when an uncleared stage row carries stars.
int CountryStars(const Stages& stages, int countryId, bool clearedOnly) {
    int stars = 0;
    for (const p_stage_info& s : stages)
        if (s._country_id() == countryId && (!clearedOnly || s._clear_time() > 0)) stars += s._get_star();
    return stars;
}

int ClearedStages(const Stages& stages, int cityId) {
    return static_cast<int>(std::count_if(stages.begin(), stages.end(), [&](const p_stage_info& s) {
        return s._city_id() == cityId && s._clear_time() > 0;
    }));
}

int ClaimCount(const Claims& claims, int type, int collectionId) {
    return static_cast<int>(std::count_if(claims.begin(), claims.end(), [&](const p_collection_info& c) {
        return c._collection_type() == type && c._collection_id() == collectionId;
    }));
}

// Level claims are counted by character, not by collection id, because each level of a character
// has its own reference row. The count therefore stands for how many levels have been claimed.
int LevelClaimCount(const Claims& claims, int characterId) {
    return static_cast<int>(std::count_if(claims.begin(), claims.end(), [&](const p_collection_info& c) {
        return c._collection_type() == kLevel && c._character_id() == characterId;
    }));
}

bool CheckCountry(const Refs& refs, const Claims& claims, const Stages& stages) {
    for (const r_collection_reward& ref : OfType(refs, kCountry)) {
        // The number of claim rows serves as the index of the next milestone. With one claim, k is
        // 1 and the stars are held against the second need; with three, nothing is left and
        // indexing would run past the array.
        const int k = ClaimCount(claims, kCountry, ref._collection_id());
        if (k >= 3) continue;
        if (CountryStars(stages, ref._country_id(), false) >= Needs(ref)[static_cast<std::size_t>(k)])
            return true;
    }
    return false;
}

// True at the first unclaimed set whose used member places are all made. The claim test comes
// first, so a claimed set can't raise the mark again.
bool CheckTheme(const Refs& refs, const Claims& claims, const Characters& characters) {
    for (const r_collection_reward& ref : OfType(refs, kTheme)) {
        if (HasClaim(claims, kTheme, ref._collection_id())) continue;
        const auto members = Members(ref);
        if (std::all_of(members.begin(), members.end(),
                        [&](int m) { return m == 0 || IsMade(characters, m); }))
            return true;
    }
    return false;
}

bool CheckLandmark(const Refs& refs, const Claims& claims, const Stages& stages) {
    for (const r_collection_reward& ref : OfType(refs, kLandmark)) {
        // For a landmark row _thema_character_id1 holds the city id. The test is for equality with
        // kCityStages, the same as in LandmarkState, so mark and row agree.
        if (ClearedStages(stages, ref._thema_character_id1()) == kCityStages &&
            !HasClaim(claims, kLandmark, ref._collection_id()))
            return true;
    }
    return false;
}

bool CheckLevel(const Claims& claims, const Characters& characters) {
    for (const p_character_info& c : characters) {
        if (c._character_level() == 0) continue;
        // One claim is due per level reached: a level 3 character with two claims raises the mark,
        // with three it doesn't.
        if (LevelClaimCount(claims, c._character_id()) < c._character_level()) return true;
    }
    return false;
}

// Looks only at sets that contain the character, and ignores claims. For members 4, 7, 9 and 0
// with 4 and 9 made, character 7 gives true, since 0 is skipped and 7 counts as made.
bool ThemeCompletedBy(const Refs& refs, const Characters& characters, int characterId) {
    for (const r_collection_reward& ref : OfType(refs, kTheme)) {
        const auto members = Members(ref);
        if (std::find(members.begin(), members.end(), characterId) == members.end()) continue;
        if (std::all_of(members.begin(), members.end(),
                        [&](int m) { return m == 0 || m == characterId || IsMade(characters, m); }))
            return true;
    }
    return false;
}

// The column name comes from this fixed list, so no caller text enters the statement. A kind of 0,
// which KindOf gives for Panel::None, yields an empty string.
std::string ClearStatement(int kind) {
    const char* column = nullptr;
    switch (kind) {
        case kNormal:
            column = "normal_new";
            break;
        case kCountry:
            column = "country_new";
            break;
        case kTheme:
            column = "theme_new";
            break;
        case kLandmark:
            column = "landmark_new";
            break;
        case kLevel:
            column = "level_new";
            break;
        default:
            return {};
    }
    return std::string("update p_collection_newcheck SET ") + column + " = 0;\n";
}

std::array<SlotState, 3> CountrySlots(const r_collection_reward& ref, int stars, const Claims& claims) {
    std::array<SlotState, 3> slots{};
    const auto needs = Needs(ref);
    // A slot locks from the first need the stars miss.
    bool locked = false;
    for (std::size_t i = 0; i < 3; ++i) {
        // Once locked, the later slots stay locked even if their own need is lower. With needs 10,
        // 20, 30 and 20 stars the result is Open, Open, Locked.
        locked = locked || stars < needs[i];
        slots[i] = locked ? SlotState::Locked : SlotState::Open;
    }
    // Claims are applied last so that a paid slot shows as Claimed even when the stars would lock
    // it. A country has one row per paid slot, so the loop gathers them all.
    for (const p_collection_info& claim : claims) {
        if (claim._collection_type() != kCountry || claim._collection_id() != ref._collection_id()) continue;
        const auto claimed = ClaimedSlots(claim);
        for (std::size_t i = 0; i < 3; ++i)
            if (claimed[i]) slots[i] = SlotState::Claimed;
    }
    return slots;
}

// The claim is tested before the members, so a paid set stays Claimed whatever the character list
// says.
SlotState ThemeState(const r_collection_reward& ref, const Characters& characters, const Claims& claims) {
    if (HasClaim(claims, kTheme, ref._collection_id())) return SlotState::Claimed;
    const auto members = Members(ref);
    const bool complete =
        std::all_of(members.begin(), members.end(), [&](int m) { return m == 0 || IsMade(characters, m); });
    return complete ? SlotState::Open : SlotState::Locked;
}

SlotState LandmarkState(const r_collection_reward& ref, int cleared, const Claims& claims) {
    if (cleared != kCityStages) return SlotState::Locked;
    return HasClaim(claims, kLandmark, ref._collection_id()) ? SlotState::Claimed : SlotState::Open;
}

// Works from the number of claims, taken as the last level claimed. With no claims the row is open
// and characterLevel isn't consulted; with four claims it opens at level 5; from kTopLevel claims
// on it is finished.
SlotState LevelState(int claimCount, int characterLevel) {
    if (claimCount >= kTopLevel) return SlotState::Claimed;
    if (claimCount == 0) return SlotState::Open;
    return characterLevel >= claimCount + 1 ? SlotState::Open : SlotState::Locked;
}

// The clamp keeps a finished row on a real level: 4 claims give 5, and 15 claims give 15 rather
// than 16.
int NextLevel(int claimCount) {
    return std::clamp(claimCount + 1, 1, kTopLevel);
}

// Level rows keep the grade in _reward1_need_count and the level in _reward2_need_count. The first
// match is returned as a copy, so it outlives refs.
std::optional<r_collection_reward> LevelReward(const Refs& refs, int grade, int level) {
    for (const r_collection_reward& r : refs)
        if (r._collection_type() == kLevel && r._reward1_need_count() == grade &&
            r._reward2_need_count() == level)
            return r;
    return std::nullopt;
}

// The numbers are meant for rising order, so subtracting puts high values first. For Level, next
// level 3 and grade 2 give {7, 3}; next level 12 and grade 5 give {-2, 0}, as levels above 10 turn
// negative.
std::pair<int, int> LevelSortPair(LevelOrder order, int nextLevel, int grade) {
    switch (order) {
        case LevelOrder::Level:
            return {10 - nextLevel, 5 - grade};
        case LevelOrder::LevelAscend:
            return {nextLevel, 5 - grade};
        case LevelOrder::Grade:
            return {5 - grade, 10 - nextLevel};
        case LevelOrder::GradeAscend:
            return {grade, nextLevel};
    }
    return {0, 0};
}

// Joins the numbers without separator or padding, so {10, 4} becomes "104". Sorting by this text
// differs from sorting by the pair.
std::string LevelSortName(std::pair<int, int> pair) {
    return std::to_string(pair.first) + std::to_string(pair.second);
}

std::vector<r_buff> ReduceBuffs(const std::vector<r_buff>& rows) {
    return ReduceCollectionBuffs(rows);
}

std::string BuffValueText(int calculationType, float value, const UnitTexts& units) {
    // nearbyint rounds a half to the even neighbour in the default rounding mode.
    const double hundredths = std::nearbyint(static_cast<double>(value) * 100.0);
    return UnitNaming(calculationType, 0, static_cast<float>(hundredths / 100.0), units);
}

// Only 0 to 9 get a leading zero; negative numbers and larger ones are printed as they are.
std::string TwoDigits(int value) {
    if (value >= 0 && value < 10) return "0" + std::to_string(value);
    return std::to_string(value);
}

std::string MadeCountText(int made, int total, const std::string& divide) {
    return "[3bff4d]" + TwoDigits(made) + "[-]" + divide + std::to_string(total);
}

// Splits the rows around the made count. With made at 4, conditions up to 4 are reached, 5 and 6
// are ahead, and upToNext holds everything up to 6.
BuffView ViewBuffs(const std::vector<r_buff>& rows, int made) {
    BuffView view;
    auto byCondition = [](const r_buff& a, const r_buff& b) {
        return a._buff_condition() < b._buff_condition();
    };
    auto byId = [](const r_buff& a, const r_buff& b) { return a._buff_id() < b._buff_id(); };
    std::vector<r_buff> reached, ahead, upToNext;
    for (const r_buff& r : rows) {
        if (r._buff_condition() <= made) reached.push_back(r);
        if (r._buff_condition() > made && r._buff_condition() <= made + 2) ahead.push_back(r);
        if (r._buff_condition() <= made + 2) upToNext.push_back(r);
    }
    // Must run before the sort below, because the box keeps the table order while the popup's list
    // is reordered.
    view.box = ReduceBuffs(reached);
    std::stable_sort(reached.begin(), reached.end(), byCondition);
    std::stable_sort(ahead.begin(), ahead.end(), byCondition);
    // After the sort the last reached row has the highest condition; with none reached, 1 stands
    // in, so no back() is taken on an empty list. Made 4 with highest condition 3 shows "03/03",
    // and made 0 with nothing reached shows "00/01".
    const int c = reached.empty() ? 1 : reached.back()._buff_condition();
    view.countText = "[FFEF3B]" + TwoDigits(std::min(made, c)) + "[-]/" + TwoDigits(c);
    view.current = ReduceBuffs(reached);
    // Reduction depends on condition order, so sorting by id has to come after it. The stable sort
    // keeps rows of equal id in their reduced order.
    std::stable_sort(view.current.begin(), view.current.end(), byId);
    view.hasNext = !ahead.empty();
    // From here on ahead has at least one row, which the back() call below needs.
    if (!view.hasNext) return view;
    view.nextCountText = "[FFEF3B]" + TwoDigits(made) + "[-]/" + TwoDigits(ahead.back()._buff_condition());
    std::vector<r_buff> next = ReduceBuffs(upToNext);
    std::stable_sort(next.begin(), next.end(), byId);
    // A reduced row whose condition is above made is flagged as still ahead; the others are
    // already in force and are listed alongside.
    for (const r_buff& r : next) view.next.emplace_back(r, r._buff_condition() > made);
    return view;
}

// A country slot counts from 1 and is returned even if its id is 0; a slot outside 1 to 3 gives
// none. Other kinds pass over empty slots, so ids 0, 8, 9 mail the second.
std::optional<RewardAmount> MailedReward(const ClaimRequest& request) {
    const auto slots = Slots(request.ref);
    if (request.kind == kCountry) {
        if (request.slot < 1 || request.slot > 3) return std::nullopt;
        return slots[static_cast<std::size_t>(request.slot - 1)];
    }
    for (const RewardAmount& slot : slots)
        if (slot.id != 0) return slot;
    return std::nullopt;
}

// Kind and collection id must match first. After that a country looks at its own slot, a level row
// at its character, and for the remaining kinds any matching row is enough.
bool AlreadyClaimed(const ClaimRequest& request, const Claims& claims) {
    const int id = request.ref._collection_id();
    for (const p_collection_info& claim : claims) {
        if (claim._collection_type() != request.kind || claim._collection_id() != id) continue;
        if (request.kind == kCountry) {
            if (request.slot >= 1 && request.slot <= 3 &&
                ClaimedSlots(claim)[static_cast<std::size_t>(request.slot - 1)])
                return true;
        } else if (request.kind == kLevel) {
            if (claim._character_id() == request.characterId) return true;
        } else {
            return true;
        }
    }
    return false;
}

// Unlike the new-mark check, a country counts only cleared stages here. Kinds without a rule,
// kNormal among them, are refused.
bool ProgressReached(const ClaimRequest& request, const Stages& stages, const Characters& characters) {
    switch (request.kind) {
        case kCountry: {
            if (request.slot < 1 || request.slot > 3) return false;
            return CountryStars(stages, request.ref._country_id(), true) >=
                   Needs(request.ref)[static_cast<std::size_t>(request.slot - 1)];
        }
        case kTheme: {
            const auto members = Members(request.ref);
            return std::all_of(members.begin(), members.end(),
                               [&](int m) { return m == 0 || IsMade(characters, m); });
        }
        // Accepts ten or more cleared stages, while LandmarkState opens the row at exactly ten.
        case kLandmark:
            return ClearedStages(stages, request.ref._thema_character_id1()) >= kCityStages;
        case kLevel: {
            // An unlisted character gives null and is refused. For a level row,
            // _reward2_need_count is the level being claimed.
            const p_character_info* c = FindCharacter(characters, request.characterId);
            return c != nullptr && c->_character_level() >= request.ref._reward2_need_count();
        }
        default:
            return false;
    }
}

std::string ClaimScript(const ClaimRequest& request, const ClaimScriptInputs& in) {
    std::string script;
    const std::optional<RewardAmount> mailed = MailedReward(request);
    // With no reward to mail, the script still records the claim, so the reward counts as taken.
    if (mailed) {
        script += MailInsertLine({in.playerUid, mailed->id, in.currencyName, mailed->amount, in.now,
                                  MailExpiry(in.now), in.title}) +
                  "\n";
    }
    std::array<RewardAmount, 3> written = Slots(request.ref);
    // For slot 2 only index 1 survives, so the claim row names the paid milestone alone and
    // ClaimedSlots can read it back. Other kinds record all three slots.
    if (request.kind == kCountry) {
        for (std::size_t i = 0; i < 3; ++i)
            if (static_cast<int>(i) != request.slot - 1) written[i] = {};
    }
    // The character id is written only for level claims, since LevelClaimCount and AlreadyClaimed
    // match on it; other kinds store 0. The row takes the same time as the mail.
    script += InsertLine("p_collection_info")
                  .Int("player_uid", in.playerUid)
                  .Int("collection_id", request.ref._collection_id())
                  .Int("collection_type", request.ref._collection_type())
                  .Int("character_id", request.kind == kLevel ? request.characterId : 0)
                  .Int("reward1_id", written[0].id)
                  .Int("reward1_amount", written[0].amount)
                  .Int("reward2_id", written[1].id)
                  .Int("reward2_amount", written[1].amount)
                  .Int("reward3_id", written[2].id)
                  .Int("reward3_amount", written[2].amount)
                  .Date("rewardedTime", in.now)
                  .Line() +
              "\n";
    script += kRaiseMailBadge;
    return script;
}

// Slot and character are zeroed for kinds that don't use them, so a leftover value in the request
// can't make two keys for one reward.
ClaimsInFlight::Key ClaimsInFlight::KeyOf(const ClaimRequest& request) {
    return {request.kind, request.ref._collection_id(), request.kind == kCountry ? request.slot : 0,
            request.kind == kLevel ? request.characterId : 0};
}

// Covers both the stored claims and the moment before a new row arrives: insert reports false when
// the key is already held. Progress isn't checked here.
bool ClaimsInFlight::TryBegin(const ClaimRequest& request, const Claims& claims) {
    if (AlreadyClaimed(request, claims)) return false;
    return keys_.insert(KeyOf(request)).second;
}

// Needed after each successful TryBegin, whether the claim worked or failed, or the reward stays
// refused. Ending a key that isn't held does nothing.
void ClaimsInFlight::End(const ClaimRequest& request) {
    keys_.erase(KeyOf(request));
}

bool ClaimsInFlight::InFlight(const ClaimRequest& request) const {
    return keys_.count(KeyOf(request)) != 0;
}

// Built on first use and kept for the life of the program, so a claim begun in one list blocks the
// same reward in another.
ClaimsInFlight& SharedClaims() {
    static ClaimsInFlight claims;
    return claims;
}

// Turns a button name into a plan for the caller to carry out; nothing is changed here. An unknown
// name returns the default action, which does nothing.
TabAction DispatchTab(std::string_view name, bool grandParentIsCharTab, bool grandParentIsStampTab) {
    TabAction a;
    // Sets the parts shared by the opening buttons and refreshes exactly one of the two tab marks.
    // It also sets squash, so a main tab must turn that off after the call.
    auto open = [&](Panel p, bool charMark) {
        a.open = p;
        a.refreshChar = charMark;
        a.refreshStamp = !charMark;
        a.feedback = true;
        a.squash = true;
    };
    if (name == "CharacterTap") {
        open(Panel::Normal, true);
        a.changeTabs = true;
        a.squash = false;
    } else if (name == "CharNormal" || (name == "NormalCollectionButton" && grandParentIsCharTab)) {
        // "NormalCollectionButton" appears under both tabs, so its grandparent decides; if both
        // flags were true, this earlier branch would win.
        open(Panel::Normal, true);
    } else if (name == "ThemaCollectionButton") {
        open(Panel::Theme, true);
    } else if (name == "LevelCollectionButton") {
        open(Panel::Level, true);
    } else if (name == "goCharNew") {
        // Panel::None leaves the open panel alone and only asks for the mark refresh and the press
        // feedback.
        open(Panel::None, true);
    } else if (name == "StempTap") {
        open(Panel::Landmark, false);
        a.changeTabs = true;
        a.squash = false;
    } else if (name == "LandmarkCollectionButton") {
        open(Panel::Landmark, false);
    } else if (name == "CountryNormal" || (name == "NormalCollectionButton" && grandParentIsStampTab)) {
        open(Panel::Country, false);
    } else if (name == "goStampNew") {
        open(Panel::None, false);
    } else if (name == "ButtonEffect") {
        a.feedback = true;
        a.squash = true;
    }
    return a;
}

// Mapped by hand because the enum order differs from the kind numbers: Panel::Theme is 2 while
// kTheme is 3, so a cast would pick the wrong kind.
int KindOf(Panel panel) {
    switch (panel) {
        case Panel::Normal:
            return kNormal;
        case Panel::Theme:
            return kTheme;
        case Panel::Level:
            return kLevel;
        case Panel::Country:
            return kCountry;
        case Panel::Landmark:
            return kLandmark;
        case Panel::None:
            break;
    }
    return 0;
}

}  // namespace volix::CollectionRules
