#include "shell/MainSceneManager.h"

#include "engine/Log.h"

namespace volix {

namespace {
engine::Handle<MainSceneManager>& Live() {
    static engine::Handle<MainSceneManager> live;
    return live;
}
}  // namespace

MainSceneManager* MainSceneManager::mainSceneManager() {
    return Live().Get();
}

engine::Routine MainSceneManager::StartUp() {
    co_return;
}
engine::Routine MainSceneManager::SceneOpenState() {
    co_return;
}
void MainSceneManager::CheckRetry() {}
void MainSceneManager::CheckClearCountry(engine::GameObject* button) {}
void MainSceneManager::CheckClearCountry2(engine::GameObject* button) {}
engine::Routine MainSceneManager::RequestGetStamp(int stageId) {
    co_return;
}
void MainSceneManager::ClearLandmarkStage(int stageId) {}
void MainSceneManager::ClearLandmarkStage() {}
engine::Routine MainSceneManager::CheckInitAds() {
    co_return;
}
engine::Routine MainSceneManager::AwakeAllWindow() {
    co_return;
}
void MainSceneManager::CloseAllPopup() {}
void MainSceneManager::ReturnWorldMap() {}
void MainSceneManager::OpenReadyToPlay(const r_stage_info& ref) {}
void MainSceneManager::OpenReadyToPlay(const StageIconRows& icon) {}
void MainSceneManager::SetMyCharacter() {}
void MainSceneManager::CheckGachaTutorialEnd() {}
void MainSceneManager::LoadNaverWidget(bool isTutorial, bool isButtonPush) {}
void MainSceneManager::RegisterEvent() {}
void MainSceneManager::OnEvent(EVENT_TYPE aEventType, engine::Component* Sender, const EventParams& aParam) {}
void MainSceneManager::StackPush(EVENT_TYPE type) {}
void MainSceneManager::StackPop() {}
void MainSceneManager::PopStack() {}
void MainSceneManager::StackAllPop() {}
void MainSceneManager::RestartBackButtonCoroutine() {}
void MainSceneManager::BackKey() {}
void MainSceneManager::OpenCountrySelect() {}
void MainSceneManager::OpenCitySelect(const std::vector<r_stage_info>& countryStages,
                                      engine::GameObject* button) {}
void MainSceneManager::OpenStageSelect(const std::vector<r_stage_info>& cityStages) {}
void MainSceneManager::OpenItemBuyPopup(const r_playitem& item) {}
void MainSceneManager::CloseBuyPopup(bool bought) {}
void MainSceneManager::OpenMainAdsConfirmPopup(const r_item_currency& item) {}
void MainSceneManager::OpenBuyStorePopup(const r_item_currency& item) {}
void MainSceneManager::OpenBuyStorePopup(const r_package_item& package,
                                         const std::vector<popup_reward>& rewards) {}
void MainSceneManager::OpenVpointStorePopup(const r_vpoint_shop& item) {}
void MainSceneManager::ClickStarStoreButton() {}
void MainSceneManager::ClickSpecialStoreButton(engine::GameObject* button) {}
void MainSceneManager::ClickOptionButton(engine::GameObject* button) {}
void MainSceneManager::OpenProduceTimerPopup() {}
engine::Routine MainSceneManager::ActivePreventTouch() {
    co_return;
}
void MainSceneManager::ClickGachaButton(engine::GameObject* button) {}
void MainSceneManager::ClickWorldRankButton(engine::GameObject* button) {}
void MainSceneManager::ClickPassportButton(engine::GameObject* button) {}
void MainSceneManager::ClickMissionButton(engine::GameObject* button) {}
void MainSceneManager::ClickCollectionButton(engine::GameObject* button) {}
void MainSceneManager::ClickCharacterButton(engine::GameObject* button) {}
void MainSceneManager::ClickMailboxButton(engine::GameObject* button) {}
void MainSceneManager::ClickStoreButton(engine::GameObject* button) {}
void MainSceneManager::ClickVpointStore(engine::GameObject* button) {}
void MainSceneManager::ClickNoContnets(engine::GameObject* button) {}
void MainSceneManager::QuitGame() {}
engine::Routine MainSceneManager::PlaySFX(engine::Handle<engine::GameObject> button, bool isNewAnimation) {
    co_return;
}
engine::Routine MainSceneManager::PlaySFX(EVENT_TYPE type, engine::Handle<engine::Component> sender) {
    co_return;
}
void MainSceneManager::AttachPanels() {}
void MainSceneManager::FindObjects() {}
void MainSceneManager::BindButtons() {}
engine::Routine MainSceneManager::CoCheckBackBtn() {
    co_return;
}
bool MainSceneManager::Dispatch(EVENT_TYPE type, engine::Component* sender) {
    return false;
}
void MainSceneManager::CloseThen(engine::GameObject* window, std::function<void()> finish) {}
void MainSceneManager::ShowMapButtons(bool show) {}
void MainSceneManager::ShowReadyButtons(bool show) {}
void MainSceneManager::WriteStamp(int stageId, bool wait, std::function<void()> then) {}

TopInfoCtr* MainSceneManager::GetTopInfoCtr() const {
    return nullptr;
}
OptionCtr* MainSceneManager::GetOptionCtr() const {
    return nullptr;
}
DisplayCtr* MainSceneManager::GetDisplayCtr() const {
    return nullptr;
}
UserProfileCtr* MainSceneManager::GetUserProfile() const {
    return nullptr;
}
SystemMessageCtr* MainSceneManager::GetSystemMessageCtr() const {
    return nullptr;
}
NewCtr* MainSceneManager::GetNewCtr() const {
    return nullptr;
}
engine::GameObject* MainSceneManager::PanelWindow(MainPanel) const {
    return nullptr;
}
void MainSceneManager::OnCreate() {
    Live() = this;
}
void MainSceneManager::OnStart() {}
void MainSceneManager::OnDestroy() {}

MainScenePanelTable& MainScenePanelTable::Installed() {
    static MainScenePanelTable table;
    return table;
}

}  // namespace volix
