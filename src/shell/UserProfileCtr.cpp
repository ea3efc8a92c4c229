/*
 * Fills and shows a popup about another player from one asynchronous server answer. Init clears
 * the old character, raises the loading indicator and sends the request; OnProfile lowers the
 * indicator again and, if a player was found, writes the labels while the panel is transparent.
 * The ranks are written straight from the answer, but the character part reads characterInfo_,
 * which therefore has to be set first. Closing only posts USER_PROFILE_CLOSE once the button
 * feedback is over; nothing here hides the popup itself.
 */
#include "shell/UserProfileCtr.h"

#include <cstdio>
#include <utility>

#include "core/EventManager.h"
#include "core/Message.h"
#include "core/PopupTexts.h"
#include "engine/Log.h"
#include "server/GameDataManager.h"
#include "services/EffectManager.h"
#include "services/PopUpManager.h"
#include "ui/Controls.h"
#include "ui/Find.h"
#include "ui/Label.h"
#include "ui/Sprite.h"
#include "ui/Widget.h"
#include "ui/WidgetSteps.h"

namespace volix {

using engine::GameObject;
using engine::Handle;

namespace {

using ui::WidgetSteps::SetText;

// The thresholds are inclusive in RankText: a stage rank of 1000 prints as "1000", while 1001 with
// a percentage of 12.5 prints as "12.50%". The weekly rank switches earlier, so 101 is already
// shown as a percentage.
constexpr int kStageRankThreshold = 1000;
constexpr int kStarRankThreshold = 1000;
constexpr int kWeeklyRankThreshold = 100;

}  // namespace

void UserProfileCtr::OnCreate() {
    GameObject& self = GetGameObject();
    // The skill table is taken once, at creation, and may be null, so both readers of skills_ test
    // it first.
    skills_ = GameDataManager::Ins().RefCharacterSkill;
    panel_ = self.Get<ui::Panel>();
    closeButton_ = ui::FindObject(&self, "CloseButton");
    nickname_ = ui::Find<ui::Label>(self, "Panel/InfoPanel/UserName/Nickname");
    charCount_ = ui::Find<ui::Label>(self, "Panel/InfoPanel/CharCount/Count");
    clearRank_ = ui::Find<ui::Label>(self, "Panel/InfoPanel/ClearRank/Count");
    starRank_ = ui::Find<ui::Label>(self, "Panel/InfoPanel/StarRank/Rank");
    starCount_ = ui::Find<ui::Label>(self, "Panel/InfoPanel/StarRank/Count");
    starIcon_ = ui::Find<ui::Sprite>(self, "Panel/InfoPanel/StarRank/Count/Sprite");
    weeklyRank_ = ui::Find<ui::Label>(self, "Panel/InfoPanel/WeeklyRank/Rank");
    weeklyScore_ = ui::Find<ui::Label>(self, "Panel/InfoPanel/WeeklyRank/Score");
    weeklyIcon_ = ui::Find<ui::Sprite>(self, "Panel/InfoPanel/WeeklyRank/Score/Sprite");
    characterSprite_ = ui::Find<ui::Sprite>(self, "Panel/CharacterPanel/CharacterImage/CharacterSprite");
    characterGrade_ = ui::Find<ui::Sprite>(self, "Panel/CharacterPanel/CharacterImage/CharacterGrade");
    characterLevel_ = ui::Find<ui::Label>(self, "Panel/CharacterPanel/CharacterImage/CharacterLevel");
    characterName_ = ui::Find<ui::Label>(self, "Panel/CharacterPanel/InfoBox/CharacterName/Label");
    characterStat_ = ui::Find<ui::Label>(self, "Panel/CharacterPanel/InfoBox/CharacterStat");

    // The callback holds a handle instead of a bare pointer, so a click that arrives after the
    // component is gone does nothing.
    Handle<UserProfileCtr> me(this);
    ui::WidgetSteps::AddClick(closeButton_.Get(), [me](GameObject& button) {
        if (me) me->ClickCloseButton(&button);
    });
}

// Resetting characterInfo_ keeps CharacterInfo() from returning the previous player's character
// while the request is under way. The indicator is raised before the request, so even an answer
// delivered at once posts its INACTIVE after the ACTIVE.
void UserProfileCtr::Init(int oppUid, int type) {
    characterInfo_ = p_character_info{};
    EventManager::Ins().PostNotification(EVENT_TYPE::LIGHT_LOADING_ACTIVE, this);
    Handle<UserProfileCtr> me(this);
    GameDataManager::Ins().GetUserInfo(oppUid, type, [me](std::optional<o_user_info> info) {
        if (me) me->OnProfile(info);
    });
}

void UserProfileCtr::OnProfile(const std::optional<o_user_info>& info) {
    if (!info) {
        // No such player: nothing to show, but the indicator must not stay up.
        engine::LogWarning("profile: the server knows no such player");
        EventManager::Ins().PostNotification(EVENT_TYPE::LIGHT_LOADING_INACTIVE, this);
        return;
    }
    // The object becomes active at alpha 0 and gets alpha 1 as the very last step, so neither the
    // previous player's texts nor half-filled labels are seen.
    GetGameObject().SetActive(true);
    if (ui::Panel* panel = panel_.Get()) panel->SetAlpha(0);
    UpdateUserInfo(*info);
    // UpdateCharacterDetailPanel takes no argument and reads this member, so the assignment has to
    // come before the call.
    characterInfo_ = info->select_character;
    UpdateCharacterDetailPanel();
    EventManager::Ins().PostNotification(EVENT_TYPE::LIGHT_LOADING_INACTIVE, this);
    if (ui::Panel* panel = panel_.Get()) panel->SetAlpha(1);
}

// Rank 0 would print as "0" here; UpdateUserInfo replaces it with a dash before calling. The
// percentage is printed as it arrives, without being multiplied by 100.
std::string UserProfileCtr::RankText(int rank, float percent, int threshold) {
    if (rank <= threshold) return std::to_string(rank);
    char text[32];
    std::snprintf(text, sizeof text, "%.2f%%", static_cast<double>(percent));
    return text;
}

void UserProfileCtr::UpdateUserInfo(const o_user_info& info) {
    SetText(nickname_, info._nickname());
    // Without a loaded character table the total is shown as 0 instead of failing.
    const auto refs = GameDataManager::Ins().RefCharacterNorm;
    const std::size_t characters = refs ? refs->size() : 0;
    SetText(charCount_, "[ff8d00]" + std::to_string(info._have_character()) + "[-][ba8f64]/" +
                            std::to_string(characters));
    // Rank 0 stands for "no rank": the stage is dashed out too, even if the answer carries a
    // cleared stage.
    if (info._stage_rank() == 0)
        SetText(clearRank_, "[ff8d00]- [-][ba8f64](STAGE - )");
    else
        SetText(clearRank_, "[ff8d00]" +
                                RankText(info._stage_rank(), info._stage_rank_per(), kStageRankThreshold) +
                                " [-][ba8f64](STAGE " + std::to_string(info._clear_stage()) + ")");
    // The star text spans two labels: the parenthesis opened in starRank_ is closed in starCount_,
    // so both must be written together. Rank 5 with 320 stars gives "5 (" and "320)"; no rank
    // gives "- (" and " - )". The weekly rank and score below are split the same way.
    const bool noStarRank = info._star_rank() == 0;
    SetText(starRank_,
            "[ff8d00]" +
                (noStarRank ? "-" : RankText(info._star_rank(), info._star_rank_per(), kStarRankThreshold)) +
                " [-][ba8f64](");
    SetText(starCount_, noStarRank ? " - )" : std::to_string(info._star_count()) + ")");
    if (ui::Label* l = starCount_.Get()) l->MakePixelPerfect();
    const bool noWeeklyRank = info._weekly_rank() == 0;
    SetText(weeklyRank_, "[ff8d00]" +
                             (noWeeklyRank ? "-"
                                           : RankText(info._weekly_rank(), info._weekly_rank_per(),
                                                      kWeeklyRankThreshold)) +
                             " [-][ba8f64](");
    SetText(weeklyScore_, noWeeklyRank ? " - )" : FormatThousands(info._weekly_score()) + ")");
    if (ui::Label* l = weeklyScore_.Get()) l->MakePixelPerfect();
}

void UserProfileCtr::UpdateCharacterDetailPanel() {
    const p_character_info& c = characterInfo_;
    SetText(characterName_, c._character_name());
    if (ui::Sprite* sprite = characterSprite_.Get()) {
        const PopupHooks& hooks = PopUpManager::Instance().hooks;
        // The atlas hook is optional, with "Character" as the fallback. The sprite name is the
        // character id looked up in that atlas, so the atlas is set first and the sizing comes
        // last.
        sprite->SetAtlas(hooks.characterAtlas ? hooks.characterAtlas(c._character_id()) : "Character");
        sprite->SetSpriteName(std::to_string(c._character_id()));
        sprite->MakePixelPerfect();
    }
    SetText(characterLevel_, Message::Ins().CHARACTER_LEVEL + std::to_string(c._character_level()));
    if (ui::Sprite* grade = characterGrade_.Get()) grade->SetSpriteName(std::to_string(c._character_grade()));

    const int options[] = {c._character_option1(), c._character_option2(), c._character_option3(),
                           c._character_option4(), c._character_option5()};
    std::string stat;
    // Builds five lines with four line breaks. The first option gets a skill line even when it is
    // 0, the others show "-" for 0: options 7, 0, 9, 0, 0 give a skill line, "-", a skill line,
    // "-", "-". An id without a skill row leaves the name empty.
    for (int i = 0; i < 5; ++i) {
        const int option = options[i];
        if (i == 0 || option != 0) {
            std::string name;
            if (skills_)
                for (const r_character_skill& skill : *skills_)
                    if (skill._skill_id() == option) name = skill._skill_name();
            stat += "[fff000] " + name + GetBonusPercentage(option, c._character_level()) + "[-]";
        } else {
            stat += "-";
        }
        if (i < 4) stat += "\n";
    }
    SetText(characterStat_, stat);
}

// The level indexes the skill's values directly, without subtracting one: with 10 values, levels 0
// to 9 yield a figure and level 10 yields an empty string.
std::string UserProfileCtr::GetBonusPercentage(int aOptionID, int aLevel) const {
    if (skills_)
        for (const r_character_skill& skill : *skills_) {
            if (skill._skill_id() != aOptionID) continue;
            const auto& values = skill._skill_value();
            // A level outside the skill's values shows no figure.
            if (aLevel < 0 || aLevel >= static_cast<int>(values.size())) return "";
            return UnitNaming(skill._calculation_type(), values[static_cast<std::size_t>(aLevel)]);
        }
    // An option with no skill row shows its line without a figure.
    return "";
}

std::string UserProfileCtr::UnitNaming(int aCalculationType, float aRate) {
    const Message& m = Message::Ins();
    // The volix:: qualifier is required: inside the class the plain name finds this two-parameter
    // member and hides the free function.
    return volix::UnitNaming(aCalculationType, 0, aRate, {m.STORE_COUNT, m.MAIL_HOUR, m.MAIL_SECOND});
}

void UserProfileCtr::ClickCloseButton(GameObject* button) {
    StartRoutine(CoClickCloseButton(Handle<GameObject>(button)));
}

// The handle lets the wait outlast the button. The close event is posted after the feedback has
// finished, so the press is seen before a listener takes the popup away.
engine::Routine UserProfileCtr::CoClickCloseButton(Handle<GameObject> button) {
    engine::Routine feedback = EffectManager::Ins().ClickButton(button.Get(), false);
    co_await std::move(feedback);
    EventManager::Ins().PostNotification(EVENT_TYPE::USER_PROFILE_CLOSE, this);
}

}  // namespace volix
