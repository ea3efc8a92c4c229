#pragma once

// The shared feature fixture with a player's save prepared for the mission, attendance,
// collection, new-mark and tutorial requests, and the ways a reply can fail.

#include <gtest/gtest.h>

#include <string>

#include "core/LocalDatabase.h"
#include "core/Message.h"
#include "server/FeatureFixture.h"

namespace volix::test {

class SaveLinkTest : public FeatureTest {
public:
    // Ways a run can fail, for the tables.
    enum class Failure { Gate, Refused, ErrorStatus, Garbage, MissingTable };

protected:
    SaveLinkTest() {
        SetServerNow({2026, 12, 27, 9, 8, 7});
        MakeSave(1000, 50, 5);
    }

    // A made character (level above 0) or pieces only (level 0) in the save.
    void AddCharacter(int characterId, int level) const {
        Sql("INSERT INTO p_character_info(player_uid, character_id, piece_id, need_piece, character_level,"
            " character_name, character_type, character_grade, character_variation, character_option1,"
            " character_option2, character_option3, character_option4, character_option5, sub_option1,"
            " sub_option2, sub_option3, character_image, max_level_reward, reward_amount, theme_id,"
            " piece_count, is_select, is_select_sub1, is_select_sub2, new_get) VALUES(7, " +
            std::to_string(characterId) + ", 0, 10, " + std::to_string(level) +
            ", 'c', 1, 1, 1, 0, 0, 0, 0, 0, 0, 0, 0, 'img', 0, 0, 0, 0, 0, 0, 0, 0)");
    }
    // A stage row; cleared when `clearTime` is above 0.
    void AddStage(int stageId, float clearTime) const {
        Sql("INSERT INTO p_stage_info VALUES(7, " + std::to_string(stageId) + ", 's', " +
            std::to_string(clearTime) + ", 0, 0, 0, 0, 0, 20001, 200011, " + std::to_string(stageId / 100) +
            ", 0)");
    }
    // Daily missions: 6401010 (claims counted) at 4 of 5, 6401011 done, 6401012 under way,
    // 6401013 rewarded; event missions: 6511001 done, 6511002 under way, 6511003 rewarded.
    void AddMissions() const {
        Sql("INSERT INTO p_mission_progress VALUES"
            " (0, 7, 6401010, 4, 5, 0, '2026-12-27 00:00:00', 0), (0, 7, 6401011, 3, 3, 0, '2026-12-27 "
            "00:00:00', 1),"
            " (0, 7, 6401012, 100, 2000, 0, '2026-12-27 00:00:00', 0), (0, 7, 6401013, 1, 1, 1, '2026-12-27 "
            "00:00:00', 0);"
            // in place of the template's rows at 0
            "DELETE FROM p_event_mission;"
            "INSERT INTO p_event_mission VALUES (7, 6511001, 10, 10, 0, '2026-12-27 00:00:00', 1),"
            " (7, 6511002, 3, 50, 0, '2026-12-27 00:00:00', 0), (7, 6511003, 1, 1, 1, '2026-12-26 00:00:00', "
            "0);");
    }
    int Mails() const { return SavedInt("SELECT COUNT(*) FROM p_mailbox_info"); }

    void Sql(const std::string& sql) const { Exec(sql); }
    std::string Saved(const std::string& sql) const { return Scalar(sql); }
    int SavedInt(const std::string& sql) const { return std::stoi(Scalar(sql)); }

    // Presses the retry popup's yes and steps until `done` holds.
    void RetryYes(const std::function<bool()>& done) {
        ASSERT_FALSE(popups->shown.empty());
        ASSERT_EQ(popups->shown.back().kind, "yesno");
        popups->PressYes();
        EXPECT_TRUE(StepFramesUntil(GetEngine(), done, 1200));
    }
    // The short notices of refusals (Message REFUSED_ALREADY_DONE, REFUSED_NOT_POSSIBLE) shown.
    std::size_t Notices(const std::string& text) const {
        std::size_t n = 0;
        for (const auto& shown : popups->shown) n += shown.kind == "message" && shown.text == text;
        return n;
    }
    std::size_t RetryQuestions() const {
        std::size_t n = 0;
        for (const auto& shown : popups->shown)
            n += shown.kind == "yesno" && shown.text == Message::Ins().REQUEST_FAIL;
        return n;
    }

    // Sets the failure up for `page` ("Area/Operation"); `table` is the one a missing-table reply
    // leaves out.
    void Arrange(Failure failure, const std::string& page, const std::string& table) {
        auto& pages = server.Server().Pages();
        switch (failure) {
            case Failure::Gate:
                manager->ServerInfo->_client_state(0);  // maintenance, and this device is not listed
                break;
            case Failure::Refused:
                Define::Ins().serverPath = "http://127.0.0.1:1/";
                break;
            case Failure::ErrorStatus:
                pages.Add(page, [](const localserver::PageRequest&) {
                    return localserver::PageReply::Error(500, "switched to fail");
                });
                break;
            case Failure::Garbage:
                pages.Add(page, [](const localserver::PageRequest&) {
                    localserver::PageReply reply;
                    reply.body = "not a table in sight";
                    return reply;
                });
                break;
            case Failure::MissingTable: {
                const localserver::PageHandler real = *pages.Find(page);
                pages.Add(page, [real, table](const localserver::PageRequest& request) {
                    auto reply = real(request);
                    reply.body.erase(table);
                    return reply;
                });
                break;
            }
        }
    }

    // Everything of the player the requests here can change, as text.
    std::string Memory() const {
        nlohmann::json all;
        const auto list = [&all](const char* name, const auto& rows) {
            if (rows)
                all[name] =
                    RowsToJson(std::span<const typename std::decay_t<decltype(*rows)>::value_type>(*rows));
        };
        const auto one = [&all](const char* name, const auto& row) {
            if (row) all[name] = RowToJson(*row);
        };
        one("p_info", manager->PlayerInfo);
        list("missions", manager->PlayerMissionProgressList);
        list("event_missions", manager->PlayerEventMissionList);
        list("characters", manager->PlayerCharacterInfoList);
        list("collections", manager->PlayerCollectionInfoList);
        list("stages", manager->PlayerStageInfoList);
        one("attendance", manager->PlayerEventAttendance);
        one("today", manager->PlayerTodayCheck);
        one("newcheck", manager->PlayerNewCheck);
        one("collection_new", manager->PlayerCollectionNewcheck);
        return all.dump();
    }
};

}  // namespace volix::test
