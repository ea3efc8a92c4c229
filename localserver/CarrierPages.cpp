// Area "Carrier": the server clock that the timed rewards count against.

#include "PageRegistry.h"

namespace volix::localserver {

namespace {

PageReply GetServerTime(const PageRequest& request) {
    PageReply reply;
    reply.body["server_time"] = request.now.ToString();
    return reply;
}

}  // namespace

void RegisterCarrierPages(PageRegistry& pages) {
    pages.Add("Carrier/GetServerTime", GetServerTime);
}

}  // namespace volix::localserver
