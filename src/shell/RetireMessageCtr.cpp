#include "shell/RetireMessageCtr.h"

namespace volix {

void RetireMessageCtr::InputOnChange() {}
void RetireMessageCtr::ClickConfirmButton(engine::GameObject*) {}
void RetireMessageCtr::ClickBlackBG(engine::GameObject*) {}
void RetireMessageCtr::OnCreate() {}

}  // namespace volix
