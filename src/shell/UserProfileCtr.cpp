#include "shell/UserProfileCtr.h"

namespace volix {

void UserProfileCtr::Init(int, int) {}
void UserProfileCtr::ClickCloseButton(engine::GameObject*) {}
void UserProfileCtr::OpenDepthSet(int) {}
void UserProfileCtr::UpdateUserInfo(const o_user_info&) {}
void UserProfileCtr::UpdateCharacterDetailPanel() {}
std::string UserProfileCtr::GetBonusPercentage(int, int) const {
    return {};
}
std::string UserProfileCtr::UnitNaming(int, float) {
    return {};
}
std::string UserProfileCtr::RankText(int, float, int) {
    return {};
}
void UserProfileCtr::OnCreate() {}

}  // namespace volix
