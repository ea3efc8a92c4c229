/*
 * Fills the data manager with a small, fixed world built by arithmetic rather than read from a
 * server. Reference stages are made first, and the player's rows are then copied from the front of
 * that list, so the two agree on stage, city and country ids. Characters, boosters, collection
 * rewards, currencies, landmarks and the player's own record follow. The ids are tied together
 * across these lists, so changing a formula in one place usually means changing its partner.
 */
#include "world/WorldSample.h"

#include <memory>
#include <string>
#include <vector>

#include "server/GameDataManager.h"

namespace volix {

namespace {

// A country and its ten cities in order; a city's index decides its id.
struct SampleCountry {
    int id;
    const char* name;
    const char* cities[10];
};

// The order matters: the player's progress is laid over the first 36 stages, so it falls in
// whichever country stands first.
const SampleCountry kCountries[] = {
    {21001,
     "홍콩",
     {"침사추이", "센트럴", "몽콕", "코즈웨이베이", "스탠리", "란타우", "리펄스베이", "애버딘", "사이쿵",
      "빅토리아 피크"}},
    {21002, "한국", {"서울", "부산", "경주", "전주", "제주", "강릉", "인천", "여수", "안동", "수원"}},
    {21003,
     "일본",
     {"도쿄", "오사카", "교토", "나라", "삿포로", "후쿠오카", "나고야", "요코하마", "고베", "오키나와"}},
    {21004,
     "중국",
     {"베이징", "상하이", "시안", "청두", "항저우", "광저우", "구이린", "쑤저우", "난징", "하얼빈"}},
};

// Stage rewards, the character list and the player's characters all pick from this array by index.
constexpr int kCharacters[] = {1111001, 1111002, 1112001, 1112002, 1113001, 1114001, 1115001};

}  // namespace

// The adjacent literals join into one string. Each row but the last ends in a newline, so there is
// no empty line at the end.
const char* WorldSampleMapText() {
    return "sample\n"
           "-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1\n"
           "-1,0,0,0,0,0,0,0,0,0,0,-1\n"
           "-1,0,100,0,0,101,101,0,0,100,0,-1\n"
           "-1,0,0,0,0,0,0,0,0,0,0,-1\n"
           "-1,0,0,600,601,602,603,604,0,0,0,-1\n"
           "-1,0,0,0,0,200,200,0,0,0,0,-1\n"
           "-1,0,0,400,0,0,0,0,500,0,0,-1\n"
           "-1,0,0,0,0,300,300,0,0,0,0,-1\n"
           "-1,0,100,0,0,0,0,0,0,100,0,-1\n"
           "-1,0,0,0,0,0,0,0,0,0,0,-1\n"
           "-1,0,0,0,0,0,0,0,0,0,0,-1\n"
           "-1,0,0,0,0,0,0,0,0,0,0,-1\n"
           "-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1";
}

void LoadWorldSample() {
    GameDataManager& data = GameDataManager::Ins();
    auto ref = NewRowList<r_stage_info>();
    for (const SampleCountry& country : kCountries) {
        for (int c = 0; c < 10; ++c) {
            // Country 21001 gives 2001 * 1000 + 101, so its cities run from 2001101 to 2001110.
            // ClearedCityCount relies on such a run.
            const int city = (2000 + country.id % 100) * 1000 + 101 + c;
            for (int n = 1; n <= 10; ++n) {
                r_stage_info row;
                // City 2001101 gives stages 200110101 to 200110110, so StageNo gets 1 to 10 back
                // from the last two digits.
                row._stage_id(city * 100 + n);
                row._stage_name(std::string(country.cities[c]) +
                                (n == 10 ? " 랜드마크" : " " + std::to_string(n)));
                // Both types are below 3, so all 400 stages count in HeaderStars, for 1200
                // possible stars.
                row._stage_type(n == 10 ? 2 : 1);
                // Stage 1 gets 96.5 and stage 9 gets 148.5; the landmark has a flat 3600.
                row._stage_clear_time(n == 10 ? 3600.0f : 90.0f + 6.5f * static_cast<float>(n));
                row._reward1_id(4110103);
                row._reward1_star1_amount(30 + 5 * n);
                row._reward1_star2_amount(60 + 10 * n);
                row._reward1_star3_amount(1000 + 100 * n);
                // The offset of 100000 must match the one used for _piece_id below, or the pieces
                // would belong to no character. Shifting the index by 3 modulo 7 keeps the two
                // pieces different: city 0, stage 1 takes entries 1 and 4.
                row._reward2_piece1_id(kCharacters[(c + n) % 7] + 100000);
                row._reward2_piece2_id(kCharacters[(c + n + 3) % 7] + 100000);
                row._reward2_piece1_prob(12.5f);
                row._reward2_piece2_prob(30.0f);
                row._reward2_min_count(1);
                row._reward2_max_count(3);
                // Only stages 5 and 10 have a third reward. The others carry id 0, though their
                // count is still 5.
                row._reward3_id(n == 5 ? 4110101 : (n == 10 ? 4110102 : 0));
                row._reward3_count(n == 5 ? 2 : 5);
                row._continent_id(20001);
                row._continent_name("아시아");
                row._country_id(country.id);
                row._country_name(country.name);
                row._city_id(city);
                row._city_name(country.cities[c]);
                row._block_count(6);
                row._map_info(WorldSampleMapText());
                ref->push_back(row);
            }
        }
    }
    data.RefStageInfoList = ref;

    auto player = NewRowList<p_stage_info>();
    // Adds a player row for a reference stage. A time of 0 marks it unlocked but not cleared and
    // also forces the score to 0; the reward flags follow from the stars, so 2 stars set the first
    // two.
    auto add = [&](const r_stage_info& row, float time, int stars) {
        p_stage_info p;
        p._player_uid(7);
        p._stage_id(row._stage_id());
        p._stage_name(row._stage_name());
        p._clear_time(time);
        p._get_star(stars);
        p._score(time > 0 ? 1000 * stars : 0);
        p._star1_rewarded(stars >= 1);
        p._star2_rewarded(stars >= 2);
        p._star3_rewarded(stars >= 3);
        p._continent_id(row._continent_id());
        p._country_id(row._country_id());
        p._city_id(row._city_id());
        player->push_back(p);
    };
    // 35 rows cover three whole cities and five stages of the fourth. As 7 % 3 is 1, the stars
    // cycle 1, 2, 3, which adds up to 69 in all and 19 of 30 in the first city.
    for (int i = 0; i < 35; ++i)
        add((*ref)[static_cast<std::size_t>(i)], 40.0f + static_cast<float>(i), 1 + (i * 7) % 3);
    // Index 35 is stage 200110406, the sixth of the fourth city. It is the only row with clear
    // time 0, so TargetStage returns it.
    add((*ref)[35], 0, 0);
    data.PlayerStageInfoList = player;

    auto characters = NewRowList<r_character_norm>();
    for (int k = 0; k < 7; ++k) {
        r_character_norm row;
        row._character_id(kCharacters[k]);
        row._character_name("캐릭터 " + std::to_string(k + 1));
        // The grade is the thousands digit of the id: 1112001 / 1000 is 1112, which gives 2.
        row._character_grade(kCharacters[k] / 1000 % 10);
        row._piece_id(kCharacters[k] + 100000);
        characters->push_back(row);
    }
    data.RefCharacterNorm = characters;

    auto owned = NewRowList<p_character_info>();
    for (int k = 0; k < 2; ++k) {
        p_character_info row;
        row._character_uid(k + 1);
        row._player_uid(7);
        // Steps of two pick entries 0 and 2, that is 1111001 and 1112001, so the main and the sub
        // character differ in grade.
        row._character_id(kCharacters[k * 2]);
        row._character_grade(kCharacters[k * 2] / 1000 % 10);
        row._character_level(k == 0 ? 7 : 3);
        row._is_select(k == 0);
        row._is_select_sub1(k == 1);
        owned->push_back(row);
    }
    data.PlayerCharacterInfoList = owned;

    auto items = NewRowList<r_playitem>();
    const std::pair<int, const char*> kItems[] = {
        {4310101, "힌트"},        {4310102, "셔플"},      {4310103, "지우개"},
        {4310104, "멀티 지우개"}, {4310201, "쉬운 모드"}, {4310202, "쉬운 콤보"},
        {4310203, "점수 추가"},   {4310204, "시간 추가"}, {4310205, "부활"}};
    for (const auto& [id, name] : kItems) {
        r_playitem row;
        row._item_id(id);
        row._item_name(name);
        // 4310205 has to be tested first, since it would otherwise fall into type 2 with the other
        // ids from 4310200 up.
        row._item_type(id == 4310205 ? 3 : (id < 4310200 ? 1 : 2));
        items->push_back(row);
    }
    data.RefPlayitem = items;

    auto rewards = NewRowList<r_collection_reward>();
    for (const SampleCountry& country : kCountries) {
        const int need[3] = {4, 7, 10};
        const int ids[3] = {4110103, 4110202, 4110102};
        const int amounts[3] = {5000, 2, 300};
        for (int k = 0; k < 3; ++k) {
            r_collection_reward row;
            // Three ids per country without overlap: 21001 gets 4760001 to 4760003, and 21002
            // starts at 4760004.
            row._collection_id(4760001 + (country.id - 21001) * 3 + k);
            row._collection_type(6);
            row._country_id(country.id);
            row._reward1_need_count(need[k]);
            row._reward1_id(ids[k]);
            row._reward1_amount(amounts[k]);
            rewards->push_back(row);
        }
    }
    data.RefCollectionReward = rewards;
    // An empty list rather than none: the player has no collection entries yet.
    data.PlayerCollectionInfoList = NewRowList<p_collection_info>();

    auto currency = NewRowList<r_currency>();
    const std::pair<int, const char*> kCurrencies[] = {
        {4110101, "캐리어"}, {4110102, "보석"}, {4110103, "골드"}, {4110202, "쉬운 콤보"}};
    for (const auto& [id, name] : kCurrencies) {
        r_currency row;
        row._currency_id(id);
        row._currency_name(name);
        currency->push_back(row);
    }
    data.RefCurrency = currency;

    auto landmarks = NewRowList<r_landmark_info>();
    for (const SampleCountry& country : kCountries) {
        r_landmark_info row;
        row._country_id(country.id);
        row._text_type(0);
        row._region_name(country.name);
        landmarks->push_back(row);
    }
    data.RefLandmarkInfo = landmarks;

    auto me = std::make_shared<p_info>();
    // The same player uid as in the stage and character rows above.
    me->_player_uid(7);
    me->_nickname("여행자");
    me->_carrier(5);
    me->_max_carrier(5);
    me->_hint_item_count(3);
    me->_shuffle_item_count(2);
    me->_easymode_item_count(1);
    me->_point_add_item_count(2);
    data.PlayerInfo = me;
    // Unlike the lists, an existing object is kept, so loading the sample again does not reset it.
    if (!data.G_IntoPlayScene) data.G_IntoPlayScene = std::make_shared<g_IntoPlayScene>();
}

}  // namespace volix
