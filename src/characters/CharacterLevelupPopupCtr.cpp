/*
 * Shows what a make, level-up or cap exchange will cost and give, without carrying it out.
 * CharacterSet activates the popup, fills the parts common to both cases, then branches on the
 * level: below the cap it previews the options, at the cap it shows the reward. Both branches turn
 * the other's panels off, because the same object is reused from one opening to the next. Closing
 * goes through ClickLevelupConfirmButton, which waits for the press effect, hides the popup and
 * posts CLOSE_LEVELUP_POPUP.
 */
#include "characters/CharacterLevelupPopupCtr.h"

#include "characters/CharacterInfoCtr.h"
#include "characters/CharacterLinks.h"
#include "characters/CharacterRules.h"
#include "characters/CharacterWidgets.h"
#include "core/EventManager.h"
#include "core/Message.h"
#include "core/PopupTexts.h"
#include "engine/Handle.h"
#include "engine/Log.h"
#include "server/GameDataManager.h"
#include "services/EffectManager.h"
#include "ui/Find.h"

namespace volix {

using engine::GameObject;
namespace W = CharacterWidgets;

void CharacterLevelupPopupCtr::OnCreate() {
    GameObject& self = GetGameObject();
    const std::string currency = Links().CurrencyAtlas();
    W::SetSprite(&self, "Reward/Icon", currency, "");
    W::SetSprite(&self, "MaxLevelReward/RewardBG/Sprite", currency, "");
    engine::Handle<CharacterLevelupPopupCtr> handle(this);
    // Despite its name, the handler behind CloseButton only closes the popup; no step is started
    // by it.
    W::BindClick(ui::FindObject(&self, "CloseButton"), [handle](GameObject& go) {
        if (handle) handle->ClickLevelupConfirmButton(go);
    });
}

void CharacterLevelupPopupCtr::CharacterSet(const p_character_info& info) {
    GameObject& self = GetGameObject();
    self.SetActive(true);
    const Message& m = Message::Ins();
    const int grade = info._character_grade();
    const int level = info._character_level();
    const std::string atlas = Links().CharacterAtlas(info._character_id());
    W::FillCharacterPair(self, info, atlas);
    W::SetText(&self, "Character_1/Label", m.CHARACTER_LEVEL + std::to_string(level));
    W::SetText(&self, "Character_2/Label", m.CHARACTER_LEVEL + std::to_string(level + 1));
    W::SetText(&self, "Progress/Label",
               "[3bff4d]" + CharacterRules::TwoDigits(info._piece_count()) + "[-]/" +
                   std::to_string(info._need_piece()));

    GameDataManager& data = GameDataManager::Ins();
    // Static, so the reference below has an empty table to bind to when the price data is absent.
    static const std::vector<r_need_piece> kNoNeeds;
    const std::vector<r_need_piece>& needs = data.RefNeedPiece ? *data.RefNeedPiece : kNoNeeds;
    // The same lookup PlanStep uses, so the figure shown matches the one charged: at level 4 both
    // read the grade's row for level 5.
    const std::optional<int> price = CharacterRules::StepPrice(needs, grade, level);
    if (!price) engine::LogWarning("characters: no price row for grade " + std::to_string(grade));
    GameObject* confirmLabel = ui::FindObject(&self, "ConfirmButton/Label");
    // Switches the confirm button between a coin with a price and a bare label. The label moves
    // aside for the coin and returns to the origin without it; when the price is hidden, the text
    // is left for the caller to set.
    auto showPrice = [&](bool shown) {
        W::SetActive(&self, "ConfirmButton/Sprite", shown);
        if (shown) W::SetText(&self, "ConfirmButton/Label", FormatThousands(price.value_or(0)));
        if (confirmLabel != nullptr)
            confirmLabel->SetLocalPosition(shown ? engine::Vector3{39, 3, 0} : engine::Vector3{});
    };
    if (level != CharacterRules::kMaxLevel) {
        showPrice(true);
        W::SetActive(&self, "MaxLevelReward", false);
        W::SetActive(&self, "MainOption", true);
        W::SetActive(&self, "SubOption", true);
        W::SetText(&self, "Background/Label", m.CHARACTER_TITLE_LEVEL_UP);
        W::SetActive(&self, "Reward", false);
        static const std::vector<r_character_skill> kNone;
        W::FillOptionPreview(self, info, level, data.RefCharacterSkill ? *data.RefCharacterSkill : kNone);
    } else {
        // The price shown is the one the exchange charges; a free exchange just confirms.
        const bool priced = price.value_or(0) > 0;
        showPrice(priced);
        // showPrice(false) leaves the label's old text in place, so it must be replaced here.
        if (!priced) W::SetText(&self, "ConfirmButton/Label", m.LABEL_OK);
        W::SetActive(&self, "MaxLevelReward", true);
        W::SetActive(&self, "MainOption", false);
        W::SetActive(&self, "SubOption", false);
        const bool gold = info._max_level_reward() == CharacterRules::kRewardGold;
        W::SetText(&self, "Background/Label", gold ? m.CHARACTER_TITLE_GOLD : m.CHARACTER_TITLE_MAKING);
        // Overwrites the level + 1 text set above, because an exchange leaves the character at the
        // cap.
        W::SetText(&self, "Character_2/Label", m.CHARACTER_LEVEL + std::to_string(CharacterRules::kMaxLevel));
        W::SetText(&self, "MaxLevelReward/RewardBG/Label",
                   m.COUNT + " " + FormatThousands(info._reward_amount()));
        W::SetSprite(&self, "MaxLevelReward/RewardBG/Sprite", "", std::to_string(info._max_level_reward()),
                     true);
    }
    EventManager::Ins().PostNotification(EVENT_TYPE::OPEN_LEVELUP_POPUP, this);
}

void CharacterLevelupPopupCtr::ClosePopup() {
    GameObject& self = GetGameObject();
    // The arrows are switched off along with the popup, so they are not still on from this
    // character when it is next opened.
    W::SetActive(&self, "MainOption/Option_2/LevelUp/Arrow", false);
    W::SetActive(&self, "MainOption/Option_3/LevelUp/Arrow", false);
    self.SetActive(false);
}

void CharacterLevelupPopupCtr::ClickLevelupConfirmButton(GameObject& go) {
    // Hosted on the screen: this popup hides itself before the routine ends.
    engine::Component* host = GetGameObject().FindInParents<CharacterInfoCtr>();
    // Outside a character screen there is no other host, so the popup runs the routine itself.
    if (host == nullptr) host = this;
    host->StartRoutine(CoClickLevelupConfirmButton(&go));
}

engine::Routine CharacterLevelupPopupCtr::CoClickLevelupConfirmButton(GameObject* go) {
    engine::Routine press = EffectManager::Ins().ClickButton(go, true);
    co_await std::move(press);
    // Hidden before the event is posted, so listeners find the popup already closed.
    ClosePopup();
    EventManager::Ins().PostNotification(EVENT_TYPE::CLOSE_LEVELUP_POPUP, this);
}

}  // namespace volix
