#pragma once

// The game server's pages, one handler per "Area/Operation". Each area registers its pages in
// its own file (InitPages.cpp, CarrierPages.cpp, ...), so a new operation is one handler more.

#include <functional>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <set>
#include <string>

#include "LocalServer.h"
#include "core/Cipher.h"
#include "core/DateTime.h"
#include "core/ResultCodes.h"

namespace volix::localserver {

// What a page handler gets: the deciphered form fields ("st" among them), the send time that
// picks the reply IV, and the server's state.
struct PageRequest {
    std::map<std::string, std::string> fields;
    TimeOfDay sendTime;
    DateTime now;  // the server's clock
    ServerState& state;
    const ServerSwitches& switches;  // as they stood when the request came in
    const ServerOptions& options;
    std::string baseUrl;

    // The field as text, or none when the form did not carry it.
    std::optional<std::string> Field(const std::string& name) const;
};

// A page answers with a JSON object, or with an HTTP status of its own (a bad field value).
// A refusal (status 409: a claim already made, a step the record does not allow) is an answer,
// not an error: the frame sends it as a normal reply {"RT":[{"rt": refusal}]}, keeps none of the
// page's writes and records nothing, so the game shows a notice instead of its retry question.
struct PageReply {
    nlohmann::json body = nlohmann::json::object();
    int status = 200;
    // The body goes out as Base64 of raw DEFLATE, not enciphered (the replies the client only
    // inflates).
    bool deflated = false;
    std::string problem;             // for the log when status is not 200; no field values
    int refusal = kRT_NOT_POSSIBLE;  // the result code of a 409

    static PageReply Error(int status, std::string problem) {
        return {nlohmann::json(), status, false, std::move(problem)};
    }
    // A refusal with `rt`: kRT_ALREADY_DONE, kRT_NOT_POSSIBLE, or a code the operation names.
    static PageReply Refusal(int rt, std::string problem) {
        PageReply reply = Error(409, std::move(problem));
        reply.refusal = rt;
        return reply;
    }
    bool Refused() const { return status == 409; }
};

using PageHandler = std::function<PageReply(const PageRequest&)>;

class PageRegistry {
public:
    // A page of the request frame: enciphered fields in, an enciphered reply out.
    void Add(const std::string& page, PageHandler handler);
    // A page outside the frame (the server information): no fields, a Base64 JSON reply.
    void AddPlain(const std::string& page, PageHandler handler);

    // A page that takes its fields as sent, with "st" under the string cipher, and answers in
    // plain JSON (the item-count report).
    void AddForm(const std::string& page, PageHandler handler);
    // The same, answered as Base64 text of raw-DEFLATE JSON (the carrier update).

    const PageHandler* Find(const std::string& page) const;
    const PageHandler* FindForm(const std::string& page) const;
    const PageHandler* FindPlain(const std::string& page) const;

private:
    std::map<std::string, PageHandler> framed_;
    std::map<std::string, PageHandler> plain_;
    std::map<std::string, PageHandler> form_;
};

// One line per area; LocalServer calls them all.
void RegisterInitPages(PageRegistry& pages);
void RegisterCarrierPages(PageRegistry& pages);
void RegisterAccountPages(PageRegistry& pages);
void RegisterLoginPages(PageRegistry& pages);
void RegisterRefDataPages(PageRegistry& pages);
void RegisterMailPages(PageRegistry& pages);
void RegisterCharacterPages(PageRegistry& pages);
void RegisterPlayPages(PageRegistry& pages);
void RegisterWorldRankPages(PageRegistry& pages);
void RegisterRankingPages(PageRegistry& pages);
void RegisterStageRankingPages(PageRegistry& pages);
void RegisterMissionPages(PageRegistry& pages);
void RegisterAttendancePages(PageRegistry& pages);
void RegisterCollectionPages(PageRegistry& pages);
void RegisterNewMarkPages(PageRegistry& pages);
void RegisterTutorialPages(PageRegistry& pages);
void RegisterStorePages(PageRegistry& pages);
void RegisterBillingPages(PageRegistry& pages);
void RegisterGachaPages(PageRegistry& pages);
void RegisterCharacterSlotPages(PageRegistry& pages);

}  // namespace volix::localserver
