/*
 * Checks the text table that Message::Load fills from a JSON file: exact strings, lookup by name,
 * and the result when the file is absent. Some tests call Load themselves with a path, a support
 * address and an error string; the others read the shared table from Message::Ins(), which must
 * hold the same texts as the shipped file.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>

#include "core/Message.h"

namespace volix {
namespace {

TEST(Message, ShippedTableHasEveryTextWithItsBlanks) {
    std::string error;
    const auto table =
        Message::Load(std::string(VOLIX_SOURCE_DIR) + "/assets/text/messages.json", "a@b.c", &error);
    EXPECT_EQ(error, "");
    EXPECT_EQ(table.LABEL_OK, "확 인");
    EXPECT_EQ(table.LABEL_CANCLE, "취 소");
    EXPECT_EQ(table.CHARACTER_LEVEL, "Lv. ");
    EXPECT_EQ(table.GACHA_GET, " 획득!");
    EXPECT_EQ(table.REVIVAL_CANCEL, "시간연장을 구매하지 않고\n 게임을 포기할까요?");
    EXPECT_EQ(table.NETWORK_NOT_AVAILABLE,
              "기기가 네트워크에 연결되지 않았습니다.\n기기의 네트워크 확인 후 게임을 진행해 주세요.");
    EXPECT_EQ(table.RETIRE_INFO_LABEL,
              "탈퇴 시 계정을 복구할 수 없습니다.\n탈퇴하시려면 아래에[VOLIX]을 입력해주세요.");
    EXPECT_EQ(table.FAQ_MAIL, "a@b.c");
    // Find hands back the address of the member inside this table, not a copy of the text, and
    // null for an unknown name.
    EXPECT_EQ(table.Find("STORE_COUNT"), &table.STORE_COUNT);
    EXPECT_EQ(table.Find("NO_SUCH_TEXT"), nullptr);
}

TEST(Message, DataFileHoldsNoNameTheTableLacks) {
    std::ifstream in(std::string(VOLIX_SOURCE_DIR) + "/assets/text/messages.json");
    const auto texts = nlohmann::json::parse(in);
    const Message& table = Message::Ins();
    for (const auto& [name, text] : texts.items()) {
        const std::string* field = table.Find(name);
        ASSERT_NE(field, nullptr) << name;
        EXPECT_EQ(*field, text.get<std::string>()) << name;
    }
    EXPECT_EQ(texts.size(), 155u);  // every text but the support address, which is a setting
    EXPECT_FALSE(table.FAQ_MAIL.empty());
}

TEST(Message, MissingFileOrNamesAreReported) {
    std::string error;
    // A failed load still returns a table: LABEL_OK stays empty and the error string names it.
    const auto table = Message::Load("/nonexistent/messages.json", "", &error);
    EXPECT_NE(error.find("LABEL_OK"), std::string::npos);
    EXPECT_EQ(table.LABEL_OK, "");
}

TEST(Message, MailTitleDropsTheQuotesAroundIt) {
    const Message& m = Message::Ins();
    EXPECT_EQ(Message::MailTitle(m.MAIL_COLLECTION_REWARD), "컬렉션 달성 보상");
    EXPECT_EQ(Message::MailTitle(m.MAIL_VPOINT_SHOP), "V.POINT 상점 구매");
    EXPECT_EQ(Message::MailTitle(m.MAIL_GACHA_PIECE_OVER), "조각 보유량 초과(뽑기)");
    // A lone quote has no partner, so it comes back unchanged.
    EXPECT_EQ(Message::MailTitle("'"), "'");
}

}  // namespace
}  // namespace volix
