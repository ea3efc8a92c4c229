/*
 * Runs the popup services that InstallPopupServices puts on the manager against the real popup
 * manager, pressing buttons by their path. One test follows the order of callbacks when a question
 * has to wait for a message, the other the way popup data reaches the manager's lists.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "server/GameDataManager.h"
#include "server/ServicePopups.h"
#include "services/PopUpManager.h"
#include "support/EngineTest.h"
#include "ui/UISystem.h"

namespace volix {
namespace {

class ServicePopupsTest : public test::EngineTest {
public:
    ServicePopupsTest() { ui::UISystem::Ins().SetScreenSize(1080, 1920); }
    bool Press(std::string_view path) {
        // With no popup up, or no such button in it, the result is false rather than a crash, so
        // tests assert it.
        engine::GameObject* popup = PopUpManager::Instance().GetPopupObject();
        engine::GameObject* button = popup ? popup->Find(path) : nullptr;
        return button != nullptr && Click(*button);
    }
    std::vector<std::string> trace;
};

TEST_F(ServicePopupsTest, ARetryQuestionAskedWhileAnotherPopupShowsComesOnceItHasClosed) {
    GameDataManager& manager = GameDataManager::Ins();
    InstallPopupServices(manager);
    RequestPopups& popups = *manager.popups;
    popups.displayPopupMessage("network", [this] { trace.push_back("ok"); });
    ASSERT_TRUE(popups.IsPopupShown());
    popups.PopUp_YesORNo(
        "retry?", [this] { trace.push_back("retry"); }, [this] { trace.push_back("cancel"); }, 2);
    StepSeconds(1);
    ASSERT_TRUE(Press("ConfirmButton"));
    EXPECT_EQ(trace, (std::vector<std::string>{"ok"}));
    // Gives the closed message time to go and the waiting question time to appear.
    StepSeconds(0.5);
    ASSERT_TRUE(popups.IsPopupShown());
    ASSERT_TRUE(Press("YesButton"));
    EXPECT_EQ(trace, (std::vector<std::string>{"ok", "retry"}));
    StepSeconds(0.5);
    EXPECT_FALSE(popups.IsPopupShown());
}

TEST_F(ServicePopupsTest, PopupsReadTheManagersLists) {
    GameDataManager& manager = GameDataManager::Ins();
    InstallPopupServices(manager);
    // Taken before the lists are set, so the checks below show that it looks in the manager on
    // each call: it sees the new row and later the null record.
    auto data = PopUpManager::Instance().data;
    manager.RefBuff = NewRowList<r_buff>();
    manager.RefBuff->emplace_back();
    ASSERT_NE(data->RefBuff(), nullptr);
    EXPECT_EQ(data->RefBuff()->size(), 1u);
    manager.ServerInfo = nullptr;
    EXPECT_EQ(data->ServerInfo(), nullptr);
}

}  // namespace
}  // namespace volix
