/*
 * Builds the insert statement for one mailbox row, with sender and contents ids fixed at 0 and the
 * row marked as new and not yet received.
 */
#include "core/MailRow.h"

#include "core/SqlScript.h"

namespace volix {

DateTime MailExpiry(const DateTime& now) {
    return now.AddDays(365);
}

std::string MailTitle(std::string_view messageText) {
    // The length test keeps a lone quote mark as it is, since that one character is both front and
    // back; "'Gift'" becomes "Gift".
    if (messageText.size() >= 2 && messageText.front() == '\'' && messageText.back() == '\'')
        messageText = messageText.substr(1, messageText.size() - 2);
    return std::string(messageText);
}

std::string MailInsertLine(const MailRowValues& mail) {
    return InsertLine("p_mailbox_info")
        .Int("player_uid", mail.player_uid)
        .Int("send_player_uid", 0)
        .Int("contents_id", 0)
        .Int("item_id", mail.item_id)
        .Text("item_name", mail.item_name)
        .Int("amount", mail.amount)
        .Date("send_date", mail.now)
        .Date("item_get_date", mail.now)
        .Date("expiration_date", mail.expiration)
        .Int("is_receive", 0)
        .Text("item_title", MailTitle(mail.title))
        .Int("new_get", 1)
        .Line();
}

}  // namespace volix
