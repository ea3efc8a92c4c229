#include <gtest/gtest.h>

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
