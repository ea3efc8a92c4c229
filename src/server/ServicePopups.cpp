/*
 * Connects the request code with the popup manager in both directions. Requests reach it through
 * ServicePopups, which wraps their actions in the manager's callback type and passes each popup to
 * AskPopupUntilShown. Popups read game data through ManagerPopupData, which looks it up in
 * GameDataManager on each call. InstallPopupServices sets up both sides.
 */
#include "server/ServicePopups.h"

#include <memory>
#include <utility>

#include "engine/Engine.h"
#include "engine/Log.h"
#include "server/GameDataManager.h"
#include "services/PopupAsk.h"

namespace volix {

namespace {

// An empty action stays a null callback. Wrapped, it would look like a real one and throw when
// called.
PopupCallback Plain(std::function<void()> action) {
    if (!action) return nullptr;
    return [action = std::move(action)](engine::GameObject&) { action(); };
}

}  // namespace

bool ServicePopups::IsPopupShown() const {
    return PopUpManager::Instance().GetPopupObject() != nullptr;
}

void ServicePopups::displayPopupMessage(const std::string& text, std::function<void()> onConfirm) {
    // The text and callback are captured by value because the asking can go on after this call has
    // returned. They are passed on without being moved, so each attempt has them whole.
    AskPopupUntilShown([text, event = Plain(std::move(onConfirm))] {
        return PopUpManager::Instance().displayPopupMessage(text, event);
    });
}

void ServicePopups::DisplayMaintenancePopupMessage(const std::string& text, std::function<void()> onConfirm) {
    AskPopupUntilShown([text, event = Plain(std::move(onConfirm))] {
        return PopUpManager::Instance().DisplayMaintenancePopupMessage(text, event);
    });
}

void ServicePopups::PopUp_YesORNo(const std::string& text, std::function<void()> onClickYes,
                                  std::function<void()> onClickNo, int labelType) {
    AskPopupUntilShown(
        [text, yes = Plain(std::move(onClickYes)), no = Plain(std::move(onClickNo)), labelType] {
            return PopUpManager::Instance().PopUp_YesORNo(text, yes, no, labelType);
        });
}

// The pointer is null while no record is loaded. The manager keeps ownership and replaces the
// record with each new reply, so fetch it again instead of storing it.
const b_server_info* ManagerPopupData::ServerInfo() const {
    return GameDataManager::Ins().ServerInfo.get();
}
const std::vector<r_currency>* ManagerPopupData::RefCurrency() const {
    return GameDataManager::Ins().RefCurrency.get();
}
const std::vector<r_character_norm>* ManagerPopupData::RefCharacterNorm() const {
    return GameDataManager::Ins().RefCharacterNorm.get();
}
const std::vector<r_character_skill>* ManagerPopupData::RefCharacterSkill() const {
    return GameDataManager::Ins().RefCharacterSkill.get();
}
const std::vector<r_landmark_info>* ManagerPopupData::RefLandmarkInfo() const {
    return GameDataManager::Ins().RefLandmarkInfo.get();
}
const std::vector<r_buff>* ManagerPopupData::RefBuff() const {
    return GameDataManager::Ins().RefBuff.get();
}
const std::vector<p_character_info>* ManagerPopupData::PlayerCharacterInfoList() const {
    return GameDataManager::Ins().PlayerCharacterInfoList.get();
}

void InstallPopupServices(GameDataManager& manager) {
    // From here on Popups() returns this service instead of the logging fallback.
    manager.popups = std::make_shared<ServicePopups>();
    PopUpManager::Instance().data = std::make_shared<ManagerPopupData>();
}

}  // namespace volix
