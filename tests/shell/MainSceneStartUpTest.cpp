#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>

#include "core/Message.h"
#include "shell/MainSceneFixture.h"
#include "ui/Label.h"
#include "ui/UISystem.h"

namespace volix {
namespace {

// The popups of the link as the game has them, with the retry questions counted.
class CountedPopups final : public RequestPopups {
public:
    explicit CountedPopups(std::shared_ptr<RequestPopups> real) : real_(std::move(real)) {}
    bool IsPopupShown() const override { return real_->IsPopupShown(); }
    void displayPopupMessage(const std::string& text, std::function<void()> onConfirm) override {
        real_->displayPopupMessage(text, std::move(onConfirm));
    }
    void DisplayMaintenancePopupMessage(const std::string& text, std::function<void()> onConfirm) override {
        real_->DisplayMaintenancePopupMessage(text, std::move(onConfirm));
    }
    void PopUp_YesORNo(const std::string& text, std::function<void()> onClickYes,
                       std::function<void()> onClickNo, int labelType) override {
        questions += text == Message::Ins().REQUEST_FAIL;
        real_->PopUp_YesORNo(text, std::move(onClickYes), std::move(onClickNo), labelType);
    }
    int questions = 0;

private:
    std::shared_ptr<RequestPopups> real_;
};

class MainSceneStartUpTest : public test::MainSceneTest {
protected:
    std::string PopupText() {
        engine::GameObject* popup = Popup();
        engine::GameObject* label = popup != nullptr ? popup->Find("Background/Label") : nullptr;
        return label != nullptr && label->Get<ui::Label>() ? label->Get<ui::Label>()->Text() : "<no popup>";
    }
};

// The server stops answering while the main scene loads and its start-up sends its requests:
// the player is asked once; retry with the server back finishes the start-up.
TEST_F(MainSceneStartUpTest, AnOutageDuringTheLoadAsksOnceAndRetryFinishesIt) {
    NewPlayer();
    GameDataManager& data = GameDataManager::Ins();
    auto counted = std::make_shared<CountedPopups>(data.popups);
    data.popups = counted;
    Define::Ins().serverPath = "http://127.0.0.1:1/";  // nothing listens there
    data.G_IntoMainScene = std::make_shared<g_IntoMainScene>(OPEN_MAIN_SCENE_STAGE::NORMAL, std::nullopt);
    LoadScene("MainScene");
    ASSERT_TRUE(Until([&] { return Popup() != nullptr && PopupText() == Message::Ins().REQUEST_FAIL; }));
    // Whatever else the start-up sends fails too, and asks nothing more.
    ASSERT_TRUE(Until([&] { return Main() != nullptr && Main()->IsStartUpDone(); }));
    StepSeconds(1.0);
    EXPECT_EQ(counted->questions, 1);

    PointAtServer();
    ASSERT_TRUE(Click(Popup()->Path() + "/YesButton"));
    ASSERT_TRUE(Until([&] { return Popup() == nullptr && !data.IsRetryAsked(); }));
    StepSeconds(2.0);
    EXPECT_EQ(counted->questions, 1) << "the retries went through";
    EXPECT_EQ(Popup(), nullptr);
    data.popups = nullptr;
}

// Cancel goes back to the title and takes the outage with it: the requests of the scene load
// that failed meanwhile, and the one still on its way when the player cancelled, ask nothing
// more, there or in the main scene the title goes on to.
TEST_F(MainSceneStartUpTest, CancelDuringAnOutageLeavesNoQuestionBehind) {
    NewPlayer();
    GameDataManager& data = GameDataManager::Ins();
    auto counted = std::make_shared<CountedPopups>(data.popups);
    data.popups = counted;
    const std::shared_ptr<void> restore(nullptr, [&data](void*) { data.popups = nullptr; });
    auto switches = server.Server().Switches();
    switches.failNext["Store/GetLogIAP"] = 1;
    // The next request of the scene load is slow and fails too, after the question is up.
    switches.delayNextMs["Carrier/GetServerTime"] = 1500;
    switches.failNext["Carrier/GetServerTime"] = 1;
    server.Server().SetSwitches(switches);
    data.G_IntoMainScene = std::make_shared<g_IntoMainScene>(OPEN_MAIN_SCENE_STAGE::NORMAL, std::nullopt);
    LoadScene("MainScene");
    ASSERT_TRUE(Until([&] { return Popup() != nullptr && PopupText() == Message::Ins().REQUEST_FAIL; }));
    ASSERT_TRUE(Until([&] { return server.Server().Switches().delayNextMs.empty(); }))
        << "the slow request is on its way";
    ASSERT_TRUE(Click(Popup()->Path() + "/NoButton"));
    ASSERT_TRUE(Until([&] { return GetEngine().ActiveScene() == "StartScene"; }));
    EXPECT_FALSE(data.IsRetryAsked());
    // The title signs in again and enters the main scene, whose start-up now goes through.
    ASSERT_TRUE(Until([&] { return Main() != nullptr && Main()->IsStartUpDone(); }, 6000));
    // The slow request's failure has come back by now.
    ASSERT_TRUE(Until([&] {
        const auto lines = server.LogLines();
        return std::any_of(lines.begin(), lines.end(), [](const std::string& line) {
            return line.find("GetServerTime.aspx: switched to fail") != std::string::npos;
        });
    }, 100000));
    StepSeconds(3.0);
    EXPECT_EQ(counted->questions, 1);
    EXPECT_FALSE(data.IsRetryAsked());
    EXPECT_TRUE(Popup() == nullptr || PopupText() != Message::Ins().REQUEST_FAIL);
}

// The operator's announcements (the shipped settings give the local server two) run in the
// ticker once the main scene has started.
TEST_F(MainSceneStartUpTest, TheTickerRunsTheServersAnnouncements) {
    NewPlayer();
    EnterMain();
    const auto& info = *GameDataManager::Ins().ServerInfo;
    ASSERT_FALSE(info._system_message1().empty());
    EXPECT_TRUE(IsActive("UI Root/SystemMessage"));
    auto* label = At("UI Root/SystemMessage/Background/ScrollView/Message")->Get<ui::Label>();
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->Text(), info._system_message1());
}

// The windows set themselves up during the load, under the loading overlay the player sees
// through: the collection book draws nothing until it is opened.
TEST_F(MainSceneStartUpTest, TheCollectionBookStaysHiddenWhileTheSceneLoads) {
    NewPlayer();
    GameDataManager::Ins().G_IntoMainScene =
        std::make_shared<g_IntoMainScene>(OPEN_MAIN_SCENE_STAGE::NORMAL, std::nullopt);
    LoadScene("MainScene");
    auto bookDrawn = [&] {
        engine::GameObject* book = GetEngine().FindObject("UI Root/Collection");
        if (book == nullptr) return false;
        ui::UISystem::Ins().Layout();
        for (const ui::DrawItem& item : ui::UISystem::Ins().BuildDrawList().items)
            for (const engine::GameObject* at = item.source ? &item.source->GetGameObject() : nullptr; at;
                 at = at->Parent())
                if (at == book) return true;
        return false;
    };
    int framesBookActive = 0;
    ASSERT_TRUE(Until([&] {
        EXPECT_FALSE(bookDrawn()) << "the book shows during the load";
        if (engine::GameObject* book = GetEngine().FindObject("UI Root/Collection"))
            framesBookActive += book->ActiveInHierarchy();
        return Main() != nullptr && Main()->IsStartUpDone();
    }));
    EXPECT_GT(framesBookActive, 0) << "the book set itself up during the load";
    StepSeconds(1.0);
    EXPECT_FALSE(bookDrawn());
    Main()->ClickCollectionButton(GetEngine().FindObject("UI Root/BottomMenu/Menu/Grid/CollectionButton"));
    StepSeconds(1.0);
    EXPECT_TRUE(bookDrawn());
}

}  // namespace
}  // namespace volix
