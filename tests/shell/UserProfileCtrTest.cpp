/*
 * Checks the player profile window by the text its labels end up with. Two of the tests hand the
 * window its data directly, one a user record and the other a character, so they need no server
 * reply. The third goes through Init with a player id and follows the events posted while the
 * request runs. All of them open the window through the fixture, which first fills the manager's
 * reference tables.
 */
#include <gtest/gtest.h>

#include "core/Message.h"
#include "shell/PanelFixture.h"
#include "shell/UserProfileCtr.h"
#include "ui/Widget.h"

namespace volix {
namespace {

class UserProfileCtrTest : public test::PanelTest {
protected:
    // The tables are set before the window opens, so it never runs without them. Only index 3 of
    // the skill's sixteen values is non-zero, so the +1.5 expected later can come from no other
    // slot.
    UserProfileCtr& OpenProfile() {
        // Thirty blank rows are enough: their number is the "/30" expected in the character count.
        auto norms = std::make_shared<std::vector<r_character_norm>>(30);
        manager->RefCharacterNorm = norms;
        auto skills = std::make_shared<std::vector<r_character_skill>>();
        r_character_skill skill;
        skill._skill_id(501);
        skill._skill_name("시간 추가");
        skill._calculation_type(4);
        std::array<float, 16> values{};
        values[3] = 1.5f;
        skill._skill_value(values);
        skills->push_back(skill);
        manager->RefCharacterSkill = skills;
        return Open<UserProfileCtr>("UserProfileInfo");
    }
    std::string Text(const char* path) {
        return LabelText(std::string("UI Root/UserProfileInfo/Panel/") + path);
    }
};

// The ranks and figures of a profile, case by case.
TEST_F(UserProfileCtrTest, LabelsFollowTheRanksAndTheirThresholds) {
    UserProfileCtr& profile = OpenProfile();
    struct Case {
        int stageRank;
        float stagePer;
        int starRank;
        int weeklyRank;
        float weeklyPer;
        int weeklyScore;
        std::string clear, starRank_, starCount, weeklyRank_, weeklyScore_;
    };
    // Rank 0 gives dashes, a rank up to the threshold is printed as it is, and one past it gives
    // the percentage with two decimals. The stage rank is tried on both sides of 1000 and the
    // weekly rank on both sides of 100: 1000 stays "1000", while 1001 with 12.345 becomes
    // "12.35%".
    const Case cases[] = {
        {0, 0, 0, 0, 0, 0, "[ff8d00]- [-][ba8f64](STAGE - )", "[ff8d00]- [-][ba8f64](", " - )",
         "[ff8d00]- [-][ba8f64](", " - )"},
        {1000, 1.5f, 7, 100, 2.5f, 12345, "[ff8d00]1000 [-][ba8f64](STAGE 42)", "[ff8d00]7 [-][ba8f64](",
         "88)", "[ff8d00]100 [-][ba8f64](", "12,345)"},
        {1001, 12.345f, 1001, 101, 33.3f, 5, "[ff8d00]12.35% [-][ba8f64](STAGE 42)",
         "[ff8d00]50.00% [-][ba8f64](", "88)", "[ff8d00]33.30% [-][ba8f64](", "5)"},
    };
    for (const Case& c : cases) {
        o_user_info info;
        info._nickname("rival");
        info._have_character(12);
        // The stage and the star count are the same in every case, so the dashes of the first case
        // come from the zero ranks, not from missing figures.
        info._clear_stage(42);
        info._stage_rank(c.stageRank);
        info._stage_rank_per(c.stagePer);
        info._star_rank(c.starRank);
        info._star_rank_per(50);
        info._star_count(88);
        info._weekly_rank(c.weeklyRank);
        info._weekly_rank_per(c.weeklyPer);
        info._weekly_score(c.weeklyScore);
        // One window serves all the cases, so each update must also replace the text left by the
        // one before.
        profile.UpdateUserInfo(info);
        EXPECT_EQ(Text("InfoPanel/UserName/Nickname"), "rival");
        EXPECT_EQ(Text("InfoPanel/CharCount/Count"), "[ff8d00]12[-][ba8f64]/30");
        EXPECT_EQ(Text("InfoPanel/ClearRank/Count"), c.clear) << c.stageRank;
        EXPECT_EQ(Text("InfoPanel/StarRank/Rank"), c.starRank_) << c.starRank;
        EXPECT_EQ(Text("InfoPanel/StarRank/Count"), c.starCount) << c.starRank;
        EXPECT_EQ(Text("InfoPanel/WeeklyRank/Rank"), c.weeklyRank_) << c.weeklyRank;
        EXPECT_EQ(Text("InfoPanel/WeeklyRank/Score"), c.weeklyScore_) << c.weeklyRank;
    }
}

TEST_F(UserProfileCtrTest, ACharacterWithOneOptionShowsOneSkillLineAndFourDashes) {
    UserProfileCtr& profile = OpenProfile();
    p_character_info character;
    character._character_id(1111001);
    character._character_name("여행자");
    character._character_level(3);
    character._character_grade(2);
    character._character_option1(501);
    // The panel is refreshed from the character set here, so this call goes first, and again after
    // each change to the character.
    profile.CharacterInfo(character);
    profile.UpdateCharacterDetailPanel();
    EXPECT_EQ(Text("CharacterPanel/InfoBox/CharacterStat"), "[fff000] 시간 추가 +1.5초[-]\n-\n-\n-\n-");
    EXPECT_EQ(Text("CharacterPanel/CharacterImage/CharacterLevel"), "Lv. 3");
    EXPECT_EQ(Text("CharacterPanel/InfoBox/CharacterName/Label"), "여행자");

    character._character_option2(999);  // no skill row: the line without a figure
    profile.CharacterInfo(character);
    profile.UpdateCharacterDetailPanel();
    // The unmatched id still takes up a line, so the dashes drop from four to three and the text
    // keeps its five lines.
    EXPECT_EQ(Text("CharacterPanel/InfoBox/CharacterStat"),
              "[fff000] 시간 추가 +1.5초[-]\n[fff000] [-]\n-\n-\n-");
}

TEST_F(UserProfileCtrTest, AProfileFromTheServerShowsThePopupAndAnUnknownPlayerHidesTheIndicator) {
    const int rival = AddAccount("rival");
    p_info player = test::SaveFolder::Player(rival);
    player._nickname("rival");
    // The save must exist before Init asks for the player; its file name carries the account id.
    test::SaveFolder::MakeSave(DataDir() / ("VOLIX_PlayerDB_" + std::to_string(rival) + ".sqlite"), player);
    UserProfileCtr& profile = OpenProfile();
    // Listening starts before the request, so that the event raised at its start is recorded too.
    Listen({EVENT_TYPE::LIGHT_LOADING_ACTIVE, EVENT_TYPE::LIGHT_LOADING_INACTIVE,
            EVENT_TYPE::USER_PROFILE_CLOSE});
    profile.Init(rival, 0);
    StepUntil([&] { return posted.size() == 2; });
    EXPECT_TRUE(IsActive("UI Root/UserProfileInfo"));
    EXPECT_EQ(At("UI Root/UserProfileInfo")->Get<ui::Panel>()->Alpha(), 1.0f);
    EXPECT_EQ(Text("InfoPanel/UserName/Nickname"), "rival");

    ASSERT_TRUE(Click("UI Root/UserProfileInfo/CloseButton"));
    StepSeconds(0.5);
    EXPECT_EQ(posted.back(), EVENT_TYPE::USER_PROFILE_CLOSE);

    // Hidden by hand and with the record emptied, so that the last checks see only what the second
    // Init does.
    At("UI Root/UserProfileInfo")->SetActive(false);
    posted.clear();
    // An id 1000 past the one just added stands for a player the server does not know.
    profile.Init(rival + 1000, 0);
    StepUntil([&] { return posted.size() == 2; });
    // The whole list is compared, so order counts: the indicator goes on, then off, and no close
    // event is posted.
    EXPECT_EQ(posted, (std::vector<EVENT_TYPE>{EVENT_TYPE::LIGHT_LOADING_ACTIVE,
                                               EVENT_TYPE::LIGHT_LOADING_INACTIVE}));
    EXPECT_FALSE(IsActive("UI Root/UserProfileInfo"));
}

}  // namespace
}  // namespace volix
