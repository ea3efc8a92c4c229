/*
 * Draws one reward cell, either an item picture or a character picture with an optional piece
 * background. OnCreate finds the child widgets, Init or Init_2 stores the data and sets isReady,
 * and the routine begun by OnStart waits for that flag before calling Fill once. A later Init
 * therefore changes the fields without redrawing the cell.
 */
#include "rewards/MultiItemGetCtr.h"

#include "services/PopUpManager.h"
#include "ui/Find.h"
#include "ui/Label.h"
#include "ui/Sprite.h"

namespace volix {

using engine::GameObject;

namespace {
std::string CharacterAtlas(int characterId) {
    // Without a hook, every character uses the shared "Character" atlas.
    const auto& hook = PopUpManager::Instance().hooks.characterAtlas;
    return hook ? hook(characterId) : std::string("Character");
}
}  // namespace

void MultiItemGetCtr::OnCreate() {
    GameObject& self = GetGameObject();
    itemSprite = ui::Find<ui::Sprite>(&self, "ItemBox/ItemSprite");
    itemCountLabel = ui::Find<ui::Label>(&self, "ItemCountLabel");
    characterSprite = ui::Find<ui::Sprite>(&self, "ItemBox/CharacterSprite");
    pieceBG = ui::Find<ui::Sprite>(&self, "ItemBox/PieceBG");
}

// Leaves character_id alone; at its default of 0, Fill takes the item branch.
void MultiItemGetCtr::Init(const get_item_list& aMailboxInfo) {
    itemInfo = aMailboxInfo;
    if (ui::Sprite* s = itemSprite.Get()) s->SetAtlas("Currency");
    if (ui::Sprite* s = characterSprite.Get()) s->SetAtlas(CharacterAtlas(aMailboxInfo.item_id));
    isReady = true;
}

// The atlas follows the separate character id, since itemInfo.item_id may name a piece instead.
void MultiItemGetCtr::Init_2(const get_item_list& aMailboxInfo, int id, int grade) {
    itemInfo = aMailboxInfo;
    if (ui::Sprite* s = itemSprite.Get()) s->SetAtlas("Currency");
    if (ui::Sprite* s = characterSprite.Get()) s->SetAtlas(CharacterAtlas(id));
    character_id = id;
    piece_grade = grade;
    isReady = true;
}

void MultiItemGetCtr::OnStart() {
    StartRoutine(CoFill());
}

engine::Routine MultiItemGetCtr::CoFill() {
    while (!isReady) co_await engine::NextFrame();
    Fill();
}

void MultiItemGetCtr::Fill() {
    if (ui::Label* l = itemCountLabel.Get()) l->SetText(std::to_string(itemInfo.item_cnt));
    ui::Sprite* item = itemSprite.Get();
    ui::Sprite* character = characterSprite.Get();
    ui::Sprite* piece = pieceBG.Get();
    // A plain item: the sprite is named after the item id, and the piece background is hidden
    // through its alpha.
    if (character_id == 0) {
        if (piece) piece->SetAlpha(0);
        if (item) {
            item->SetSpriteName(std::to_string(itemInfo.item_id));
            item->MakePixelPerfect();
            item->GetGameObject().SetActive(true);
        }
        if (character) character->GetGameObject().SetActive(false);
        return;
    }
    if (character) {
        character->SetSpriteName(std::to_string(character_id));
        character->MakePixelPerfect();
        character->GetGameObject().SetLocalScale({0.4f, 0.4f, 1});
        character->GetGameObject().SetLocalPosition({0, -35, 0});
    }
    if (piece) {
        piece->SetAlpha(1);
        piece->GetGameObject().SetLocalScale({0.6f, 0.6f, 1});
    }
    if (item) item->GetGameObject().SetActive(false);
    if (character) character->GetGameObject().SetActive(true);
    // Grade 0 shows the character alone, so the smaller scale and higher position set above are
    // replaced by 0.5 and -60.
    if (piece_grade == 0) {
        if (piece) piece->SetAlpha(0);
        if (character) {
            character->GetGameObject().SetLocalScale({0.5f, 0.5f, 1});
            character->GetGameObject().SetLocalPosition({0, -60, 0});
        }
    } else if (piece_grade >= 1 && piece_grade <= 5 && piece) {
        // Grade 3 gives "piece_3". A grade outside 0 to 5 keeps the background visible with the
        // sprite it already has.
        piece->SetSpriteName("piece_" + std::to_string(piece_grade));
    }
}

}  // namespace volix
