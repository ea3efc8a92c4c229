/*
 * Spends a play item the moment it is used and puts the count back if the save turns out to have
 * failed. A use lowers the player record, the preference, the label and the buttons at once, then
 * sends the new count to the local database; ItemSaveDone receives the answer. itemSaves_ links
 * the two: per item type it holds the last count known to be saved and the number of saves still
 * unanswered. A buy button's click runs as a routine that pauses the board and opens the purchase
 * popup.
 */
#include <charconv>
#include <string>

#include "board/TileManager.h"
#include "core/LocalDatabaseAccess.h"
#include "core/PlayerRecord.h"
#include "core/SqlScript.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "play/GameManager.h"
#include "play/PlayItemBuyCtr.h"
#include "play/PlayItemColumns.h"
#include "server/GameDataManager.h"
#include "services/Common.h"
#include "services/EffectManager.h"
#include "services/SoundManager.h"
#include "ui/Find.h"
#include "ui/Label.h"
#include "ui/Sprite.h"

namespace volix {

using engine::GameObject;
using engine::Handle;
using engine::Routine;

namespace {

// Returns null for a type with no count label, such as BOMB, so callers test the result before
// writing to it.
ui::Label* CountLabel(const GameManager& m, ITEM_TYPE type) {
    switch (type) {
        case ITEM_TYPE::HINT:
            return m.hintItemCountLabel.Get();
        case ITEM_TYPE::SHUFFLE:
            return m.shuffleItemCountLabel.Get();
        case ITEM_TYPE::BEAK:
            return m.beakItemCountLabel.Get();
        case ITEM_TYPE::BEAK3:
            return m.beak3ItemCountLabel.Get();
        default:
            return nullptr;
    }
}

}  // namespace

void GameManager::UsingItems(ITEM_TYPE type) {
    // Cleared first, so an early return leaves no statement from the previous use behind.
    item_use_query.clear();
    if (type == ITEM_TYPE::BOMB) {
        // Bombs are counted on the manager alone. This branch writes no record, preference or
        // database line, so it has nothing to roll back.
        --bombItemCount;
        if (const p_info* player = GameDataManager::Ins().PlayerInfo.get())
            SetItemButton(player->_hint_item_count(), player->_beak_item_count(), player->_beak3_item_count(),
                          player->_shuffle_item_count());
        return;
    }
    const PlayItemColumn* row = PlayItemColumnOf(type);
    std::shared_ptr<p_info> player = GameDataManager::Ins().PlayerInfo;
    if (row == nullptr || player == nullptr) return;
    ItemSave& track = itemSaves_[int(type)];
    // Only the first use of a type may read the starting count here. Read again later, the record
    // could hold a count whose save is still unanswered.
    if (!track.known) {
        // The save held the count the scene started with.
        track.saved = ((*player).*row->get)();
        track.known = true;
    }
    // With 3 hints held, count is 2 and goes to the record, preference and label now, while
    // track.saved stays 3 until ItemSaveDone reports success.
    const int count = ((*player).*row->get)() - 1;
    ((*player).*row->set)(count);
    GetEngine().GetPreferences().SetInt(row->preference, count);
    if (ui::Label* label = CountLabel(*this, type)) label->SetText(std::to_string(count));
    if (type == ITEM_TYPE::HINT)
        SoundManager::Instance().StartRoutine(SoundManager::Instance().PlaySFX(SFX_HINT_ITEM));
    SetItemButton(player->_hint_item_count(), player->_beak_item_count(), player->_beak3_item_count(),
                  player->_shuffle_item_count());
    item_use_query = UpdateLine("p_info").Int(row->column, count).Line();
    // Raised before ChangeData is called, so even an immediate answer finds its own save counted.
    ++track.pending;
    // The answer may come after the manager is gone, so the callbacks hold a handle. They copy
    // count, which ties each answer to its own save even when later uses have changed the record.
    Handle<GameManager> self(this);
    LocalDatabaseAccess::Ins().ChangeData(
        Common::EncryptString_AES(item_use_query).text,
        [self, type, count] {
            if (GameManager* m = self.Get()) m->ItemSaveDone(type, true, count);
        },
        [self, type, count](const DbResult&) {
            if (GameManager* m = self.Get()) m->ItemSaveDone(type, false, count);
        });
}

// Expects a count the database already holds, as after a purchase, and makes it the value a failed
// use falls back to. An id without a column row is ignored.
void GameManager::NoteSavedItemCount(int itemId, int count) {
    if (const PlayItemColumn* row = PlayItemColumnOf(itemId)) {
        itemSaves_[int(row->type)].saved = count;
        itemSaves_[int(row->type)].known = true;
    }
}

// Puts a count back only when the last unanswered save fails. From 5, two uses save 4 and then 3:
// if the first holds and the second fails, saved is 4 and the record 3, so everything returns to
// 4.
void GameManager::ItemSaveDone(ITEM_TYPE type, bool ok, int value) {
    ItemSave& track = itemSaves_[int(type)];
    if (track.pending > 0) --track.pending;
    if (ok) track.saved = value;
    std::shared_ptr<p_info> player = GameDataManager::Ins().PlayerInfo;
    const PlayItemColumn* row = PlayItemColumnOf(type);
    if (ok || track.pending > 0 || player == nullptr || row == nullptr) return;
    // An earlier save can fail after a later one held. The record then already matches the saved
    // count.
    if (((*player).*row->get)() == track.saved) return;
    // The save did not take the use: count, label, buttons and journal go back to what it holds.
    engine::LogError(std::string("play item use not saved; ") + row->preference + " put back");
    ((*player).*row->set)(track.saved);
    GetEngine().GetPreferences().SetInt(row->preference, track.saved);
    if (ui::Label* label = CountLabel(*this, type)) label->SetText(std::to_string(track.saved));
    SetItemButton(player->_hint_item_count(), player->_beak_item_count(), player->_beak3_item_count(),
                  player->_shuffle_item_count());
}

void GameManager::ClickBuyButton(GameObject* button) {
    StartRoutine(PlaySFX(button));
}

// Takes a handle because the button may be destroyed while the click feedback plays; it is looked
// up again after the wait.
Routine GameManager::PlaySFX(Handle<GameObject> button) {
    Routine feedback = EffectManager::Ins().ClickButton(button.Get(), true);
    co_await std::move(feedback);
    GameObject* pressed = button.Get();
    if (pressed == nullptr || pressed->Name() != "BuyButton" || leaving_) co_return;
    // One purchase popup at a time.
    if (GameObject* popup = goItemBuyPopup.Get(); popup != nullptr && popup->ActiveSelf()) co_return;
    if (TileManager* board = m_ScriptTileManager.Get()) {
        board->isNowPause = true;
        board->PauseCloseTile();
    }
    GameObject* itemButton = pressed->Parent();
    ui::Sprite* icon = itemButton != nullptr ? ui::Find<ui::Sprite>(itemButton, "Background") : nullptr;
    if (icon == nullptr) co_return;
    const std::string& name = icon->SpriteName();
    int id = 0;
    // The whole sprite name must be a number: "12" gives 12, while "12a" stops before the end and
    // an empty name gives an error, so both are refused.
    auto [end, err] = std::from_chars(name.data(), name.data() + name.size(), id);
    if (err != std::errc() || end != name.data() + name.size()) {
        engine::LogError("buy button: item sprite is not an id: " + name);
        co_return;
    }
    // The popup is hidden until its opening shows it, so the opening runs here.
    if (PlayItemBuyCtr* popup = _playItemBuyCtr.Get()) StartRoutine(popup->Init(id));
}

}  // namespace volix
