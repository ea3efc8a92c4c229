#pragma once

#include <functional>
#include <string>

#include "server/ServerRequest.h"
#include "services/PopUpManager.h"

namespace volix {

class GameDataManager;

// The server link's popups on the popup service. A popup that cannot be shown because another
// one is open is asked for again as soon as that one has closed, so a request never waits for
// ever on the answer of a popup that was not shown. The buttons' actions run as the service
// runs its callbacks (the close has begun).
class ServicePopups final : public RequestPopups {
public:
    bool IsPopupShown() const override;
    void displayPopupMessage(const std::string& text, std::function<void()> onConfirm) override;
    void DisplayMaintenancePopupMessage(const std::string& text, std::function<void()> onConfirm) override;
    void PopUp_YesORNo(const std::string& text, std::function<void()> onClickYes,
                       std::function<void()> onClickNo, int labelType) override;
};

// The data manager's lists, as the popups read them.
class ManagerPopupData final : public PopupData {
public:
    const b_server_info* ServerInfo() const override;
    const std::vector<r_currency>* RefCurrency() const override;
    const std::vector<r_character_norm>* RefCharacterNorm() const override;
    const std::vector<r_character_skill>* RefCharacterSkill() const override;
    const std::vector<r_landmark_info>* RefLandmarkInfo() const override;
    const std::vector<r_buff>* RefBuff() const override;
    const std::vector<p_character_info>* PlayerCharacterInfoList() const override;
};

// Gives the data manager's link the popup service, and the popup service the manager's data.
void InstallPopupServices(GameDataManager& manager);

}  // namespace volix
