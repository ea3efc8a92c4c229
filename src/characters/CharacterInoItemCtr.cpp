/*
 * Fills one list row from a reference character and the player's own row, and turns clicks on it
 * into events or a popup. Init is the entry point: it registers for events, stores the data, then
 * draws through UpdateItem and names the object through SetObjName. Rows share no selection
 * variable; a row posts CLICK_CHARACTER_ITEM with itself as sender, and the listening rows each
 * compare that sender with themselves. Order events only rename the object, leaving the grid to
 * sort by name. CharacterInfo is empty for a character not owned, which decides both look and
 * click handler.
 */
#include "characters/CharacterInoItemCtr.h"

#include "characters/CharacterInfoCtr.h"
#include "characters/CharacterLinks.h"
#include "characters/CharacterWidgets.h"
#include "core/Message.h"
#include "engine/Engine.h"
#include "engine/Handle.h"
#include "engine/Log.h"
#include "server/GameDataManager.h"
#include "services/EffectManager.h"
#include "ui/Label.h"

namespace volix {

using engine::GameObject;
namespace W = CharacterWidgets;
using CharacterRules::CharacterOrder;

namespace {
constexpr ui::Color kNotOwnedTint{0.42f, 0.42f, 0.48f, 1};
}  // namespace

void CharacterInoItemCtr::OnCreate() {
    GameObject& self = GetGameObject();
    W::SetActive(&self, "EventIcon", false);
    W::SetActive(&self, "SelectRibbon", false);
    W::SetActive(&self, "SelectImage", false);
}

// Init calls this directly, so registered_ keeps a further call from adding the same listeners
// again.
void CharacterInoItemCtr::OnStart() {
    if (registered_) return;
    registered_ = true;
    EventManager& bus = EventManager::Ins();
    for (EVENT_TYPE type : {EVENT_TYPE::CLICK_CHARACTER_ITEM, EVENT_TYPE::CHARACTER_ORDER_GRADE,
                            EVENT_TYPE::CHARACTER_ORDER_LEVEL, EVENT_TYPE::CHARACTER_ORDER_LEVEL_ASCEND,
                            EVENT_TYPE::CHARACTER_ORDER_GRADE_ASCEND, EVENT_TYPE::CHARACTER_ORDER_PIECE,
                            EVENT_TYPE::CHARACTER_ORDER_PIECE_ASCEND})
        bus.AddListener(type, OnEvent::Of(*this));
}

void CharacterInoItemCtr::Init(const std::string& atlas, const r_character_norm& ref) {
    // Rows are told apart by name from their first refresh on, so they listen from then on.
    OnStart();
    CharacterAtlas = atlas;
    RefCharacterInfo = ref;
    // Cleared first, so a character without an owned row, or a player list that is absent, shows
    // as not owned instead of keeping the previous refresh's data.
    CharacterInfo.reset();
    // The matching row is copied, so a later change in the player's list does not reach this item
    // by itself.
    if (auto list = GameDataManager::Ins().PlayerCharacterInfoList) {
        if (const p_character_info* row = CharacterRules::FindOwned(*list, ref._character_id()))
            CharacterInfo = *row;
    }
    UpdateItem();
    // Each refresh goes back to the LEVEL key, whichever order event was handled last.
    SetObjName(CharacterOrder::LEVEL);
}

void CharacterInoItemCtr::UpdateItem() {
    GameObject& self = GetGameObject();
    GameObject* background = self.Find("Background");
    // The owned and not-owned branches bind different handlers, so the one from the last refresh
    // is dropped first.
    W::BindClick(background, nullptr);
    W::SetSprite(&self, "CharacterGrade", "", std::to_string(RefCharacterInfo._character_grade()));
    const Message& m = Message::Ins();
    // The click closures hold this handle instead of a bare pointer and test it, so a click that
    // arrives after the row is gone does nothing.
    engine::Handle<CharacterInoItemCtr> handle(this);
    if (CharacterInfo) {
        const p_character_info& row = *CharacterInfo;
        // The main character selects itself on refresh. Its own highlight comes from hearing this
        // event, which is why Init registers before drawing.
        if (row._is_select() == 1)
            EventManager::Ins().PostNotification(EVENT_TYPE::CLICK_CHARACTER_ITEM, this);
        // A character that has pieces but is still at level 0 gets no grade frame; its background
        // stays as it was.
        if (row._character_level() > 0)
            W::SetSprite(&self, "Background", "",
                         W::CHARACTER_FRAME + std::to_string(row._character_grade()));
        const bool ribbon = row._is_select() == 1 || row._is_select_sub1() == 1 || row._is_select_sub2() == 1;
        W::SetActive(&self, "SelectRibbon", ribbon);
        if (ribbon) {
            const std::string text = row._is_select() == 1        ? m.EQUIP_MAIN
                                     : row._is_select_sub1() == 1 ? m.EQUIP_SUB1
                                                                  : m.EQUIP_SUB2;
            W::SetText(&self, "SelectRibbon/Label", text);
            W::SetColor(&self, "SelectRibbon/Label", row._is_select() == 1 ? mainColor : subColor);
        }
        W::SetText(&self, "CharacterLevel", m.CHARACTER_LEVEL + std::to_string(row._character_level()));
        W::SetSprite(&self, "CharacterSprite", CharacterAtlas, std::to_string(row._character_id()), true);
        // The same object may have been drawn as not owned before, so the dimming tint has to be
        // undone.
        W::SetColor(&self, "CharacterSprite", ui::Color::White());
        // Grey while pieces are short, green once they reach the need: 9/10 is grey, 10/10 is
        // green.
        const std::string colour = row._piece_count() < row._need_piece() ? "[909090]" : "[3bff4d]";
        W::SetText(&self, "Progress/Label",
                   colour + std::to_string(row._piece_count()) + "[-]/" + std::to_string(row._need_piece()));
        W::BindClick(background, [handle](GameObject& go) {
            if (handle) handle->ClickCharcterItem(go);
        });
    } else {
        W::SetSprite(&self, "Background", "", "collection_box_non");
        // A character not yet owned shows its own face, dimmed, so the roster can be told apart.
        W::SetSprite(&self, "CharacterSprite", CharacterAtlas,
                     std::to_string(RefCharacterInfo._character_id()), true);
        W::SetColor(&self, "CharacterSprite", kNotOwnedTint);
        W::SetActive(&self, "SelectRibbon", false);
        W::SetText(&self, "CharacterLevel", m.CHARACTER_LEVEL + "0");
        int need = 0;
        // With no player row to read the need from, it comes from the level 1 row of the
        // character's grade, and stays 0 if that is absent.
        if (auto needs = GameDataManager::Ins().RefNeedPiece) {
            if (const r_need_piece* first =
                    CharacterRules::FindNeedPiece(*needs, RefCharacterInfo._character_grade(), 1))
                need = first->_need_piece();
        }
        W::SetText(&self, "Progress/Label", "[909090]0[-]/" + std::to_string(need));
        W::BindClick(background, [handle](GameObject& go) {
            if (handle) handle->ListRewardClick(go);
        });
    }
    W::SetActive(&self, "Progress", true);
}

void CharacterInoItemCtr::SetObjName(CharacterOrder order) {
    GetGameObject().SetName(
        CharacterRules::SortKey(order, CharacterInfo ? &*CharacterInfo : nullptr, RefCharacterInfo));
}

// A character not owned fails, and so does one whose need is 0, because PiecesCover requires a
// positive need.
bool CharacterInoItemCtr::PassesFilter() const {
    return CharacterInfo &&
           CharacterRules::PiecesCover(CharacterInfo->_piece_count(), CharacterInfo->_need_piece());
}

void CharacterInoItemCtr::CreativeCharacterCheck(bool toggle) {
    // With the toggle off every row is shown; with it on, only rows that pass the filter stay
    // active.
    GetGameObject().SetActive(!toggle || PassesFilter());
}

void CharacterInoItemCtr::ClickCharcterItem(GameObject&) {
    StartRoutine(CoClickCharcterItem());
}

engine::Routine CharacterInoItemCtr::CoClickCharcterItem() {
    // The press effect finishes before the event goes out, so the selection moves after the button
    // feedback.
    engine::Routine press = EffectManager::Ins().ClickButton(&GetGameObject(), false);
    co_await std::move(press);
    EventManager::Ins().PostNotification(EVENT_TYPE::CLICK_CHARACTER_ITEM, this);
}

void CharacterInoItemCtr::ListRewardClick(GameObject&) {
    StartRoutine(CoListRewardClick());
}

engine::Routine CharacterInoItemCtr::CoListRewardClick() {
    engine::Routine press = EffectManager::Ins().ClickButton(&GetGameObject(), false);
    co_await std::move(press);
    CharacterInfoCtr* screen = GetGameObject().FindInParents<CharacterInfoCtr>();
    // While a slot is being changed or cleared, a character not owned cannot be used, so the tap
    // raises the screen's alert instead of opening the info popup.
    if (screen != nullptr && screen->characterInfoState != CharacterInfoCtr::SELECT_STATE::DETAIL) {
        screen->AlertPlayerCharacterEmpty();
        co_return;
    }
    if (Links().openCharacterInfo)
        Links().openCharacterInfo(RefCharacterInfo._character_id(), false);
    else
        engine::LogInfo("characters: no character info popup for " +
                        std::to_string(RefCharacterInfo._character_id()));
}

void CharacterInoItemCtr::OnEvent(EVENT_TYPE type, engine::Component* sender, const EventParams&) {
    if (GetGameObject().IsDestroying()) return;
    switch (type) {
        case EVENT_TYPE::CLICK_CHARACTER_ITEM: {
            // Run by every listening row, this also switches off the previously selected one,
            // since the sender matches a single row.
            isSelect = sender == this;
            W::SetActive(&GetGameObject(), "SelectImage", isSelect);
            break;
        }
        case EVENT_TYPE::CHARACTER_ORDER_LEVEL:
            SetObjName(CharacterOrder::LEVEL);
            break;
        case EVENT_TYPE::CHARACTER_ORDER_LEVEL_ASCEND:
            SetObjName(CharacterOrder::LEVEL_ASCEND);
            break;
        case EVENT_TYPE::CHARACTER_ORDER_GRADE:
            SetObjName(CharacterOrder::GRADE);
            break;
        case EVENT_TYPE::CHARACTER_ORDER_GRADE_ASCEND:
            SetObjName(CharacterOrder::GRADE_ASCEND);
            break;
        case EVENT_TYPE::CHARACTER_ORDER_PIECE:
            SetObjName(CharacterOrder::PIECE);
            break;
        case EVENT_TYPE::CHARACTER_ORDER_PIECE_ASCEND:
            SetObjName(CharacterOrder::PIECE_ASCEND);
            break;
        default:
            break;
    }
}

}  // namespace volix
