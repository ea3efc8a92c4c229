/*
 * Turns the back key into the closing of the top window. `RestartBackButtonCoroutine` starts a
 * routine that checks the key once per frame, holds a press while the touch guard is visible and
 * drops it while a tutorial, loading or the story is on. An accepted press goes to `BackKey`,
 * which asks to quit when no window is open, taps the window's close button when it has one, and
 * otherwise posts a closing event derived from the window's key. The open windows are read from
 * `UISystem` each time, so no second list has to be kept in step.
 */
#include <string_view>
#include <vector>

#include "core/Message.h"
#include "engine/Engine.h"
#include "engine/Input.h"
#include "engine/Log.h"
#include "services/EffectManager.h"
#include "services/PopUpManager.h"
#include "services/SoundManager.h"
#include "ui/UISystem.h"
#include "ui/Widget.h"
#include "ui/Window.h"
#include "shell/MainSceneManager.h"

namespace volix {

using E = EVENT_TYPE;

namespace {

// The closing event the back key posts for the window on top; NONE for a top it leaves alone.
E ClosingEventOf(E top) {
    // `BackKey` tries the window's close button first, so a pair listed here takes effect only for
    // a window without one.
    switch (top) {
        // Keys name the event that opened a window, not the window itself: choosing a country
        // brings up the city list, so this pair closes the city select, and the next one closes
        // the stage select in the same way.
        case E::SELECT_COUNTRY:
            return E::CLOSE_CITY_SELECT;
        case E::SELECT_CITY:
            return E::CLOSE_STAGE_SELECT;
        case E::OPEN_READY_TO_PLAY:
            return E::CLOSE_READY_TO_PLAY;
        case E::OPEN_READY_ITEM_CHARACTER:
            return E::CLOSE_READY_ITEM_CHARACTER;
        case E::OPEN_PIECE_REWARD_INFO:
            return E::CLOSE_PIECE_REWARD_INFO;
        case E::OPEN_NOT_ENOUGH_CARRIER:
            return E::CLOSE_NOT_ENOUGH_CARRIER;
        case E::OPEN_ITEM_BUY:
            return E::CLOSE_ITEM_BUY;
        case E::OPEN_LANDMARK_INFO:
            return E::CLOSE_LANDMARK_INFO;
        case E::OPEN_MAILBOX:
            return E::CLOSE_MAILBOX;
        case E::OPEN_CHARACTER_INFO:
            return E::CLOSE_CHARACTER_INFO;
        case E::OPEN_GACHA:
            return E::CLOSE_GACHA;
        case E::OPEN_ASSEMBLE_POPUP:
            return E::CLOSE_ASSEMBLE_POPUP;
        case E::OPEN_LEVELUP_POPUP:
            return E::CLOSE_LEVELUP_POPUP;
        case E::OPEN_STAR_LEVELUP_POPUP:
            return E::CLOSE_STAR_LEVELUP_POPUP;
        case E::OPEN_RANKING:
            return E::CLOSE_RANKING;
        case E::OPEN_OPTION:
            return E::CLOSE_OPTION;
        case E::OPEN_CHANGE_ACCOUNT:
            return E::CLOSE_CHANGE_ACCOUNT;
        case E::OPEN_PRODUCE_TIMER:
            return E::CLOSE_PRODUCE_TIMER;
        case E::OPEN_NORAML_GACHA_INFO:
        case E::OPEN_PREMIUM_GACHA_INFO:
            return E::CLOSE_GACHA_INFO;
        case E::OPEN_MISSION:
            return E::CLOSE_MISSION;
        case E::OPEN_PASSPORT:
            return E::CLOSE_PASSPORT;
        case E::GACHA_LACK_POPUP_OPEN:
            return E::GACHA_LACK_POPUP_CLOSE;
        case E::POPUP_MAN_OPEN:
            return E::POPUP_MAN_CLOSE;
        case E::BUTTON1_POPUP_OPEN:
            return E::BUTTON1_POPUP_CLOSE;
        case E::COUPON_GACHA_POPUP_OPEN:
            return E::COUPON_GACHA_POPUP_CLOSE;
        case E::REWARD_CHARACTER_POPUP_OPEN:
            return E::REWARD_CHARACTER_POPUP_CLOSE;
        case E::WEBVIEW_OPEN:
            return E::WEBVIEW_CLOSE;
        case E::WORLDRANK_PLAY_OPEN:
            return E::WORLDRANK_PLAY_CLOSE;
        case E::WORLDRANK_POPUP_OPEN:
            return E::WORLDRANK_POPUP_CLOSE;
        case E::USER_PROFILE_OPEN:
            return E::USER_PROFILE_CLOSE;
        case E::OPEN_EVENT_OPEN:
            return E::OPEN_EVENT_CLOSE;
        case E::PLANNER_EVENT_OPEN:
            return E::PLANNER_EVENT_CLOSE;
        case E::OPEN_VPOINT_STORE:
            return E::CLOSE_VPOINT_STORE;
        case E::OPEN_RETIRE_MESSAGE:
            return E::CLOSE_RETIRE_MESSAGE;
        case E::OPEN_HELP_POPUP:
            return E::CLOSE_HELP_POPUP;
        // Several openings can share one closing event. With a key naming `OPEN_GEM_STORE` on top
        // and no close button, `BackKey` posts `CLOSE_STORE`, just as it does for the other two.
        case E::OPEN_STORE:
        case E::OPEN_CARRIER_STORE:
        case E::OPEN_GEM_STORE:
            return E::CLOSE_STORE;
        case E::OPEN_STORE_POPUP:
            return E::CLOSE_STORE_POPUP;
        case E::OPEN_STAR_STORE_POPUP:
            return E::CLOSE_STAR_STORE_POPUP;
        case E::OPEN_VPOINT_POPUP:
            return E::CLOSE_VPOINT_POPUP;
        case E::OPEN_GEM_ADS_POPUP:
        case E::OPEN_CARRIER_ADS_POPUP:
            return E::CLOSE_ADS_POPUP;
        case E::RESULT_FAILED_GEM:
        case E::RESULT_FAILED_STAR:
        case E::RESULT_FAILED_VPOINT:
            return E::CLOSE_RESULT_FAILED_GEM;
        case E::OPEN_COLLECTION:
            return E::CLOSE_COLLECTION;
        case E::OPEN_SPECIAL_STORE:
            return E::CLOSE_SPECIAL_STORE;
        case E::OPEN_CHARACTER_DETAIL:
            return E::CLOSE_CHARACTER_DETAIL;
        case E::OPEN_GACHA_POPUP:
            return E::CLOSE_GACHA_POPUP;
        case E::OPEN_OPTION_LANG:
            return E::CLOSE_OPTION_LANG;
        case E::OPEN_POPUPMANAGER:
            return E::CLOSE_POPUPMANAGER;
        default:
            return E::NONE;
    }
}

// The event a window's key names; NONE for an empty or unknown key.
E EventOfKey(std::string_view key) {
    if (key.empty()) return E::NONE;
    // Compares the key with the name of each event in turn, so a window's key must match the text
    // of `EventTypeName` exactly; any difference ends in NONE and the back key then has no event
    // to post.
    for (int i = 0; i < kEventTypeCount; ++i)
        if (EventTypeName(static_cast<E>(i)) == key) return static_cast<E>(i);
    return E::NONE;
}

}  // namespace

// Built afresh on each call, in the order `Shown()` gives. Windows whose key names no event are
// left out, so an empty result does not prove that no window is open; `BackKey` asks for `Top()`
// instead.
std::vector<EVENT_TYPE> MainSceneManager::stack() const {
    std::vector<E> keys;
    for (const ui::Window* window : ui::UISystem::Ins().Windows().Shown())
        if (const E key = EventOfKey(window->Key()); key != E::NONE) keys.push_back(key);
    return keys;
}

void MainSceneManager::RestartBackButtonCoroutine() {
    // The old loop is stopped first because two running loops would both see the same press and
    // handle it twice.
    StopRoutine(backButtonCoroutine);
    backButtonCoroutine = StartRoutine(CoCheckBackBtn());
}

engine::Routine MainSceneManager::CoCheckBackBtn() {
    // Lives across frames inside the routine, so a restart forgets a press still waiting. Being a
    // flag and not a count, it merges repeated presses during the wait into one.
    bool pending = false;
    while (true) {
        engine::Engine& engine = GetEngine();
        const auto& tutorial = EffectManager::Ins().tutorialState;
        // An unset hook counts as no tutorial, and an unset `isLoading` below counts as not
        // loading, so missing links do not block the key.
        const bool inTutorial = tutorial && tutorial() != 0;
        const MainSceneLinks& links = MainScenePanelTable::Installed().links;
        const bool loading = links.isLoading && links.isLoading();
        // During the opening story a quit question would wait beneath it and show over the walk.
        const bool allowed = !inTutorial && !loading && !StoryShown();
        if (engine.GetInput().BackPressedThisFrame()) pending = true;
        // Comes after the press is recorded, so a press made while the key is not allowed is
        // discarded and does not fire once the tutorial or loading ends.
        if (!allowed) pending = false;
        // A press during the short touch guard after an open waits for it, as the X it taps would.
        const ui::Panel* guard = preventPanel.Get();
        // With a press in a frame where the guard's alpha is 0.5, nothing happens yet; the first
        // later frame that finds it at 0 calls `BackKey` once, provided the key stayed allowed in
        // between.
        if (pending && (guard == nullptr || guard->Alpha() <= 0)) {
            pending = false;
            BackKey();
        }
        // Hands control back until the next frame; without it this endless loop would never return
        // to the engine.
        co_await engine::NextFrame();
    }
}

void MainSceneManager::BackKey() {
    SoundManager& sound = SoundManager::Instance();
    ui::Window* top = ui::UISystem::Ins().Windows().Top();
    if (top == nullptr) {
        sound.StartRoutine(sound.PlaySFX(SFX_TOUCH_BUTTON));
        PopUpManager::Instance().PopUp_YesORNo(
            Message::Ins().QUIT_GAME,
            [](engine::GameObject&) {
                // The answer arrives later, so the manager is looked up at that moment and not
                // captured; if there is none by then, the engine is asked to quit directly.
                if (MainSceneManager* manager = mainSceneManager())
                    manager->QuitGame();
                else if (engine::Engine* engine = engine::Engine::Current())
                    engine->Quit();
            },
            nullptr, 0);
        return;
    }
    // Tutorials and the story run to their own end; Escape does not skip them.
    if (top->Layer() == ui::WindowLayer::Overlay) return;
    // The player's X and Escape run one handler: the same tap, through the same hit test.
    if (engine::GameObject* close = top->CloseButton()) {
        engine::Input& input = GetEngine().GetInput();
        // A refused tap is only logged and still uses up the press: the closing event further down
        // is not tried as a substitute, so a button that cannot be tapped now keeps its window
        // open.
        if (!input.Tap(*close))
            engine::LogInfo("back key: the close button of \"" + top->GetGameObject().Name() +
                            "\" takes no tap now (" + input.LastTapFailure() + ")");
        return;
    }
    const E key = EventOfKey(top->Key());
    const E closing = ClosingEventOf(key);
    // Returns before the sound is played, so a window that this key cannot close gives no closing
    // sound.
    if (closing == E::NONE) return;
    sound.StartRoutine(sound.PlaySFX(SFX_CLOSE_POPUP));
    // Only announces the closing; the window is closed by whatever handles the event, with this
    // manager passed as the sender.
    EventManager::Ins().PostNotification(closing, this);
}

}  // namespace volix
