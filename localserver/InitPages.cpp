// Area "Init": the server information the title scene asks for before anything else.

#include "PageRegistry.h"
#include "core/JsonRows.h"
#include "core/LocalDatabase.h"
#include "core/ServerRows.h"

namespace volix::localserver {

namespace {

PageReply GetServerInfo(const PageRequest& request) {
    b_server_info info;
    info._client_key(request.switches.clientVersion.empty() ? request.options.clientVersion
                                                            : request.switches.clientVersion);
    info._client_state(request.switches.maintenance ? 0 : 1);
    // The version of the file we hand out, so a rebuilt content is picked up without a restart.
    info._sqlite_ver(ReadReferenceDbVersion(request.options.contentDir / kReferenceDbName).value_or(0));
    info._maintenance_start_time(request.switches.maintenanceStart);
    info._maintenance_finish_time(request.switches.maintenanceFinish);
    info._server_path(request.baseUrl);
    void (b_server_info::*messages[])(std::string) = {
        &b_server_info::_system_message1, &b_server_info::_system_message2, &b_server_info::_system_message3,
        &b_server_info::_system_message4, &b_server_info::_system_message5};
    for (std::size_t i = 0; i < request.options.systemMessages.size() && i < std::size(messages); ++i)
        (info.*messages[i])(request.options.systemMessages[i]);
    PageReply reply;
    reply.body["b_server_info"] = nlohmann::json::array({RowToJson(info)});
    return reply;
}

}  // namespace

void RegisterInitPages(PageRegistry& pages) {
    pages.AddPlain("Init/GetServerInfo", GetServerInfo);
}

}  // namespace volix::localserver
