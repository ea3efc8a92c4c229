#include "shell/DisplayCtr.h"

namespace volix {

std::string DisplayCtr::LatestPlayText(std::size_t) {
    return {};
}
void DisplayCtr::UpdateLatestPlayButton() {}
void DisplayCtr::ClickButton(engine::GameObject*) {}
void DisplayCtr::OnCreate() {}

}  // namespace volix
