/*
 * Drives the play scene around the board. OnCreate looks up the scene's UI objects and binds the
 * clicks, then StartSequence registers for events, attaches the panels, fills the item counts and,
 * outside a tutorial, starts the board through GameStart. From then on bus events, button clicks
 * and the back key steer it. Paused play is shared state: the board's isNowPause flag, the
 * engine's time scale and the running pause routine must change together. The ways out to the main
 * scene share one leaving flag, and each prepares the data the main scene reads before asking for
 * the load.
 */
#include "play/GameManager.h"

#include <string>
#include <utility>

#include "board/TileManager.h"
#include "core/StageOrder.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Time.h"
#include "play/FeverEffectCtr.h"
#include "play/PlayBoardServices.h"
#include "play/PlayHooks.h"
#include "play/PlayItemBuyCtr.h"
#include "play/PlayOptionCtr.h"
#include "play/PlayPanels.h"
#include "play/ReadyEffectCtr.h"
#include "server/GameDataManager.h"
#include "services/Common.h"
#include "services/EffectManager.h"
#include "services/PopUpManager.h"
#include "services/SoundManager.h"
#include "ui/Atlas.h"
#include "ui/Controls.h"
#include "ui/Find.h"
#include "ui/Label.h"
#include "ui/Sprite.h"
#include "ui/Tweens.h"
#include "ui/Widget.h"
#include "ui/WidgetSteps.h"

namespace volix {

using engine::GameObject;
using engine::Handle;
using engine::Routine;

namespace {

// The live manager; the handle reads null once its scene is gone.
engine::Handle<GameManager>& LiveInstance() {
    // A function-local static is built on first use, so start-up order between source files does
    // not matter, and the one handle serves each scene in turn.
    static engine::Handle<GameManager> live;
    return live;
}

constexpr const char* kItemButtons = "AnchorBottom/ItemButtons/";

// A null object or one without a collider is skipped, so callers can pass the result of a handle
// straight in.
void SetTouch(GameObject* object, bool on) {
    if (object == nullptr) return;
    if (auto* collider = object->Get<ui::BoxCollider>()) collider->SetEnabled(on);
}

void SetButtonEnabled(GameObject* object, bool on) {
    if (object == nullptr) return;
    if (auto* button = object->Get<ui::Button>()) button->SetIsEnabled(on);
}

// Adds a handler and replaces none, so binding the same button twice would run its action twice
// per click.
void BindClick(GameObject* object, std::function<void(GameObject&)> onClick) {
    if (object == nullptr) return;
    if (auto* button = object->Get<ui::Button>()) button->onClick.Add(std::move(onClick));
}

// The pointer is borrowed from GameDataManager and is null while there is no player record, so
// callers check it each time.
p_info* Player() {
    return GameDataManager::Ins().PlayerInfo.get();
}

// Null has two causes here: no play-scene entry data, or entry data without a selected stage.
const r_stage_info* SelectedStage() {
    const auto& into = GameDataManager::Ins().G_IntoPlayScene;
    return into ? into->GetSelectStageInfo() : nullptr;
}

}  // namespace

// Tries the registered handle first, then a search of the scene, which covers a manager whose
// OnCreate has not registered it yet, and creates one last. It needs a current engine; Existing
// also copes without one.
GameManager& GameManager::Instance() {
    if (GameManager* live = LiveInstance().Get()) return *live;
    engine::Engine* engine = engine::Engine::Current();
    if (GameManager* found = engine->FindComponent<GameManager>()) return *found;
    return engine->CreateObject("GameManager").Add<GameManager>();
}

GameManager* GameManager::Existing() {
    if (GameManager* live = LiveInstance().Get()) return live;
    engine::Engine* engine = engine::Engine::Current();
    return engine != nullptr ? engine->FindComponent<GameManager>() : nullptr;
}

// The instance and the board services are set before the UI lookup, so a scene without "UI Root"
// still has a live manager with services. In that case the UI handles stay null, and the methods
// that use them check for that.
void GameManager::OnCreate() {
    LiveInstance() = this;
    boardServices_ = std::make_unique<PlayBoardServices>(*this);
    GameObject* root = GetEngine().FindObject("UI Root");
    uiRoot = root;
    if (root == nullptr) return;
    Common::SetScreenResolutionConvertScale(*root);
    if (PlayHooks::Ins().loadAtlasPrefab) PlayHooks::Ins().loadAtlasPrefab();

    const std::string items = kItemButtons;
    goHintItemButton = ui::FindObject(root, items + "FindButton");
    goBeakItemButton = ui::FindObject(root, items + "DestroyButton");
    goBeak3ItemButton = ui::FindObject(root, items + "BombButton");
    goShuffleItemButton = ui::FindObject(root, items + "ShuffleButton");
    goBeakItemHint = ui::FindObject(root, items + "ItemUseNotice");
    // The notice stays hidden until one of the beak events in OnEvent shows it.
    ui::WidgetSteps::SetActive(goBeakItemHint.Get(), false);
    goHintCount = ui::FindObject(root, items + "FindButton/Sprite");
    goBeakCount = ui::FindObject(root, items + "DestroyButton/Sprite");
    goBeak3Count = ui::FindObject(root, items + "BombButton/Sprite");
    goShuffleCount = ui::FindObject(root, items + "ShuffleButton/Sprite");
    goHintBuyButton = ui::FindObject(root, items + "FindButton/BuyButton");
    goBeakBuyButton = ui::FindObject(root, items + "DestroyButton/BuyButton");
    goBeak3BuyButton = ui::FindObject(root, items + "BombButton/BuyButton");
    goShuffleBuyButton = ui::FindObject(root, items + "ShuffleButton/BuyButton");
    goItemBuyPopup = ui::FindObject(root, "AnchorCenter/PlayItemBuyPopup");
    if (GameObject* popup = goItemBuyPopup.Get()) _playItemBuyCtr = &popup->Add<PlayItemBuyCtr>();
    countrySprite = ui::Find<ui::Sprite>(root, "AnchorBottom/CountryIconAnchor/CountryIcon");
    // Remembered before anything changes the icon, because ShowStageIcon needs this atlas again
    // for the weekly ranking icon.
    if (ui::Sprite* icon = countrySprite.Get()) currentAtlas = icon->AtlasName();
    stageNameLabel = ui::Find<ui::Label>(root, "AnchorBottom/CountryIconAnchor/StageNameBG/Label");
    anchorBottom = ui::FindObject(root, "AnchorBottom");
    anchorTop = ui::FindObject(root, "AnchorTop");
    goPause = ui::FindObject(root, "AnchorCenter/Pause");
    goPausePopup = ui::FindObject(root, "AnchorCenter/Pause/Panel");
    goPauseButton = ui::FindObject(root, "AnchorTop/TopUI/SpriteEgg");
    goContinueButton = ui::FindObject(root, "AnchorCenter/Pause/Panel/Buttons/Grid/ContinueButton");
    goRetryButton = ui::FindObject(root, "AnchorCenter/Pause/Panel/Buttons/Grid/ReplayButton");
    goMainButton = ui::FindObject(root, "AnchorCenter/Pause/Panel/Buttons/Grid/MainButton");
    preventTouchPanel = ui::Find<ui::Panel>(root, "AnchorCenter/PreventTouch");
    progressBar = ui::Find<ui::Sprite>(root, "AnchorTop/TopUI/Progress Bar/Foreground");
    progressBG = ui::Find<ui::Sprite>(root, "AnchorTop/TopUI/Progress Bar/Background");

    // The click handlers capture a handle and not the raw pointer, so a click that arrives after
    // the manager is gone finds null and does nothing.
    Handle<GameManager> self(this);
    BindClick(goPauseButton.Get(), [self](GameObject& b) {
        if (GameManager* m = self.Get()) m->ClickPauseButton(&b);
    });
    BindClick(goContinueButton.Get(), [self](GameObject& b) {
        // The click method is a coroutine, so it is handed to StartRoutine, which carries it on
        // across its waits.
        if (GameManager* m = self.Get()) m->StartRoutine(m->ClickContinueButton(&b));
    });
    BindClick(goMainButton.Get(), [self](GameObject& b) {
        if (GameManager* m = self.Get()) m->StartRoutine(m->ClickMainButton(&b));
    });
    BindClick(goRetryButton.Get(), [self](GameObject& b) {
        if (GameManager* m = self.Get()) m->StartRoutine(m->ClickRetryButton(&b));
    });
    for (GameObject* buy :
         {goHintBuyButton.Get(), goBeakBuyButton.Get(), goBeak3BuyButton.Get(), goShuffleBuyButton.Get()})
        BindClick(buy, [self](GameObject& b) {
            if (GameManager* m = self.Get()) m->ClickBuyButton(&b);
        });

    if (PlayHooks::Ins().containUIRoot) PlayHooks::Ins().containUIRoot(root);
    if (GameObject* pause = goPause.Get()) pause->SetActive(false);
    if (GameObject* panel = goPausePopup.Get())
        if (auto* p = panel->Get<ui::Panel>()) p->SetAlpha(1);
}

void GameManager::OnStart() {
    StartRoutine(StartSequence());
}

// Clears the handle only while it still names this object; if a newer manager has already
// registered itself, its entry survives the old one's end.
void GameManager::OnDestroy() {
    if (LiveInstance().Get() == this) LiveInstance().Reset();
}

// A panel object missing from the scene leaves its handle null, and the code that uses the handle
// then skips the effect.
void GameManager::AttachPanels() {
    GameObject* root = uiRoot.Get();
    if (GameObject* fever = ui::FindObject(root, "AnchorCenter/FeverEffect"))
        feverEffectCtr = &fever->Add<FeverEffectCtr>();
    if (GameObject* ready = ui::FindObject(root, "AnchorCenter/ReadyEffect")) {
        readyEffectCtr = ready->Get<ReadyEffectCtr>();
        // The scene object may already carry this component; one is added only when it does not,
        // so there are never two from here.
        if (!readyEffectCtr) readyEffectCtr = &ready->Add<ReadyEffectCtr>();
    }
    AttachResultPanels(*this, root);
}

// Prepares the display up to the MAIN state, then splits. Normal play calls GameStart, waits for
// the scene to settle and runs the ready animation, which starts the board when it calls back. A
// tutorial gets the loading notifications only, with the buttons locked.
Routine GameManager::StartSequence() {
    // Listeners must be in place before GameStart posts START_CHARACTER_OPTION, because this
    // object handles that event itself.
    RegisterEvent();
    AttachPanels();
    bombItemCount = 10;
    GameObject* root = uiRoot.Get();
    const std::string items = kItemButtons;
    shuffleItemCountLabel = ui::Find<ui::Label>(root, items + "ShuffleButton/Sprite/Count");
    beakItemCountLabel = ui::Find<ui::Label>(root, items + "DestroyButton/Sprite/Count");
    beak3ItemCountLabel = ui::Find<ui::Label>(root, items + "BombButton/Sprite/Count");
    hintItemCountLabel = ui::Find<ui::Label>(root, items + "FindButton/Sprite/Count");
    if (p_info* player = Player()) {
        // A missing player record leaves the labels and buttons as the scene has them.
        if (auto* l = shuffleItemCountLabel.Get()) l->SetText(std::to_string(player->_shuffle_item_count()));
        if (auto* l = beakItemCountLabel.Get()) l->SetText(std::to_string(player->_beak_item_count()));
        if (auto* l = beak3ItemCountLabel.Get()) l->SetText(std::to_string(player->_beak3_item_count()));
        if (auto* l = hintItemCountLabel.Get()) l->SetText(std::to_string(player->_hint_item_count()));
        SetItemButton(player->_hint_item_count(), player->_beak_item_count(), player->_beak3_item_count(),
                      player->_shuffle_item_count());
    }
    bgmOnOff = true;
    effectOnOff = true;
    GameData::GetInstance().playState = GameState::PLAY_STATE::MAIN;
    SetActive(GameState::PLAY_STATE::MAIN);
    Handle<GameManager> self(this);
    BindClick(m_BGMButton.Get(), [self](GameObject& b) {
        if (GameManager* m = self.Get()) m->SetBGM(&b);
    });
    BindClick(m_SoundButton.Get(), [self](GameObject& b) {
        if (GameManager* m = self.Get()) m->SetSound(&b);
    });

    if (const r_stage_info* stage = SelectedStage()) {
        ShowStageIcon(*stage);
        if (auto* l = stageNameLabel.Get()) l->SetText(stage->_stage_name());
    }

    if (PlayHooks::Ins().startTutorial) PlayHooks::Ins().startTutorial();
    // An unset tutorialState hook counts as no tutorial, so play starts normally.
    const bool tutorial = EffectManager::Ins().tutorialState && EffectManager::Ins().tutorialState() != 0;
    if (!tutorial) {
        // Has to come before GameStart: the START_CHARACTER_OPTION event posted there locks the
        // item and buy buttons again through OnEvent, and the pause button alone keeps the touch
        // given here.
        ButtonsColliderSetting(true);
        GameStart();
        co_await engine::RealSeconds(0.3);
        if (PlayHooks::Ins().sceneLoadComplete) PlayHooks::Ins().sceneLoadComplete();
        EventManager::Ins().PostNotification(EVENT_TYPE::LIGHT_LOADING_INACTIVE, this);
        co_await engine::NextFrame();
        // The callback runs after the animation, when the board may be gone, so it holds a handle
        // and checks it.
        Handle<TileManager> board = m_ScriptTileManager;
        if (ReadyEffectCtr* ready = readyEffectCtr.Get())
            ready->PlayAnimation([board] {
                if (TileManager* b = board.Get()) b->StartOn();
            });
        co_return;
    }
    ButtonsColliderSetting(false);
    if (PlayHooks::Ins().sceneLoadComplete) PlayHooks::Ins().sceneLoadComplete();
    EventManager::Ins().PostNotification(EVENT_TYPE::LIGHT_LOADING_INACTIVE, this);
}

// Chooses between two looks by continent id and records the choice in isWorldRankPlay, which later
// decides whether item buttons can be re-enabled and where a retry leads.
void GameManager::ShowStageIcon(const r_stage_info& stage) {
    if (stage._continent_id() == kWorldRankContinentId) {
        isWorldRankPlay = true;
        if (auto* bar = progressBar.Get()) bar->SetSpriteName(WEEKLY_RANK_PROGRESS_BAR);
        if (auto* bg = progressBG.Get()) bg->SetSpriteName(WEEKLY_RANK_PROGRESS_BG);
        // StartSequence has called SetItemButton before this when there is a player record, so
        // this overrides its result: an item with a count of 0 loses its buy button and shows its
        // badge all the same.
        for (GameObject* buy :
             {goHintBuyButton.Get(), goBeakBuyButton.Get(), goBeak3BuyButton.Get(), goShuffleBuyButton.Get()})
            ui::WidgetSteps::SetActive(buy, false);
        for (GameObject* badge :
             {goHintCount.Get(), goBeakCount.Get(), goBeak3Count.Get(), goShuffleCount.Get()})
            ui::WidgetSteps::SetActive(badge, true);
        if (ui::Sprite* icon = countrySprite.Get()) {
            icon->SetAtlas(currentAtlas);
            icon->SetSpriteName(WEEKLY_RANK_ICON);
            icon->MakePixelPerfect();
        }
        return;
    }
    isWorldRankPlay = false;
    ui::Sprite* icon = countrySprite.Get();
    if (icon == nullptr) return;
    const ui::Atlas* atlas =
        PlayHooks::Ins().landmarkAtlas ? PlayHooks::Ins().landmarkAtlas(stage._country_id()) : nullptr;
    // A country without a landmark atlas leaves the icon without one; play goes on.
    icon->SetAtlas(atlas);
    // The sprite name is the city id in decimal, so city 12 uses the sprite named "12" in the
    // atlas just set.
    icon->SetSpriteName(std::to_string(stage._city_id()));
    icon->MakePixelPerfect();
    // Applied on top of the pixel-perfect size, so an icon 100 units wide is drawn 70 wide. The
    // weekly ranking icon does not get this scale.
    icon->GetGameObject().SetLocalScale({0.7f, 0.7f, 1.0f});
}

// The option event goes out first, then the board is initialised, and only then does the shared
// play state become PLAY and the map appear.
void GameManager::GameStart() {
    EventManager::Ins().PostNotification(EVENT_TYPE::START_CHARACTER_OPTION, this);
    if (TileManager* board = m_ScriptTileManager.Get()) board->Init();
    GameData::GetInstance().playState = GameState::PLAY_STATE::PLAY;
    SetActive(GameState::PLAY_STATE::PLAY);
}

// Both states keep the top and bottom anchors on and differ in the map and the menu, of which
// exactly one is shown. A state other than MAIN or PLAY changes nothing.
void GameManager::SetActive(GameState::PLAY_STATE state) {
    if (state == GameState::PLAY_STATE::MAIN) {
        ui::WidgetSteps::SetActive(m_RootInGameMap.Get(), false);
        ui::WidgetSteps::SetActive(anchorBottom.Get(), true);
        ui::WidgetSteps::SetActive(anchorTop.Get(), true);
        ui::WidgetSteps::SetActive(m_RootInGameMenu.Get(), true);
    } else if (state == GameState::PLAY_STATE::PLAY) {
        ui::WidgetSteps::SetActive(m_RootInGameMap.Get(), true);
        ui::WidgetSteps::SetActive(anchorBottom.Get(), true);
        ui::WidgetSteps::SetActive(anchorTop.Get(), true);
        ui::WidgetSteps::SetActive(m_RootInGameMenu.Get(), false);
    }
}

void GameManager::BeakItemHintOff() {
    ui::WidgetSteps::SetActive(goBeakItemHint.Get(), false);
}

// Works on the pause button as well as the item and buy buttons, and ignores isWorldRankPlay and
// isBreakable, unlike SetItemButtonActive.
void GameManager::ButtonsColliderSetting(bool onOff) {
    for (GameObject* object : {goHintItemButton.Get(), goBeakItemButton.Get(), goBeak3ItemButton.Get(),
                               goShuffleItemButton.Get(), goHintBuyButton.Get(), goBeakBuyButton.Get(),
                               goBeak3BuyButton.Get(), goShuffleBuyButton.Get(), goPauseButton.Get()})
        SetTouch(object, onOff);
    // A button takes clicks exactly while it takes touches: the greyed look ends with the touch.
    for (GameObject* object :
         {goHintItemButton.Get(), goBeakItemButton.Get(), goBeak3ItemButton.Get(), goShuffleItemButton.Get()})
        SetButtonEnabled(object, onOff);
}

// Shows either the count badge or the buy button for each item. With a count of 3 the badge is on,
// the label reads "3" and the button is enabled; with 0 the buy button replaces the badge and the
// button is disabled. A negative count is treated like 0.
void GameManager::SetItemButton(int aHint, int aBeak, int aBeak3, int aShuffle) {
    struct Item {
        int count;
        GameObject* button;
        GameObject* badge;
        GameObject* buy;
        ui::Label* label;
    };
    // Each row ties one count to the widgets of the same item, so a new item needs a complete row.
    // The raw pointers are taken from the handles for this call alone.
    const Item order[] = {
        {aHint, goHintItemButton.Get(), goHintCount.Get(), goHintBuyButton.Get(), hintItemCountLabel.Get()},
        {aBeak, goBeakItemButton.Get(), goBeakCount.Get(), goBeakBuyButton.Get(), beakItemCountLabel.Get()},
        {aBeak3, goBeak3ItemButton.Get(), goBeak3Count.Get(), goBeak3BuyButton.Get(),
         beak3ItemCountLabel.Get()},
        {aShuffle, goShuffleItemButton.Get(), goShuffleCount.Get(), goShuffleBuyButton.Get(),
         shuffleItemCountLabel.Get()},
    };
    for (const Item& item : order) {
        const bool held = item.count > 0;
        ui::WidgetSteps::SetActive(item.buy, !held);
        ui::WidgetSteps::SetActive(item.badge, held);
        if (item.button != nullptr)
            if (auto* button = item.button->Get<ui::Button>()) button->SetEnabled(held);
        // At zero the label keeps its old text, which does not show because its badge has just
        // been switched off.
        if (held && item.label != nullptr) item.label->SetText(std::to_string(item.count));
    }
}

// The argument is ignored: the call locks the buttons whatever is passed. The pause button is left
// out, so the player can still pause while an item is in use.
void GameManager::SetItemButtonInactive(bool) {
    for (GameObject* object :
         {goHintItemButton.Get(), goBeakItemButton.Get(), goBeak3ItemButton.Get(), goShuffleItemButton.Get(),
          goHintBuyButton.Get(), goBeakBuyButton.Get(), goBeak3BuyButton.Get(), goShuffleBuyButton.Get()})
        SetTouch(object, false);
    for (GameObject* object :
         {goHintItemButton.Get(), goBeakItemButton.Get(), goBeak3ItemButton.Get(), goShuffleItemButton.Get()})
        SetButtonEnabled(object, false);
}

// Undoes SetItemButtonInactive, but only as far as the mode allows. In world-rank play it returns
// at once, so buttons locked there are not unlocked through this path.
void GameManager::SetItemButtonActive() {
    if (isWorldRankPlay) return;
    SetTouch(goHintItemButton.Get(), true);
    SetTouch(goHintBuyButton.Get(), true);
    SetButtonEnabled(goHintItemButton.Get(), true);
    // While isBreakable is false only the hint and its buy button come back; the two beak items
    // and the shuffle stay locked.
    if (!isBreakable) return;
    for (auto [button, buy] : {std::pair{goBeakItemButton.Get(), goBeakBuyButton.Get()},
                               std::pair{goBeak3ItemButton.Get(), goBeak3BuyButton.Get()},
                               std::pair{goShuffleItemButton.Get(), goShuffleBuyButton.Get()}}) {
        SetTouch(button, true);
        SetTouch(buy, true);
        SetButtonEnabled(button, true);
    }
}

void GameManager::RegistBackButton() {
    ++backButtonRegistrations_;
    if (ui::Panel* blocker = preventTouchPanel.Get()) blocker->SetAlpha(0);
    // The banner ends again after a revival; one watcher per scene is enough.
    if (backWatcher_.IsRunning()) return;
    // A second watcher would see the same key press in the same frame and act on it twice, for
    // instance pausing and continuing at once. Starting one also empties the stack.
    backWatcher_ = StartRoutine(BackKeyWatcher());
}

// Keeps each event on the stack at most once. std::stack cannot be iterated, so a copy is popped
// to search it. Opening the buy popup twice leaves one entry, and the single pop on closing then
// removes it.
void GameManager::StackPush(EVENT_TYPE e) {
    std::stack<EVENT_TYPE> copy = stack;
    while (!copy.empty()) {
        if (copy.top() == e) return;
        copy.pop();
    }
    stack.push(e);
}

// An event reaches OnEvent only if it is listed here, so a new case there needs a new entry in
// this list.
void GameManager::RegisterEvent() {
    EventManager& bus = EventManager::Ins();
    for (EVENT_TYPE e :
         {EVENT_TYPE::RESULT_EXIT_BUTTON, EVENT_TYPE::RESULT_NEXT_BUTTON, EVENT_TYPE::USE_ITEM_HINT,
          EVENT_TYPE::USE_ITEM_HINT_END, EVENT_TYPE::USE_ITME_BEAK, EVENT_TYPE::USE_ITEM_BEAK_BONUS,
          EVENT_TYPE::USE_ITEM_BEAK_STUCK, EVENT_TYPE::USE_ITME_BEAK3, EVENT_TYPE::USE_ITME_SHUFFLE,
          EVENT_TYPE::USE_ITEM_BEAK3_END, EVENT_TYPE::USE_ITEM_BEAK_END, EVENT_TYPE::USE_ITEM_SHUFFLE_END,
          EVENT_TYPE::START_CHARACTER_OPTION, EVENT_TYPE::END_CHARACTER_OPTION,
          EVENT_TYPE::CLOSE_PLAYITEM_POPUP, EVENT_TYPE::OPEN_PLAYITEM_POPUP})
        bus.AddListener(e, volix::OnEvent::Of(*this));
}

// Item events come in pairs: most start events lock the item buttons, and the matching end event
// unlocks them through SetItemButtonActive. The sender and the parameters are not used.
void GameManager::OnEvent(EVENT_TYPE aEventType, engine::Component*, const EventParams&) {
    auto fever = [this](bool on) {
        if (FeverEffectCtr* f = feverEffectCtr.Get()) on ? f->PlayEffect() : f->StopEffect();
    };
    switch (aEventType) {
        case EVENT_TYPE::OPEN_PLAYITEM_POPUP:
            StackPush(EVENT_TYPE::OPEN_PLAYITEM_POPUP);
            break;
        case EVENT_TYPE::CLOSE_PLAYITEM_POPUP:
            // Closing ends the board's pause here, whether the event came from the back key or
            // elsewhere.
            if (PlayItemBuyCtr* popup = _playItemBuyCtr.Get()) popup->CloseAnimation();
            if (TileManager* board = m_ScriptTileManager.Get()) {
                board->isNowPause = false;
                board->PauseOpenTile();
            }
            // The popup can close without an entry on the stack, since the watcher empties it on
            // starting, and popping an empty std::stack is undefined behaviour.
            if (!stack.empty()) stack.pop();
            break;
        case EVENT_TYPE::START_CHARACTER_OPTION:
            SetItemButtonInactive();
            if (ui::Panel* blocker = preventTouchPanel.Get()) blocker->SetAlpha(1);
            break;
        case EVENT_TYPE::END_CHARACTER_OPTION:
            // Lowers the touch blocker only. The item buttons locked by START_CHARACTER_OPTION
            // wait for SetItemButtonActive or ButtonsColliderSetting.
            if (ui::Panel* blocker = preventTouchPanel.Get()) blocker->SetAlpha(0);
            break;
        case EVENT_TYPE::RESULT_EXIT_BUTTON:
            // A second press on a result button while the scene load is under way stops here, so
            // the exit data is written once.
            if (!BeginLeave()) break;
            if (auto& into = GameDataManager::Ins().G_IntoPlayScene) into->SetPassiveItemInit();
            BMGOnOff();
            GameExitToMainScene();
            break;
        case EVENT_TYPE::RESULT_NEXT_BUTTON:
            if (!BeginLeave()) break;
            BMGOnOff();
            GameExitToNextStage();
            break;
        case EVENT_TYPE::USE_ITEM_HINT:
            SetItemButtonInactive();
            UsingItems(ITEM_TYPE::HINT);
            break;
        case EVENT_TYPE::USE_ITEM_HINT_END:
            SetItemButtonActive();
            if (TileManager* board = m_ScriptTileManager.Get()) board->HintTileClear();
            break;
        case EVENT_TYPE::USE_ITME_BEAK:
            ui::WidgetSteps::SetActive(goBeakItemHint.Get(), true);
            SetItemButtonInactive();
            fever(true);
            UsingItems(ITEM_TYPE::BEAK);
            break;
        case EVENT_TYPE::USE_ITEM_BEAK_BONUS:
        case EVENT_TYPE::USE_ITEM_BEAK_STUCK:
            // These two arm the eraser without an item being spent, so they show the same notice
            // and effect as USE_ITME_BEAK but do not call UsingItems.
            ui::WidgetSteps::SetActive(goBeakItemHint.Get(), true);
            SetItemButtonInactive();
            fever(true);
            break;
        case EVENT_TYPE::USE_ITME_BEAK3:
            SetItemButtonInactive();
            UsingItems(ITEM_TYPE::BEAK3);
            break;
        case EVENT_TYPE::USE_ITME_SHUFFLE:
            UsingItems(ITEM_TYPE::SHUFFLE);
            break;
        case EVENT_TYPE::USE_ITEM_SHUFFLE_END:
        case EVENT_TYPE::USE_ITEM_BEAK3_END:
            SetItemButtonActive();
            break;
        case EVENT_TYPE::USE_ITEM_BEAK_END:
            // Closes all three ways of arming the eraser: the notice, the button lock and the
            // fever effect end together.
            ui::WidgetSteps::SetActive(goBeakItemHint.Get(), false);
            SetItemButtonActive();
            fever(false);
            break;
        default:
            break;
    }
}

// The button is null when the back key is the cause.
void GameManager::ClickPauseButton(GameObject* button) {
    if (leaving_) return;
    StartRoutine(EffectManager::Ins().ClickButton(button, false));
    TileManager* board = m_ScriptTileManager.Get();
    // Set at once and not after the animation, so a back key press during the animation counts as
    // a continue and not as a second pause.
    if (board != nullptr) board->isNowPause = true;
    // The member is held as the BoardServices base, and the sound calls are made on the derived
    // class; a different implementation gives null and skips them.
    if (auto* services = dynamic_cast<PlayBoardServices*>(boardServices_.get()))
        services->PauseSixSecondSound();
    // The handle is kept so that ClickContinueButton can stop the routine before it freezes time.
    pauseRoutine_ = StartRoutine(PauseRoutine());
}

Routine GameManager::PauseRoutine() {
    EventManager::Ins().PostNotification(EVENT_TYPE::CLICK_PAUSE, this);
    if (GameObject* pause = goPause.Get()) pause->SetActive(true);
    if (GameObject* panel = goPausePopup.Get()) {
        // The panel's own scale is read before the tween starts from zero and becomes its end
        // value.
        const engine::Vector3 scale = panel->LocalScale();
        ui::ScaleFromTo(*panel, {0, 0, 0}, scale, 0.3f).SetRealTime();
    }
    // Matches the 0.3 second tween, and the extra frame lets its last step show before time stops.
    co_await engine::RealSeconds(0.3);
    co_await engine::NextFrame();
    engine::Time::SetTimeScale(0);
    if (TileManager* board = m_ScriptTileManager.Get()) board->PauseCloseTile();
}

// Reverses the pause in steps: tiles open while the panel closes, then time runs again, and only
// then is the board marked as not paused.
Routine GameManager::ClickContinueButton(GameObject* button) {
    if (leaving_) co_return;
    // A continue during the pause animation cancels it, so the time scale is not set to 0 after.
    if (pauseRoutine_.IsRunning()) StopRoutine(pauseRoutine_);
    StartRoutine(EffectManager::Ins().ClickButton(button, false));
    StartRoutine(EffectManager::Ins().CloseWindow(goPause.Get(), nullptr));
    if (TileManager* board = m_ScriptTileManager.Get()) board->PauseOpenTile();
    // The time scale is normally 0 at this point, so a wait in scaled time would not end; this one
    // counts real time.
    co_await engine::RealSeconds(0.3);
    engine::Time::SetTimeScale(1);
    if (TileManager* board = m_ScriptTileManager.Get()) board->isNowPause = false;
    EventManager::Ins().PostNotification(EVENT_TYPE::CLICK_CONTINUE, this);
    if (auto* services = dynamic_cast<PlayBoardServices*>(boardServices_.get()))
        services->UnPauseSixSecondSound();
}

// Claims the right to leave: the first caller gets true and later ones false. The flag is not
// lowered again in this class, so it holds for the rest of this manager's life.
bool GameManager::BeginLeave() {
    if (leaving_) return false;
    leaving_ = true;
    return true;
}

void GameManager::LoadMainScene() {
    ++mainSceneLoads_;
    GetEngine().LoadScene("MainScene");
}

Routine GameManager::ClickMainButton(GameObject* button) {
    // Claimed before the first wait, so another click during the button feedback cannot start a
    // second exit.
    if (!BeginLeave()) co_return;
    Routine feedback = EffectManager::Ins().ClickButton(button, false);
    co_await std::move(feedback);
    EventManager::Ins().PostNotification(EVENT_TYPE::LOADING_ACTIVE, this);
    EventManager::Ins().PostNotification(EVENT_TYPE::CLICK_PAUSE, this);
    auto& mainScene = GameDataManager::Ins().G_IntoMainScene;
    // Existing entry data is kept and only its opening stage changes; GameExitToMainScene replaces
    // the whole object instead.
    if (!mainScene) mainScene = std::make_shared<g_IntoMainScene>();
    mainScene->OpenMainScneStage = OPEN_MAIN_SCENE_STAGE::NORMAL;
    SoundManager::Instance().Init();
    LoadMainScene();
}

Routine GameManager::ClickRetryButton(GameObject* button) {
    if (leaving_) co_return;
    // World-rank play can always retry; otherwise a board with a stage_id of at least 1 is needed.
    // With stage_id 0 the button still plays its feedback, then the routine ends and the leaving
    // flag stays down.
    const bool retryable = isWorldRankPlay || (m_ScriptTileManager && m_ScriptTileManager->stage_id >= 1);
    // A retry that cannot leave keeps the pause panel up and lets another button be pressed.
    if (retryable) leaving_ = true;
    Routine feedback = EffectManager::Ins().ClickButton(button, false);
    co_await std::move(feedback);
    if (!retryable) co_return;
    GameDataManager& data = GameDataManager::Ins();
    if (!data.G_IntoMainScene) data.G_IntoMainScene = std::make_shared<g_IntoMainScene>();
    // A world-rank retry does not carry a stage row: it opens the weekly ranking in the main scene
    // and returns before the retry data is made.
    if (isWorldRankPlay) {
        EventManager::Ins().PostNotification(EVENT_TYPE::LOADING_ACTIVE, this);
        EventManager::Ins().PostNotification(EVENT_TYPE::CLICK_PAUSE, this);
        data.G_IntoMainScene->OpenMainScneStage = OPEN_MAIN_SCENE_STAGE::WEEKLY_RANK_STAGE;
        SoundManager::Instance().Init();
        LoadMainScene();
        co_return;
    }
    // Started and not awaited, so the loading notice goes out while the rest continues without its
    // two-second wait.
    StartRoutine(RequestLoading());
    EventManager::Ins().PostNotification(EVENT_TYPE::CLICK_PAUSE, this);
    // The board is checked again because it may have gone during the wait above.
    const int id = m_ScriptTileManager ? m_ScriptTileManager->stage_id : 0;
    // Cleared before the search, so a stage that is not in the list hands over an empty row and
    // not one left from earlier.
    refStageInfo.reset();
    if (data.RefStageInfoList)
        for (const r_stage_info& row : *data.RefStageInfoList)
            if (row._stage_id() == id) {
                refStageInfo = row;
                break;
            }
    // The retry data is a separate object from the main-scene data. Both open as NORMAL, but only
    // this one carries the stage row.
    data.G_IntoRetry = std::make_shared<g_IntoMainScene>();
    data.G_IntoMainScene->OpenMainScneStage = OPEN_MAIN_SCENE_STAGE::NORMAL;
    data.G_IntoRetry->OpenMainScneStage = OPEN_MAIN_SCENE_STAGE::NORMAL;
    data.G_IntoRetry->RefStageInfoForOpenNextStage = refStageInfo;
    LoadMainScene();
}

// Does not check the leaving flag itself; the RESULT_EXIT_BUTTON case claims it first. The fresh
// object drops whatever the earlier entry data held.
void GameManager::GameExitToMainScene() {
    GameDataManager::Ins().G_IntoMainScene = std::make_shared<g_IntoMainScene>();
    LoadMainScene();
}

void GameManager::GameExitToNextStage() {
    StartRoutine(RequestLoading());
    GameDataManager& data = GameDataManager::Ins();
    // Mode and row start as "no next stage" and change together below, so OPEN_NEXT_STAGE is never
    // sent without a row.
    OPEN_MAIN_SCENE_STAGE mode = OPEN_MAIN_SCENE_STAGE::NORMAL;
    std::optional<r_stage_info> next;
    if (const r_stage_info* stage = SelectedStage(); stage != nullptr && data.RefStageInfoList) {
        const int id = stage->_stage_id();
        const p_info* player = Player();
        // For this one stage, a player whose tutorial value is 2 returns to the main scene in
        // NORMAL mode even when a next stage exists.
        const bool drawTutorialDue = id == 200110105 && player != nullptr && player->_tutorial() == 2;
        // One rule with the stage finish: world-rank rows are never next, and an unlisted stage has none.
        const r_stage_info* row = NextStage(*data.RefStageInfoList, id);
        bool listed = false;
        // Confirms that the current stage is in the list at all; if no row has its id, the row
        // returned by NextStage is not used.
        for (const r_stage_info& r : *data.RefStageInfoList) listed = listed || r._stage_id() == id;
        if (listed && row != nullptr && !drawTutorialDue) {
            mode = OPEN_MAIN_SCENE_STAGE::OPEN_NEXT_STAGE;
            next = *row;
        }
    }
    data.G_IntoMainScene = std::make_shared<g_IntoMainScene>(mode, std::move(next));
    LoadMainScene();
}

// The notice is posted as soon as the routine runs; the two seconds matter only to a caller that
// awaits it.
Routine GameManager::RequestLoading() {
    EventManager::Ins().PostNotification(EVENT_TYPE::LOADING_ACTIVE, this);
    co_await engine::RealSeconds(2);
}

Routine GameManager::BackKeyWatcher() {
    // Entries left from before the watcher started would make the first back press try to close a
    // popup instead of pausing.
    stack = std::stack<EVENT_TYPE>();
    for (;;) {
        if (!GetEngine().GetInput().BackPressedThisFrame()) {
            co_await engine::NextFrame();
            continue;
        }
        OnBackKey();
        // Presses during this time are not seen: a second one 0.2 seconds after the first is
        // dropped. Real time is used because the press may just have paused the game and set the
        // time scale to 0.
        co_await engine::RealSeconds(0.4);
        co_await engine::NextFrame();
    }
}

// The checks run from the topmost claim on the key downwards, and the first that applies ends the
// call. Pausing or closing the buy popup happens only when nothing above it holds the key.
void GameManager::OnBackKey() {
    // A popup of the popup service has the key (it closes itself); nothing under it may act.
    if (PopUpManager::Instance().GetPopupObject() != nullptr) return;
    if (ResultPanelTakesBack(*this)) return;
    if (ContinueTakesBack(*this)) return;
    if (EffectManager::Ins().tutorialState && EffectManager::Ins().tutorialState() != 0) return;
    if (PlayHooks::Ins().isLoading && PlayHooks::Ins().isLoading()) return;
    if (leaving_) return;
    if (stack.empty()) {
        TileManager* board = m_ScriptTileManager.Get();
        // With nothing on the stack the key toggles the pause: a paused board continues, and a
        // running or missing one goes to the pause click.
        if (board != nullptr && board->isNowPause)
            StartRoutine(ClickContinueButton(nullptr));
        else
            ClickPauseButton(nullptr);
    } else if (stack.top() == EVENT_TYPE::OPEN_PLAYITEM_POPUP) {
        // Posted as an event and not called directly, so the popup, the board's pause and the
        // stack entry are all dealt with in OnEvent.
        EventManager::Ins().PostNotification(EVENT_TYPE::CLOSE_PLAYITEM_POPUP, this);
    }
}

void GameManager::SetToggleLook(GameObject* toggle, bool on) {
    if (toggle == nullptr) return;
    // The spelling "togleButton" must match the scene object. The two labels are looked up under
    // the knob and exactly one of them is shown.
    if (GameObject* knob = toggle->Find("togleButton")) {
        knob->SetLocalPosition(on ? engine::Vector3{42, -1, 0} : engine::Vector3{-44, -1, 0});
        if (GameObject* l = knob->Find("label_on")) l->SetActive(on);
        if (GameObject* l = knob->Find("label_off")) l->SetActive(!on);
    }
}

void GameManager::SetBGM(GameObject*) {
    BMGOnOff();
}

void GameManager::BMGOnOff() {
    bgmOnOff = !bgmOnOff;
    SetToggleLook(m_BGMButton.Get(), bgmOnOff);
    // Runs on the SoundManager, so the routine does not depend on this manager, which may be about
    // to go with its scene.
    SoundManager::Instance().StartRoutine(SoundManager::Instance().PlayBGM(BGM_920599, bgmOnOff));
}

void GameManager::SetSound(GameObject*) {
    SoundOnOff();
}

void GameManager::SoundOnOff() {
    effectOnOff = !effectOnOff;
    SetToggleLook(m_SoundButton.Get(), effectOnOff);
    // The SoundManager keeps its own copy of the flag, so both must be set together.
    SoundManager::Instance().effectOnOff = effectOnOff;
}

void GameManager::onBtnShuffle() {
    const p_info* player = Player();
    // Without a player record or with a count of 0 the press does nothing, so neither the board
    // nor UsingItems is reached.
    if (player == nullptr || player->_shuffle_item_count() <= 0) return;
    if (TileManager* board = m_ScriptTileManager.Get()) board->onBtnShuffle();
    UsingItems(ITEM_TYPE::SHUFFLE);
}

}  // namespace volix
