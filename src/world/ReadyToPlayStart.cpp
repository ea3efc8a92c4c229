/*
 * Fills the booster rows of the stage-ready screen, spends a carrier and leads into the play
 * scene. A table ties an item id to its count on the player and its on/off flag on the shared
 * G_IntoPlayScene object, so the rows read and toggle state that lives outside them. A normal
 * start goes through StartGame, which saves the spend before changing the player in memory, then
 * CarrierEffect, which plays the icon animation, hands the stage to G_IntoPlayScene and loads the
 * scene. The tutorial branches off to TutorialStart, which hands over its own stage without the
 * local spend.
 */
#include <string>

#include "core/LocalDatabaseAccess.h"
#include "core/Message.h"
#include "core/SqlScript.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "server/GameDataManager.h"
#include "services/Common.h"
#include "services/EffectManager.h"
#include "services/SoundManager.h"
#include "ui/Controls.h"
#include "ui/Find.h"
#include "ui/Label.h"
#include "ui/Layout.h"
#include "ui/Prefab.h"
#include "ui/Sprite.h"
#include "ui/Tweens.h"
#include "ui/Widget.h"
#include "world/ReadyToPlayCtr.h"
#include "world/WorldLinks.h"
#include "world/WorldUi.h"

namespace volix {

using engine::GameObject;

namespace {

constexpr int kMainMusic = 8100002;
constexpr int kItemTypePlayItem = 1;
constexpr int kItemTypeHidden = 3;
const char* kPlayScene = "PlayScene";

// Pairs an item id with pointers to members, so one lookup serves any p_info or g_IntoPlayScene
// object. A null flag marks an item that can be counted but not equipped.
struct ItemSlot {
    int id;
    int (p_info::*count)() const;
    bool g_IntoPlayScene::*flag;
};
// An item needs an entry here for its row to show a count or be equipped. For example, 4310204
// leads to _time_add_item_count and isTimeAddItemActive, while 4310101 has a count but yields null
// from FlagOf.
constexpr ItemSlot kItems[] = {
    {4310101, &p_info::_hint_item_count, nullptr},
    {4310102, &p_info::_shuffle_item_count, nullptr},
    {4310103, &p_info::_beak_item_count, nullptr},
    {4310104, &p_info::_beak3_item_count, nullptr},
    {4310201, &p_info::_easymode_item_count, &g_IntoPlayScene::isEasyModeItemActive},
    {4310202, &p_info::_easy_combo_item_count, &g_IntoPlayScene::isEasyComboItemActive},
    {4310203, &p_info::_point_add_item_count, &g_IntoPlayScene::isPointAddItemActive},
    {4310204, &p_info::_time_add_item_count, &g_IntoPlayScene::isTimeAddItemActive},
};

const ItemSlot* SlotOf(int itemId) {
    for (const ItemSlot& slot : kItems)
        if (slot.id == itemId) return &slot;
    return nullptr;
}

}  // namespace

// --- ReadyToPlayItemCtr ---

int ReadyToPlayItemCtr::CountOf(const p_info& player, int itemId) {
    const ItemSlot* slot = SlotOf(itemId);
    return slot != nullptr ? (player.*slot->count)() : -1;
}

// The pointer refers to the flag inside `into` itself, so writing through it changes what that
// object holds. It must not be kept longer than the object lives.
bool* ReadyToPlayItemCtr::FlagOf(g_IntoPlayScene& into, int itemId) {
    const ItemSlot* slot = SlotOf(itemId);
    return slot != nullptr && slot->flag != nullptr ? &(into.*slot->flag) : nullptr;
}

void ReadyToPlayItemCtr::OnCreate() {
    GameObject& self = GetGameObject();
    titleLabel = ui::Find<ui::Label>(&self, "ItemName");
    itemCntLabel = ui::Find<ui::Label>(&self, "ItemCnt/Label");
    itemSprite = ui::Find<ui::Sprite>(&self, "ItemSprite");
    goEquipButton = ui::Find<GameObject>(&self, "Buttons/EquipButton");
    equipButtonLabel = ui::Find<ui::Label>(&self, "Buttons/EquipButton/Label");
    goItemBuyButton = ui::Find<GameObject>(&self, "Buttons/BuyButton");
    // Taken before Init overwrites the label, because Init puts this text in front of the number.
    // With a prefab text of "x", a count of 3 reads "x3".
    if (itemCntLabel) countTemplate_ = itemCntLabel->Text();
    // The tap handlers hold a handle instead of a bare `this`, so a tap that arrives after the row
    // is gone does nothing.
    engine::Handle<ReadyToPlayItemCtr> me(this);
    world_ui::BindTap(goEquipButton.Get(), [me](GameObject& button) {
        if (me) me->StartRoutine(me->EquipButtonClick(&button));
    });
    world_ui::BindTap(goItemBuyButton.Get(), [me](GameObject& button) {
        if (me) me->StartRoutine(me->ItemBuyButtonClick(&button));
    });
}

// The text names what the next tap will do, not the current state: an equipped booster shows
// ITEM_UNEQUIP. The tint and the collider are left as they are, so this does not undo
// EquipButtonInactive.
void ReadyToPlayItemCtr::ShowEquipState(bool on) {
    const Message& texts = Message::Ins();
    world_ui::SetText(equipButtonLabel.Get(), on ? texts.ITEM_UNEQUIP : texts.ITEM_EQUIP);
    if (GameObject* button = goEquipButton.Get())
        if (ui::Sprite* sprite = button->Get<ui::Sprite>())
            sprite->SetSpriteName(on ? "stage_shop_btn3" : "stage_shop_btn2");
    if (ui::Label* label = equipButtonLabel.Get())
        label->SetOutline(on ? ui::Color::Bytes(162, 70, 3, 255) : ui::Color::Bytes(35, 96, 109, 255));
}

void ReadyToPlayItemCtr::Init(const r_playitem& aPlayItemInfo) {
    playItemInfo = aPlayItemInfo;
    GameDataManager& data = GameDataManager::Ins();
    world_ui::SetText(titleLabel.Get(), playItemInfo._item_name());
    const int id = playItemInfo._item_id();
    // Without a player the count is -1, the same as for an id missing from the table. The count
    // label and icon then keep their earlier look, and the row cannot offer its equip button.
    const int count = data.PlayerInfo ? CountOf(*data.PlayerInfo, id) : -1;
    if (count >= 0) {
        world_ui::SetText(itemCntLabel.Get(), countTemplate_ + std::to_string(count));
        if (ui::Sprite* icon = itemSprite.Get()) {
            icon->SetSpriteName(std::to_string(id));
            icon->MakePixelPerfect();
        }
    }
    bool* flag = data.G_IntoPlayScene ? FlagOf(*data.G_IntoPlayScene, id) : nullptr;
    // Play items have no equip state, so only the equip button is hidden and the buy button keeps
    // its current visibility. For other types exactly one of the two shows: equip for a count of 2
    // with a flag, buy for a count of 0 or no flag.
    if (playItemInfo._item_type() == kItemTypePlayItem) {
        world_ui::SetActive(goEquipButton.Get(), false);
    } else if (flag != nullptr && count > 0) {
        world_ui::SetActive(goEquipButton.Get(), true);
        ShowEquipState(*flag);
        world_ui::SetActive(goItemBuyButton.Get(), false);
    } else {
        world_ui::SetActive(goEquipButton.Get(), false);
        world_ui::SetActive(goItemBuyButton.Get(), true);
    }
    world_ui::SetCollider(goItemBuyButton.Get(), true);
}

// Refreshes count and buttons from the current player without touching title or icon. It starts
// from the buy button and swaps to equip only when the item has a flag and at least one is owned.
void ReadyToPlayItemCtr::ItemRenew() {
    GameDataManager& data = GameDataManager::Ins();
    world_ui::SetActive(goEquipButton.Get(), false);
    world_ui::SetActive(goItemBuyButton.Get(), true);
    const int id = playItemInfo._item_id();
    const int count = data.PlayerInfo ? CountOf(*data.PlayerInfo, id) : -1;
    if (count >= 0) world_ui::SetText(itemCntLabel.Get(), std::to_string(count));
    bool* flag = data.G_IntoPlayScene ? FlagOf(*data.G_IntoPlayScene, id) : nullptr;
    if (flag != nullptr && count > 0) {
        ShowEquipState(*flag);
        world_ui::SetActive(goItemBuyButton.Get(), false);
        world_ui::SetActive(goEquipButton.Get(), true);
    }
}

engine::Routine ReadyToPlayItemCtr::EquipButtonClick(GameObject* goButton) {
    engine::Routine feedback = EffectManager::Ins().ClickButton(goButton, false);
    co_await std::move(feedback);
    // Player and flag are looked up after the feedback has finished, so the toggle works on the
    // state of that moment and not of the tap.
    GameDataManager& data = GameDataManager::Ins();
    const int id = playItemInfo._item_id();
    bool* flag = data.G_IntoPlayScene ? FlagOf(*data.G_IntoPlayScene, id) : nullptr;
    if (flag == nullptr) {
        world_ui::SetActive(goEquipButton.Get(), false);
        co_return;
    }
    // With none owned the tap changes nothing. Equipping only flips the flag; the count is not
    // reduced here.
    if (!data.PlayerInfo || CountOf(*data.PlayerInfo, id) <= 0) co_return;
    *flag = !*flag;
    ShowEquipState(*flag);
}

engine::Routine ReadyToPlayItemCtr::ItemBuyButtonClick(GameObject* goButton) {
    engine::Routine feedback = EffectManager::Ins().ClickButton(goButton, false);
    co_await std::move(feedback);
    EventManager::Ins().PostNotification(EVENT_TYPE::OPEN_ITEM_BUY, this);
}

// Greys the equip button and stops its taps, but leaves the booster's flag as it was, so an
// equipped booster stays equipped.
void ReadyToPlayItemCtr::EquipButtonInactive() {
    world_ui::SetText(equipButtonLabel.Get(), Message::Ins().ITEM_EQUIP);
    world_ui::SetCollider(goEquipButton.Get(), false);
    if (GameObject* button = goEquipButton.Get())
        if (ui::Sprite* sprite = button->Get<ui::Sprite>())
            sprite->SetColor(ui::Color::Bytes(128, 128, 128, 204));
}

// --- ReadyToPlayCtr: boosters, carriers, the way into play ---

void ReadyToPlayCtr::BuildRows() {
    GameObject* list = grid.Get();
    if (list == nullptr) return;
    // Old row objects and their handles go together, so a rebuild does not add duplicates and
    // GameItemUpdate does not walk stale rows.
    ui::ClearRows(*list);
    itemList.clear();
    const auto row = world_ui::LinksOr(links).Template("PF_ReadyToPlayItem");
    const auto& items = GameDataManager::Ins().RefPlayitem;
    if (!row || !items) return;
    for (const r_playitem& item : *items) {
        if (item._item_type() == kItemTypeHidden) continue;
        GameObject& object = ui::Instantiate(*row, list);
        object.SetName(std::to_string(item._item_id()));
        ReadyToPlayItemCtr& ctr = object.Add<ReadyToPlayItemCtr>();
        ctr.links = links;
        // The atlas is set before Init, which picks the sprite by item id and sizes it to its
        // pixels; both depend on the atlas in use.
        if (ui::Sprite* icon = ctr.itemSprite.Get())
            world_ui::SetSprite(icon, world_ui::LinksOr(links).CurrencyAtlas(), icon->SpriteName());
        ctr.Init(item);
        itemList.emplace_back(&ctr);
    }
    if (ui::Grid* layout = list->Get<ui::Grid>()) layout->Reposition();
}

void ReadyToPlayCtr::GameItemUpdate() {
    for (auto& item : itemList)
        if (item) item->ItemRenew();
    if (GameObject* list = grid.Get())
        if (ui::Grid* layout = list->Get<ui::Grid>()) layout->Reposition();
}

// A refill time still ahead is extended, while one that has passed counts from now. At 12:10, a
// stored 12:25 becomes 12:45, and a stored 12:00 becomes 12:30.
DateTime ReadyToPlayCtr::NextCarrierTime(const DateTime& carrierTime, const DateTime& now) {
    const DateTime from = carrierTime <= now ? now : carrierTime;
    return from.AddSeconds(kCarrierMinutes * 60);
}

engine::Routine ReadyToPlayCtr::StartGame(GameObject* goButton) {
    engine::Handle<GameObject> button(goButton);
    WorldLinks& world = world_ui::LinksOr(links);
    world.SetLoading(true);
    // The button's parent decides the path: under "PF_Tutorial_0" the tutorial takes over, and the
    // carrier check and spend below are skipped.
    if (button && button->Parent() != nullptr && button->Parent()->Name() == "PF_Tutorial_0") {
        engine::Routine tutorial = TutorialStart();
        co_await std::move(tutorial);
        co_return;
    }
    co_await engine::RealSeconds(0.2);
    world_ui::SetPanelAlpha(preventTocuhPanel.Get(), 1);
    // Taps stay off during the save so that a second one does not start another spend.
    world_ui::SetCollider(goGameStartButton.Get(), false);
    GameDataManager& data = GameDataManager::Ins();
    // This shared pointer keeps the player object alive across the wait for the save.
    const std::shared_ptr<p_info> player = data.PlayerInfo;
    // Undoes the three changes made above. Each early exit after this point has to call it, or the
    // screen stays covered and loading.
    auto release = [this, &world] {
        world_ui::SetCollider(goGameStartButton.Get(), true);
        world_ui::SetPanelAlpha(preventTocuhPanel.Get(), 0);
        world.SetLoading(false);
    };
    if (!player || player->_carrier() < 1) {
        OpenCarrierNoticePopup();
        release();
        co_return;
    }
    const DateTime now = DateTime::FromLocalTime(GetEngine().GetClock().LocalNow());
    const DateTime next = NextCarrierTime(player->_carrier_time(), now);
    // Count and refill time are worked out once and used for both the database line and memory, so
    // the two agree. With 5 carriers, 4 is written to both.
    const int carriers = player->_carrier() - 1;
    const std::string script =
        UpdateLine("p_info").Int("carrier", carriers).Text("carrier_time", next.ToString()).Line();
    // The flag is shared with the callback, so it stays valid for whichever of the two ends last.
    auto failed = std::make_shared<bool>(false);
    std::string wrapped = Common::EncryptString_AES(script).text;
    engine::Routine save = LocalDatabaseAccess::Ins().ChangeDataPDB(
        std::move(wrapped), nullptr, [failed](const DbResult&) { *failed = true; });
    co_await std::move(save);
    // Memory follows the save: a spend the save did not keep is no spend.
    if (*failed) {
        engine::LogError("carrier spend not saved; the stage does not start");
        release();
        co_return;
    }
    player->_carrier(carriers);
    player->_carrier_time(next);
    EventManager::Ins().PostNotification(EVENT_TYPE::UPDATE_USER_INFO, this);
    // `release` is not called on success, so the loading state and the cover panel stay on while
    // the effect leads into the scene change.
    StartRoutine(CarrierEffect());
    world_ui::SetCollider(goGameStartButton.Get(), true);
}

// Raises and fades the icon from where it stands. From the resting place set by
// ResetCarrierEffect, y goes from -359 to -295. The wait matches the 1.1 seconds of both tweens,
// so the reset does not cut them short; change the durations together.
engine::Routine ReadyToPlayCtr::CarrierEffect2() {
    GameObject* icon = carrierIcon.Get();
    if (icon != nullptr) {
        world_ui::SetAlpha(icon, 1);
        tweener1 = ui::MoveTo(*icon, {62, -295, 0}, 1.1f);
        tweener2 = ui::AlphaTo(*icon, 0, 1.1f);
    }
    co_await engine::Seconds(1.1);
    StartRoutine(EffectInit());
}

engine::Routine ReadyToPlayCtr::EffectInit() {
    ResetCarrierEffect();
    co_return;
}

void ReadyToPlayCtr::ResetCarrierEffect() {
    // The tweens are stopped first, since one still running could overwrite the position and alpha
    // set below.
    tweener1.Kill();
    tweener2.Kill();
    if (GameObject* icon = carrierIcon.Get()) {
        icon->SetLocalPosition({62, -359, 0});
        world_ui::SetAlpha(icon, 0);
    }
    world_ui::SetPanelAlpha(&GetGameObject(), 0);
}

engine::Routine ReadyToPlayCtr::CarrierEffect() {
    engine::Routine flight = CarrierEffect2();
    co_await std::move(flight);
    GameDataManager& data = GameDataManager::Ins();
    WorldLinks& world = world_ui::LinksOr(links);
    // The stage must be handed over before LoadScene. A country without an atlas passes an empty
    // name.
    if (refStageInfo && data.G_IntoPlayScene) {
        const ui::Atlas* atlas = world.TileAtlas(refStageInfo->_country_id());
        data.G_IntoPlayScene->g_IntoPlaySceneSet(atlas != nullptr ? atlas->Name() : std::string(),
                                                 *refStageInfo);
    }
    StartRoutine(SoundManager::Instance().PlayBGM(kMainMusic, false));
    EventManager::Ins().PostNotification(EVENT_TYPE::UPDATE_USER_INFO, this);
    EventManager::Ins().PostNotification(EVENT_TYPE::LOADING_ACTIVE, this);
    co_await engine::Seconds(2);
    GetEngine().LoadScene(kPlayScene);
}

engine::Routine ReadyToPlayCtr::TutorialStart() {
    GameDataManager& data = GameDataManager::Ins();
    // Replaces the current stage with a copy of the tutorial row. If no row matches, refStageInfo
    // keeps what it had, and if it is null the handover below is skipped.
    if (data.RefStageInfoList)
        for (const r_stage_info& row : *data.RefStageInfoList)
            if (row._stage_id() == kTutorialStage) refStageInfo = std::make_shared<r_stage_info>(row);
    if (refStageInfo && data.G_IntoPlayScene) {
        const ui::Atlas* atlas = world_ui::LinksOr(links).TileAtlas(refStageInfo->_country_id());
        data.G_IntoPlayScene->g_IntoPlaySceneSet(atlas != nullptr ? atlas->Name() : std::string(),
                                                 *refStageInfo);
    }
    StartRoutine(SoundManager::Instance().PlayBGM(kMainMusic, false));
    EventManager::Ins().PostNotification(EVENT_TYPE::LOADING_ACTIVE, this);
    co_await engine::Seconds(2);
    GetEngine().LoadScene(kPlayScene);
}

// Requests the tutorial's carrier spend and returns without waiting for the answer, which lands in
// tutorialCarrierResult later. It does not load the scene; TutorialStart does that.
void ReadyToPlayCtr::GameStartButtonClickForTutorial(GameObject* goButton) {
    StartRoutine(EffectManager::Ins().ClickButton(goButton, true));
    world_ui::SetPanelAlpha(preventTocuhPanel.Get(), 1);
    world_ui::SetCollider(goButton, false);
    const int stage = refStageInfo ? refStageInfo->_stage_id() : kTutorialStage;
    // The answer may come after this screen is gone, so the callback checks the handle before
    // storing the result.
    engine::Handle<ReadyToPlayCtr> me(this);
    GameDataManager::Ins().UseCarrier(stage, [me](int result) {
        if (me) me->tutorialCarrierResult = result;
    });
}

void ReadyToPlayCtr::OpenCarrierNoticePopup() {
    world_ui::SetActive(goCarrierNoticePopup.Get(), true);
    EventManager::Ins().PostNotification(EVENT_TYPE::OPEN_NOT_ENOUGH_CARRIER, this);
}

void ReadyToPlayCtr::CarrierNoticePopupCloseButtonClick(GameObject*) {
    world_ui::SetActive(goCarrierNoticePopup.Get(), false);
    EventManager::Ins().PostNotification(EVENT_TYPE::CLOSE_NOT_ENOUGH_CARRIER, this);
}

// Leaves the popup for the store. It does not post CLOSE_NOT_ENOUGH_CARRIER, so listeners for that
// event hear only from the popup's own close button.
void ReadyToPlayCtr::ShopButton(GameObject*) {
    world_ui::SetActive(goCarrierNoticePopup.Get(), false);
    world_ui::LinksOr(links).SetStageBlack(false);
    EventManager::Ins().PostNotification(EVENT_TYPE::OPEN_CARRIER_STORE, this);
}

void ReadyToPlayCtr::MailBoxButton(GameObject*) {
    world_ui::SetActive(goCarrierNoticePopup.Get(), false);
    EventManager::Ins().PostNotification(EVENT_TYPE::OPEN_MAILBOX, this);
}

}  // namespace volix
