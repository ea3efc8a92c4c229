#include "shell/SystemMessageCtr.h"

#include "core/ServerRows.h"

namespace volix {

std::vector<std::string> SystemMessageCtr::MessagesOf(const b_server_info&) {
    return {};
}
void SystemMessageCtr::Init() {}
void SystemMessageCtr::FlowSystemMessage() {}
void SystemMessageCtr::SetMessage() {}
void SystemMessageCtr::OnCreate() {}

}  // namespace volix
