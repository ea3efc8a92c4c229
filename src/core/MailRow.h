#pragma once

#include <string>
#include <string_view>

#include "core/DateTime.h"

namespace volix {

// What a producer parks in the mailbox: one p_mailbox_info row.
struct MailRowValues {
    int player_uid = 0;
    int item_id = 0;
    std::string item_name;
    int amount = 0;
    // Local time when the statement is built; send and get dates.
    DateTime now;
    // Local time of writing plus 365 days; a producer writing several mails reads it once.
    DateTime expiration;
    // A title from the text table; quote marks around it are dropped (MailTitle).
    std::string title;
};

// The local time a mail written at `now` expires.
DateTime MailExpiry(const DateTime& now);

// A title as stored: the text table writes some titles between single quote marks (they were
// SQL literals once); the row keeps the text between them.
std::string MailTitle(std::string_view messageText);

// The one insert of a mail row, ended by ";" and a line break; every producer writes this.
std::string MailInsertLine(const MailRowValues& mail);

// Raises the mailbox badge; goes after the mail statement in the same script.
inline constexpr const char* kRaiseMailBadge = "UPDATE p_newcheck SET mail_new = 1;\n";

}  // namespace volix
