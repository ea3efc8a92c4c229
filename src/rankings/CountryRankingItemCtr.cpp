/*
 * Fills one country's row of the leaderboard and opens a profile when one of its top three is
 * tapped. OnCreate finds the widgets and hooks up the taps, and Init then sorts the given rows
 * into the three places and writes them out. UserInfoView later reads the places Init stored,
 * going by the name of the tapped object, so a tap before Init finds nothing to open.
 */
#include "rankings/CountryRankingItemCtr.h"

#include "rankings/RankingRules.h"
#include "rankings/RankingsLinks.h"
#include "server/GameDataManager.h"
#include "services/EffectManager.h"
#include "ui/Controls.h"
#include "ui/Find.h"
#include "ui/Label.h"
#include "ui/Layout.h"
#include "ui/Sprite.h"

namespace volix {

using engine::GameObject;

namespace {
// The order gives the place, and the leading digit is what UserInfoView reads to tell the places
// apart. Renaming these objects would break both.
const char* const kPlaces[] = {"1stRankCharacter", "2ndRankCharacter", "3rdRankCharacter"};
}  // namespace

void CountryRankingItemCtr::OnCreate() {
    GameObject& self = GetGameObject();
    if (GameObject* parent = self.Parent()) grid = parent->Get<ui::Grid>();
    flagSprite = ui::Find<ui::Sprite>(&self, "CountryBG");
    countryNameLabel = ui::Find<ui::Label>(&self, "CountryBG/CountryName");
    myScoreLabel = ui::Find<ui::Label>(&self, "Score");
    // The three arrays run parallel to kPlaces, so one loop index serves the picture, nickname and
    // score of the same place.
    engine::Handle<ui::Sprite>* pictures[] = {&firstCharacterSprite, &secondCharacterSprite,
                                              &thirdCharacterSprite};
    engine::Handle<ui::Label>* names[] = {&firstNicknameLabel, &secondNicknameLabel, &thirdNicknameLabel};
    engine::Handle<ui::Label>* scores[] = {&firstScoreLabel, &secondScoreLabel, &thirdScoreLabel};
    // The tap callback holds a handle instead of the bare pointer, so a tap after the row is gone
    // does nothing.
    engine::Handle<CountryRankingItemCtr> me(this);
    for (int i = 0; i < 3; ++i) {
        const std::string place = kPlaces[i];
        *pictures[i] = ui::Find<ui::Sprite>(&self, place);
        *names[i] = ui::Find<ui::Label>(&self, place + "/Nickname");
        *scores[i] = ui::Find<ui::Label>(&self, place + "/Score");
        if (GameObject* picture = ui::Find<GameObject>(&self, place))
            ui::EventListener::Get(*picture).onClick = [me](GameObject& tapped) {
                if (me) me->UserInfoView(&tapped);
            };
    }
}

void CountryRankingItemCtr::Init(const std::vector<b_player_ranking_country>& rows, int countryId) {
    // Rebuilt on every call, so filling the row again does not pile up copies. Only rows with text
    // type 0 are kept as names.
    refLandmarkInfo.clear();
    GameDataManager& data = GameDataManager::Ins();
    if (data.RefLandmarkInfo)
        for (const r_landmark_info& row : *data.RefLandmarkInfo)
            if (row._text_type() == 0) refLandmarkInfo.push_back(row);
    // A country without a name row shows its id and no flag.
    std::string name = std::to_string(countryId);
    // There is no early exit, so if several rows match the country, the last one gives the name.
    for (const r_landmark_info& row : refLandmarkInfo)
        if (row._country_id() == countryId) name = row._region_name();
    if (countryNameLabel) countryNameLabel->SetText(name);
    if (flagSprite) flagSprite->SetSpriteName(std::to_string(countryId));
    std::optional<b_player_ranking_country>* places[] = {&firstRanking, &secondRanking, &thirdRanking};
    ui::Sprite* pictures[] = {firstCharacterSprite.Get(), secondCharacterSprite.Get(),
                              thirdCharacterSprite.Get()};
    ui::Label* names[] = {firstNicknameLabel.Get(), secondNicknameLabel.Get(), thirdNicknameLabel.Get()};
    ui::Label* scores[] = {firstScoreLabel.Get(), secondScoreLabel.Get(), thirdScoreLabel.Get()};
    for (int i = 0; i < 3; ++i) {
        // Emptied first, so a country with fewer than three ranked players does not keep someone
        // from the previous filling.
        places[i]->reset();
        for (const b_player_ranking_country& row : rows)
            if (row._user_rank() == i + 1) *places[i] = row;
        const auto& place = *places[i];
        // An empty place asks for the atlas of character 0 and shows the placeholder picture,
        // nickname and score.
        const int characterId = place ? place->_character_id() : 0;
        if (pictures[i]) {
            pictures[i]->SetAtlas(RankingsLinks::Get().CharacterAtlas(characterId));
            pictures[i]->SetSpriteName(place ? std::to_string(characterId) : NONE_CHARACTER_IMAGE);
            pictures[i]->MakePixelPerfect();
        }
        if (names[i]) names[i]->SetText(place ? place->_nickname() : NONE_CHARACTER_NICK);
        if (scores[i])
            scores[i]->SetText(place ? rankings::GroupedNumber(place->_country_score())
                                     : NONE_CHARACTER_SCORE);
    }
    const int uid = data.PlayerInfo ? data.PlayerInfo->_player_uid() : 0;
    long long own = 0;
    // The player's own score comes from the row that carries their uid and rank 0. A row of theirs
    // with rank 1 to 3 fills a place above but is not read here, and without a rank 0 row the
    // label shows 0.
    for (const b_player_ranking_country& row : rows)
        if (row._player_uid() == uid && row._user_rank() == 0) own = row._country_score();
    if (myScoreLabel) myScoreLabel->SetText(rankings::GroupedNumber(own));
    if (grid) grid->Reposition();
}

void CountryRankingItemCtr::UserInfoView(GameObject* go) {
    if (go == nullptr) return;
    const ui::Sprite* picture = go->Get<ui::Sprite>();
    // The placeholder picture marks a place without a player, so the tap ends here.
    if (picture != nullptr && picture->SpriteName() == NONE_CHARACTER_IMAGE) return;
    const std::string name = go->Name();
    // "2ndRankCharacter" starts with 2 and leads to secondRanking. Any other first character, or
    // an empty name, leads to no place.
    const std::optional<b_player_ranking_country>* place = name.empty()     ? nullptr
                                                           : name[0] == '1' ? &firstRanking
                                                           : name[0] == '2' ? &secondRanking
                                                           : name[0] == '3' ? &thirdRanking
                                                                            : nullptr;
    if (place == nullptr || !*place) return;
    // Stored before the profile routine starts, because that routine is handed this row.
    player_uid = (*place)->_player_uid();
    StartRoutine(rankings::ProfileOpen(go, *this));
}

}  // namespace volix
