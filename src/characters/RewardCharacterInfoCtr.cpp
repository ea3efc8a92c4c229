/*
 * Fills a character popup either as a reward or as plain information. Both entry points go through
 * Open, which shows the object, posts the open event and loads the reference row, and then through
 * UpdateCharacterDetailPanel, which draws from that row. The reward path also hides the exhaust
 * gas object, and CheckBusGas brings it back. Closing posts an event after the press effect and
 * does not hide the popup here.
 */
#include "characters/RewardCharacterInfoCtr.h"

#include "characters/CharacterLinks.h"
#include "characters/CharacterRules.h"
#include "characters/CharacterWidgets.h"
#include "core/EventManager.h"
#include "core/Message.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "server/GameDataManager.h"
#include "services/EffectManager.h"
#include "ui/Find.h"

namespace volix {

using engine::GameObject;
namespace W = CharacterWidgets;

void RewardCharacterInfoCtr::OnCreate() {
    if (GameObject* root = GetEngine().FindObject("UI Root"))
        goPieceInfoPanel =
            engine::Handle<GameObject>(root->Find("ReadyToPlay/PlayInfoPanel/UpPanel/PieceInfoPanel"));
    engine::Handle<RewardCharacterInfoCtr> handle(this);
    W::BindClick(ui::FindObject(&GetGameObject(), "CloseButton"), [handle](GameObject& go) {
        if (handle) handle->ClickCloseButton(go);
    });
}

// Must run before UpdateCharacterDetailPanel, which reads refCharacterInfo. The loop has no early
// exit, so if two rows shared an id the later one would be kept.
void RewardCharacterInfoCtr::Open(int characterID, bool reward) {
    GetGameObject().SetActive(true);
    const Message& m = Message::Ins();
    W::SetText(&GetGameObject(), "Title", reward ? m.REWARD_TITLE : m.INFO_TITLE);
    EventManager::Ins().PostNotification(EVENT_TYPE::REWARD_CHARACTER_POPUP_OPEN, this);
    bool found = false;
    if (auto refs = GameDataManager::Ins().RefCharacterNorm) {
        for (const r_character_norm& ref : *refs) {
            if (ref._character_id() != characterID) continue;
            refCharacterInfo = ref;
            found = true;
        }
    }
    if (!found)
        engine::LogWarning("characters: no reference row for character " + std::to_string(characterID));
}

// Works out ownership from the player's own list, while InitInfo takes it from the caller. A list
// not yet loaded counts as not owned.
void RewardCharacterInfoCtr::InitReward(int characterID) {
    // The lookup is repeated on later calls for as long as the handle is empty, so the icon may
    // appear in the scene after this popup was made.
    if (!goExhaustGas) {
        if (GameObject* icon = GetEngine().FindObject("StageIcon"))
            goExhaustGas = engine::Handle<GameObject>(icon->Find("BusSprite/ExhaustGas"));
    }
    if (GameObject* gas = goExhaustGas.Get()) gas->SetActive(false);
    Open(characterID, true);
    auto owned = GameDataManager::Ins().PlayerCharacterInfoList;
    UpdateCharacterDetailPanel(owned && CharacterRules::FindOwned(*owned, characterID) != nullptr);
}

void RewardCharacterInfoCtr::InitInfo(int characterID, bool isHave) {
    Open(characterID, false);
    UpdateCharacterDetailPanel(isHave);
}

// Draws frame, grade, name, portrait, piece count and stat rows from refCharacterInfo. The
// portrait depends on isHave or the scene state; the real piece count also needs the player's own
// row.
void RewardCharacterInfoCtr::UpdateCharacterDetailPanel(bool isHave) {
    GameObject& self = GetGameObject();
    GameDataManager& data = GameDataManager::Ins();
    const r_character_norm& ref = refCharacterInfo;
    const int grade = ref._character_grade();
    const std::string image = "Panel/InnerPanel/CharacterImage";
    W::SetSprite(&self, image, "", W::CHARACTER_FRAME + std::to_string(grade));
    W::SetSprite(&self, image + "/CharacterGrade", "", std::to_string(grade));
    W::SetText(&self, "Panel/InnerPanel/CharacterName/Label", ref._character_name());
    // Pieces needed for this grade, from the row looked up with 1 as the last argument. It stays 0
    // when the table or the row is absent, and is used where the player's own row is not.
    int need = 0;
    if (data.RefNeedPiece) {
        if (const r_need_piece* row = CharacterRules::FindNeedPiece(*data.RefNeedPiece, grade, 1))
            need = row->_need_piece();
    }
    // The scene state comes through an optional callback; with none set, 0 is used.
    const int state = Links().mainSceneState ? Links().mainSceneState() : 0;
    const bool mapView =
        state == CharacterLinks::kOPEN_STAGE_SELECT || state == CharacterLinks::kOPEN_READY_TO_PLAY;
    const std::string piece = image + "/CurrentCharacterPieceCnt/CountLabel";
    const p_character_info* owned =
        data.PlayerCharacterInfoList
            ? CharacterRules::FindOwned(*data.PlayerCharacterInfoList, ref._character_id())
            : nullptr;
    // On the stage select and ready-to-play screens the real portrait appears even for a character
    // the player does not have.
    if (isHave || mapView) {
        W::SetSprite(&self, image + "/CharacterSprite", Links().CharacterAtlas(ref._character_id()),
                     std::to_string(ref._character_id()), true);
        // Those two screens show 0 of the table's need even for an owned character. Elsewhere, an
        // owned character with 12 pieces out of 30 reads 12/30, with both numbers from the
        // player's row. The null test also covers a caller that passes isHave for a character
        // absent from the list.
        if (mapView || owned == nullptr)
            W::SetText(&self, piece, "[3bff4d]0[-]/" + std::to_string(need));
        else
            W::SetText(&self, piece,
                       "[3bff4d]" + CharacterRules::TwoDigits(owned->_piece_count()) + "[-]/" +
                           std::to_string(owned->_need_piece()));
    } else {
        // Not owned and outside those screens: the picture named "0" stands in for the portrait.
        W::SetSprite(&self, image + "/CharacterSprite", Links().CharacterAtlas(0), "0", true);
        W::SetText(&self, piece, "[3bff4d]0[-]/" + std::to_string(need));
    }
    W::SetText(&self, image + "/CharacterLevel", Message::Ins().CHARACTER_LEVEL + "0");
    // Static, because `skills` is a reference and needs an empty list that outlives this statement
    // when the table is not loaded.
    static const std::vector<r_character_skill> kNone;
    const std::vector<r_character_skill>& skills = data.RefCharacterSkill ? *data.RefCharacterSkill : kNone;
    // The ids go in a fixed order, five main options and then three sub options. The callback
    // builds one line for each skill it is handed, and a null skill gives an empty name.
    W::FillStatRows(self,
                    {ref._character_option1(), ref._character_option2(), ref._character_option3(),
                     ref._character_option4(), ref._character_option5(), ref._sub_option1(),
                     ref._sub_option2(), ref._sub_option3()},
                    skills, [&](const r_character_skill* skill, int id) {
                        // Skill type 1 colours the value ff8a00; other types, and a missing skill,
                        // use 2abea4.
                        const bool bonus = skill != nullptr && skill->_skill_type() == 1;
                        return "[604f42]" + (skill != nullptr ? skill->_skill_name() : std::string()) +
                               (bonus ? "[-][ff8a00]" : "[-][2abea4]") +
                               CharacterRules::SkillValueText(skills, id, 1) + "[-] \n";
                    });
}

// Undoes the hiding done by InitReward, but leaves the gas off while the piece panel is visible.
// If that panel was never found, the gas is turned on.
void RewardCharacterInfoCtr::CheckBusGas() {
    GameObject* gas = goExhaustGas.Get();
    if (gas == nullptr) return;
    GameObject* pieceInfo = goPieceInfoPanel.Get();
    if (pieceInfo == nullptr || !pieceInfo->ActiveInHierarchy()) gas->SetActive(true);
}

void RewardCharacterInfoCtr::ClickCloseButton(GameObject& go) {
    StartRoutine(CoClose(&go));
}

// The close event waits for the press effect to end, so listeners do not act on the popup while
// the button is still animating.
engine::Routine RewardCharacterInfoCtr::CoClose(GameObject* go) {
    engine::Routine press = EffectManager::Ins().ClickButton(go, false);
    co_await std::move(press);
    EventManager::Ins().PostNotification(EVENT_TYPE::REWARD_CHARACTER_POPUP_CLOSE, this);
}

}  // namespace volix
