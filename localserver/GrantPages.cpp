#include "GrantPages.h"

namespace volix::localserver {

std::string DayOf(const DateTime& time) {
    return time.ToString().substr(0, 10);
}

bool MailReward(sqlite3* save, int playerUid, int itemId, int amount, const std::string& title,
                const DateTime& now) {
    if (itemId == 0 || amount < 1) return true;
    return AddSaveMail(save, NewMail(playerUid, itemId, amount, title, now)).has_value();
}

}  // namespace volix::localserver
