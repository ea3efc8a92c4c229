/*
 * Turns a reward into a mailbox entry named from the reference data, with small helpers for days
 * and item names.
 */
#include "GrantPages.h"

#include "Grants.h"

namespace volix::localserver {

std::string DayOf(const DateTime& time) {
    return time.ToString().substr(0, 10);
}

std::string ItemNameOf(const ServerOptions& options, int itemId, const std::string& otherwise) {
    const auto reference = ReferenceDocument(options);
    // Unreadable reference data gives an empty name, so the caller's fallback is used instead of
    // failing.
    const auto refs = reference ? GrantRefs::From(*reference) : std::nullopt;
    std::string name = refs ? refs->ItemName(itemId) : std::string();
    return name.empty() ? otherwise : name;
}

bool MailReward(const ServerOptions& options, sqlite3* save, int playerUid, int itemId, int amount,
                const std::string& title, const DateTime& now) {
    // True lets callers chain optional rewards with &&.
    if (itemId == 0 || amount < 1) return true;
    return AddSaveMail(save,
                       NewMail(playerUid, itemId, amount, ItemNameOf(options, itemId, title), title, now))
        .has_value();
}

}  // namespace volix::localserver
