/*
 * Dresses one row of the stage ranking. Init first looks up the row's widgets through
 * InitForObject, then picks the rank label and icon that fit the kind of row, lets SetRankingImage
 * style the ranks 1 to 4, and finally writes the face, nickname, score and rank. SetRankingImage
 * also uses the light and character sprites found by InitForObject, so the lookup has to come
 * first.
 */
#include "play/StageRankingItemCtr.h"

#include "play/ResultRules.h"
#include "services/PopUpManager.h"
#include "ui/Find.h"
#include "ui/Label.h"
#include "ui/Sprite.h"
#include "ui/WidgetSteps.h"

namespace volix {

using engine::GameObject;

namespace {

using ui::WidgetSteps::SetActive;

// Sets the position relative to the parent and puts z at 0. A missing widget is passed over, so
// callers need no check of their own.
void Place(ui::Widget* widget, float x, float y) {
    if (widget != nullptr) widget->GetGameObject().SetLocalPosition({x, y, 0});
}

void Colour(ui::Label* label, const ui::Color& text, const ui::Color& outline) {
    if (label == nullptr) return;
    label->SetColor(text);
    label->SetOutline(outline);
}

}  // namespace

// Without a hook the general atlas name "Character" is used, so a row can be filled before the
// loader is connected.
std::string StageRankingItemCtr::CharacterAtlasName(int characterId) {
    const auto& hook = PopUpManager::Instance().hooks.characterAtlas;
    return hook ? hook(characterId) : std::string("Character");
}

// Finds the children that both kinds of row share. Those whose path depends on the kind of row are
// found in Init.
void StageRankingItemCtr::InitForObject() {
    GameObject& self = GetGameObject();
    itemBackground = self.Get<ui::Sprite>();
    characterSprite = ui::Find<ui::Sprite>(self, "Character");
    nicknameSprite = ui::Find<ui::Sprite>(self, "Character/Nickname/Sprite");
    nickname = ui::Find<ui::Label>(self, "Character/Nickname");
    score = ui::Find<ui::Label>(self, "Score");
    ranking = ui::Find<ui::Label>(self, "Ranking");
    lightSprite = ui::Find<ui::Sprite>(self, "Character/Nickname/Sprite/Sprite");
    goldParticle = ui::FindObject(&self, "Character/Nickname/Sprite/Particle");
}

void StageRankingItemCtr::Init(const b_stage_ranking& aRankingInfo, bool aIsPlayer, int, bool isNull) {
    InitForObject();
    GameObject& self = GetGameObject();
    // A rank that is not a number becomes 0, which SetRankingImage ignores.
    const int rank = static_cast<int>(ParseRankNumber(aRankingInfo._user_rank()).value_or(0));
    // Follows whichever rank label is in use, so the number is written to the visible one at the
    // end.
    ui::Label* rankLabel = ranking.Get();
    if (aIsPlayer) {
        rankSprite = ui::Find<ui::Sprite>(self, "Ranking/Sprite");
        highRankSprite = ui::Find<ui::Sprite>(self, "Sprite");
        highRanking = ui::Find<ui::Label>(self, "HighRanking");
        // The player's row has two rank displays. Ranks below 5 use the high one with its medal or
        // fourth-place icon, and the rest use the plain one: rank 4 lands here, rank 5 in the
        // other branch.
        if (rank < 5) {
            SetActive(ranking.Get(), false);
            SetActive(highRanking.Get(), true);
            SetActive(highRankSprite.Get(), true);
            SetRankingImage(rank, highRankSprite.Get(), nicknameSprite.Get(), nickname.Get(),
                            highRanking.Get());
            rankLabel = highRanking.Get();
        } else {
            SetActive(ranking.Get(), true);
            SetActive(highRanking.Get(), false);
            SetActive(highRankSprite.Get(), false);
            if (ui::Sprite* icon = rankSprite.Get()) icon->SetSpriteName("ranking_icon");
            if (ui::Sprite* plate = nicknameSprite.Get()) plate->SetSpriteName("myrank_panel");
            Colour(nickname.Get(), myNickname, myNicknameBorder);
            Colour(ranking.Get(), myRank, myRankBorder);
            Place(ranking.Get(), 7, 196);
        }
    } else {
        // In a rival's row "Sprite" is the rank icon itself, while in the player's row the same
        // path is the high-rank icon. From rank 5 on, a rival keeps the look of its prefab.
        rankSprite = ui::Find<ui::Sprite>(self, "Sprite");
        SetRankingImage(rank, rankSprite.Get(), nicknameSprite.Get(), nickname.Get(), ranking.Get());
    }
    if (ui::Sprite* face = characterSprite.Get()) {
        // The atlas goes first because the sprite name is looked up in it, and the pixel size can
        // only be taken once both are set.
        face->SetAtlas(CharacterAtlasName(aRankingInfo._character_id()));
        face->SetSpriteName(std::to_string(aRankingInfo._character_id()));
        face->MakePixelPerfect();
    }
    if (ui::Label* name = nickname.Get()) {
        // Nicknames come from other players: shown as typed, never read as colour tags.
        name->SetSupportEncoding(false);
        name->SetText(aRankingInfo._nickname());
    }
    // A blank row shows its texts as they are. Through the number path below, a score that is not
    // a number would come out as 0.
    if (isNull) {
        if (ui::Label* s = score.Get()) s->SetText(aRankingInfo._score());
        if (rankLabel != nullptr) rankLabel->SetText(aRankingInfo._user_rank());
        return;
    }
    if (ui::Label* s = score.Get()) s->SetText(N0(ParseRankNumber(aRankingInfo._score()).value_or(0)));
    if (rankLabel != nullptr) rankLabel->SetText(N0(rank));
}

// The index is the rank, counted from 1. Widgets may be null, and each is skipped by itself.
void StageRankingItemCtr::SetRankingImage(int index, ui::Sprite* aRankSprite, ui::Sprite* aNicknameSprite,
                                          ui::Label* aNickname, ui::Label* aRanking) {
    struct Spot {
        float x, y;
    };
    // The four colour pointers are set together or not at all, because only nick is tested before
    // all four are followed.
    struct Style {
        const char* icon;
        const char* plate;
        const ui::Color *nick, *nickBorder, *rank, *rankBorder;  // none: the violet gradient
        const char* shine;                                       // none: left as it is
        Spot rankLabel, rankIcon;
        bool placesFace;  // the medal ranks also place the face, the nickname and its plate
        Spot nicknameSpot, plateSpot;
    };
    // Ordered by rank, so rank 3 reads styles[2], the bronze entry. The table is not static
    // because its pointers lead to the colours of this very object.
    const Style styles[4] = {
        {"ranking_gold_icon",
         "goldrank_panel",
         &goldNickname,
         &goldNicknameBorder,
         &goldRank,
         &goldRankBorder,
         "gold_rank_ef",
         {-80, 187},
         {-80, 183},
         true,
         {0.5f, -44.5f},
         {2.8f, 16.6f}},
        {"ranking_silver_icon",
         "silverrank_panel",
         &silverNickname,
         &silverNicknameBorder,
         &silverRank,
         &silverRankBorder,
         "silver_rank_ef",
         {-80, 187},
         {-80, 183},
         true,
         {4.9f, -46.2f},
         {1, 18.4f}},
        {"ranking_bronze_icon",
         "bronzerank_panel",
         &bronzeNickname,
         &bronzeNicknameBorder,
         &bronzeRank,
         &bronzeRankBorder,
         nullptr,
         {-80, 190},
         {-80, 179},
         false,
         {},
         {}},
        {"ranking_4_icon",
         "4rank_panel",
         nullptr,
         nullptr,
         nullptr,
         nullptr,
         nullptr,
         {-80, 190},
         {-80, 179},
         false,
         {},
         {}},
    };
    // Must stay ahead of the table access: 0 or 5 would read outside the four entries.
    if (index < 1 || index > 4) return;
    const Style& style = styles[index - 1];
    if (aRankSprite != nullptr) aRankSprite->SetSpriteName(style.icon);
    if (aNicknameSprite != nullptr) aNicknameSprite->SetSpriteName(style.plate);
    if (style.nick != nullptr) {
        Colour(aNickname, *style.nick, *style.nickBorder);
        Colour(aRanking, *style.rank, *style.rankBorder);
    } else {
        // The nickname and the rank share one look here: a gradient from white to violetGradation
        // with a common outline.
        for (ui::Label* label : {aNickname, aRanking}) {
            if (label == nullptr) continue;
            label->SetGradient(true, ui::Color::Bytes(255, 255, 255, 255), violetGradation);
            label->SetOutline(violetRankBorder);
        }
    }
    // Only gold and silver name a shine. The light is switched on here and never off, so for other
    // ranks it stays as the prefab has it.
    if (style.shine != nullptr)
        if (ui::Sprite* light = lightSprite.Get()) {
            light->SetSpriteName(style.shine);
            light->GetGameObject().SetActive(true);
        }
    Place(aRanking, style.rankLabel.x, style.rankLabel.y);
    Place(aRankSprite, style.rankIcon.x, style.rankIcon.y);
    // Only gold and silver move these three. Bronze and fourth place leave them where the prefab
    // puts them.
    if (style.placesFace) {
        Place(characterSprite.Get(), 7.8f, -74.8f);
        Place(aNickname, style.nicknameSpot.x, style.nicknameSpot.y);
        Place(aNicknameSprite, style.plateSpot.x, style.plateSpot.y);
    }
    // Comes after the sprite names are set, since the size is taken from the picture now shown.
    if (aRankSprite != nullptr) aRankSprite->MakePixelPerfect();
    if (aNicknameSprite != nullptr) aNicknameSprite->MakePixelPerfect();
}

}  // namespace volix
