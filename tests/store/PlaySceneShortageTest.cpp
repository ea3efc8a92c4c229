/*
 * Runs the gem shortage popup in a scene that holds little more than a store root, to show that it
 * works without the main scene. The test attaches the popup through the installed hooks, shows it,
 * clicks its gem button, and checks the callback, the posted events and the closing. Attaching
 * comes first, because it creates the controller that the callback is set on.
 */
#include <gtest/gtest.h>

#include <vector>

#include "core/EventManager.h"
#include "engine/Engine.h"
#include "store/BuyFailedPopupCtr.h"
#include "store/StoreHooks.h"
#include "support/SceneTest.h"
#include "ui/Widget.h"

namespace volix {
namespace {

using engine::GameObject;

class Spy : public engine::Component {};

// The shortage popup as the play scene's store attaches it: no main scene anywhere.
class PlaySceneShortageTest : public test::SceneTest {
protected:
    PlaySceneShortageTest() {
        GetEngine().RegisterScene("Blank", [](engine::Engine&) {});
    }
};

TEST_F(PlaySceneShortageTest, TheGemLookShowsAndItsShortcutsNeedNoMainScene) {
    LoadScene("Blank");
    GameObject& store = GetEngine().CreateObject("Store");
    store.Add<ui::UIRoot>();
    GameObject& popup = store.AddChild("BuyFailedPopup");
    popup.SetActive(false);
    const StoreHooks& hooks = StoreHooks::Installed();
    // An assertion rather than an expectation, since the lines below call both hooks.
    ASSERT_TRUE(hooks.attachFailPopup && hooks.showFailPopup) << "the game wires both";
    hooks.attachFailPopup(popup);
    hooks.attachFailPopup(popup);  // a second store opening attaches nothing more
    BuyFailedPopupCtr* ctr = popup.Get<BuyFailedPopupCtr>();
    ASSERT_NE(ctr, nullptr);
    int gemTabs = 0;
    ctr->openGemStore = [&gemTabs] { ++gemTabs; };

    std::vector<EVENT_TYPE> posted;
    Spy& spy = store.Add<Spy>();
    // Listening to both events lets the exact comparison below prove that the click posted one
    // close event and no gem store event; the callback did that part.
    for (EVENT_TYPE type : {EVENT_TYPE::OPEN_GEM_STORE, EVENT_TYPE::CLOSE_RESULT_FAILED_GEM})
        EventManager::Ins().AddListener(
            type, OnEvent(spy, [&posted](EVENT_TYPE t, engine::Component*, const EventParams&) {
                posted.push_back(t);
            }));
    popup.SetActive(true);
    hooks.showFailPopup(popup);
    StepFrames(2);
    EXPECT_TRUE(IsActive("Store/BuyFailedPopup/Sprite"));
    EXPECT_TRUE(IsActive("Store/BuyFailedPopup/GemButton"));
    EXPECT_FALSE(IsActive("Store/BuyFailedPopup/MailboxButton"));
    ASSERT_TRUE(Click("Store/BuyFailedPopup/GemButton"));
    StepSeconds(1);
    EXPECT_EQ(gemTabs, 1);
    EXPECT_EQ(posted, std::vector<EVENT_TYPE>{EVENT_TYPE::CLOSE_RESULT_FAILED_GEM});
    EXPECT_FALSE(popup.ActiveSelf()) << "the popup faded out";
}

}  // namespace
}  // namespace volix
