/*
 * Plays the reveal of draw results on one panel: a carrier picture flies in, then the won
 * character, piece or currency appears with its texts and effects. An ordinary show resets the
 * panel through Prepare, stores the results and starts a routine that takes them one at a time and
 * waits on isWaitConfirm after each. Confirm releases that wait, a background tap cuts the current
 * flight short, and skip stops the routine and draws the end state directly. The lesson has its
 * own, simpler routine. Init must run before any show, since it finds the widgets and the draw
 * screen.
 */
#include "draws/GachaRunCtr.h"

#include <algorithm>

#include "core/EventManager.h"
#include "core/Message.h"
#include "core/PopupTexts.h"
#include "draws/CarrierListCtr.h"
#include "draws/GachaCtr.h"
#include "draws/GachaDraw.h"
#include "engine/Engine.h"
#include "server/GameDataManager.h"
#include "services/EffectManager.h"
#include "services/PopUpManager.h"
#include "services/SoundManager.h"
#include "ui/Atlas.h"
#include "ui/Controls.h"
#include "ui/Find.h"
#include "ui/Label.h"
#include "ui/Layout.h"
#include "ui/Prefab.h"
#include "ui/Sprite.h"
#include "ui/StandIns.h"
#include "ui/Tweens.h"
#include "ui/WidgetSteps.h"

namespace volix {

using engine::GameObject;
using engine::Handle;
using engine::Routine;
using engine::Vector3;

namespace {

using ui::WidgetSteps::SetActive;

// The confirm button's x when the retry button stands beside it; alone it sits at 0.
constexpr float kRetrySideX = -202;

void Post(EVENT_TYPE type, engine::Component* sender) {
    EventManager::Ins().PostNotification(type, sender);
}

using ui::WidgetSteps::SetCollider;

// Names of the pictures: the grade digit after the prefix, or the sprite as it was.
std::string GradeSprite(const char* prefix, int grade, const std::string& kept) {
    // A grade outside 1 to 5, such as the 0 used for a character missing from the table, leaves
    // the sprite name unchanged.
    return grade >= 1 && grade <= 5 ? prefix + std::to_string(grade) : kept;
}

}  // namespace

// Falls back to one shared plain host when there is no draw screen or it has no host set, so
// callers can use the result without a test.
GachaHost& GachaRunCtr::Host() {
    static GachaHost plain;
    return gachaCtr && gachaCtr->host ? *gachaCtr->host : plain;
}

void GachaRunCtr::SetAlpha(ui::Sprite* sprite, float alpha) {
    if (sprite != nullptr) sprite->SetAlpha(alpha);
}
void GachaRunCtr::SetAlpha(ui::Label* label, float alpha) {
    if (label != nullptr) label->SetAlpha(alpha);
}

// Both popups use the same child paths, so one search serves for either. A missing root returns
// the layout unfilled, and missing children come back as null, which is why the code below tests
// each widget before touching it.
GachaRunCtr::Layout GachaRunCtr::FindLayout(const char* path) {
    Layout l;
    l.root = ui::FindObject(&GetGameObject(), path);
    if (l.root == nullptr) return l;
    l.halo = ui::Find<ui::Sprite>(l.root, "Halo");
    l.character = ui::Find<ui::Sprite>(l.root, "Character");
    l.pieceBG = ui::Find<ui::Sprite>(l.root, "Character/PieceBG");
    l.currency = ui::Find<ui::Sprite>(l.root, "CurrencySprite");
    l.shine = ui::FindObject(l.root, "ShineEff");
    l.name = ui::Find<ui::Label>(l.root, "ResultLabel/ItemNameLabel");
    l.info = ui::Find<ui::Label>(l.root, "ResultLabel/ItemInfoLabel");
    l.grade = ui::Find<ui::Sprite>(l.root, "ResultLabel/ItemNameLabel/GradeAnchor/Grade");
    l.confirm = ui::FindObject(l.root, "ConfirmButton");
    l.retry = ui::FindObject(l.root, "RetryButton");
    return l;
}

// Finds the widgets once and leaves both popups hidden. The draw screen is taken from the parent
// object, so the panel must already hang under it; without it the finish routines do not start,
// because they run on that screen.
void GachaRunCtr::Init() {
    GameObject& root = GetGameObject();
    if (GameObject* parent = root.Parent())
        if (GachaCtr* screen = parent->Get<GachaCtr>()) gachaCtr = Handle<GachaCtr>(screen);
    gachaBackground = ui::FindObject(&root, "Background");
    single = FindLayout("ResultPopup");
    ten = FindLayout("ResultPopup_10");
    // Gives the helpers a valid layout before the first show picks one.
    layout = single;
    looker = ui::FindObject(&root, "Background/Onlooker");
    gachaCount = ui::Find<ui::Label>(root, "GachaCount");
    carrierSprite = ui::Find<ui::Sprite>(root, "Carrier/Sprite");
    carrierExplo = ui::FindObject(&root, "Carrier/Explo");
    starEffect = ui::FindObject(&root, "Carrier/Explo2");
    for (int i = 0; i < 4; ++i)
        dustEffect[i] = ui::FindObject(&root, "DustEffect/Sub" + std::to_string(i + 1));
    if (GameObject* list = ui::FindObject(&root, "CarrierList"))
        carrierListCtr = &list->Add<CarrierListCtr>();
    goSkipButton = ui::FindObject(&root, "SkipAnchor/SkipButton");
    goGrid = ui::Find<ui::Grid>(root, "ResultPopup_10/GridBG/Grid");
    SetActive(single.root, false);
    SetActive(ten.root, false);
    SetAlpha(carrierSprite, 0);
    // This collider doubles as the switch for background taps: ClickBackground returns at once
    // while it is disabled, even if the tap arrived through the background picture.
    backCol = &root.Add<ui::BoxCollider>();
    backCol->SetSize({3000, 5000});
    // The callbacks hold a handle, not the bare pointer, so a click after this component is gone
    // does nothing.
    const Handle<GachaRunCtr> self(this);
    ui::EventListener::Get(root).onClick.Set([self](GameObject& go) {
        if (self) self->ClickBackground(go);
    });
    // The full-screen picture lies over the root's area and takes the player's background taps.
    if (GameObject* background = gachaBackground)
        ui::EventListener::Get(*background).onClick.Set([self](GameObject& go) {
            if (self) self->ClickBackground(go);
        });
    isWaitConfirm = true;
}

// Also used to give a button a different job later: skipping moves confirm from ClickConfirmButton
// to one of the finish handlers. An object without a Button component is left alone.
void GachaRunCtr::BindButton(GameObject* button, void (GachaRunCtr::*handler)(GameObject&)) {
    if (button == nullptr) return;
    ui::Button* b = button->Get<ui::Button>();
    if (b == nullptr) return;
    const Handle<GachaRunCtr> self(this);
    b->onClick.Set([self, handler](GameObject& go) {
        if (self) (self.Get()->*handler)(go);
    });
}

void GachaRunCtr::PlaceConfirm(float x) {
    if (layout.confirm == nullptr) return;
    // Only x changes. The y was lined up with the retry button when the show began and has to
    // stay.
    layout.confirm->SetLocalPosition({x, layout.confirm->LocalPosition().y, 0});
}

void GachaRunCtr::ShowRetry(bool shown) {
    SetActive(layout.retry, shown);
}

// Plays the opening sound once per result. The flag is cleared when a result starts, so Reveal and
// a background tap cannot both sound for the same one.
void GachaRunCtr::PlaySound() {
    if (isCarrierOpenSoundPlay) return;
    isCarrierOpenSoundPlay = true;
    // On the sound service, so a skip that stops this show's routines does not cut it.
    SoundManager& sound = SoundManager::Instance();
    sound.StartRoutine(sound.PlaySFX(SoundManager::SFX_GACHA_OPEN));
}

// Linear search of the reference table; null when the table is not loaded or has no such id. The
// pointer leads into the shared table, so ShowPicture copies the row it wants to keep.
const r_character_norm* GachaRunCtr::CharacterOf(int characterId) const {
    const GameDataManager& m = GameDataManager::Ins();
    if (!m.RefCharacterNorm) return nullptr;
    const auto it =
        std::find_if(m.RefCharacterNorm->begin(), m.RefCharacterNorm->end(),
                     [characterId](const r_character_norm& c) { return c._character_id() == characterId; });
    return it == m.RefCharacterNorm->end() ? nullptr : &*it;
}

// Product types 3 to 7 are the character grades. In a coupon show every result counts as a
// character, whatever its type.
bool GachaRunCtr::IsCharacter(const GachaRewardList& result) const {
    const int type = static_cast<int>(result.product_type);
    return gState == GACHA_STATE::TICKET || (type >= 3 && type <= 7);
}

void GachaRunCtr::SetPieceBackground(int grade, ui::Sprite* sprite) {
    if (sprite != nullptr) sprite->SetSpriteName(GradeSprite("piece_", grade, sprite->SpriteName()));
}

void GachaRunCtr::SetCharacterBackground(int grade, ui::Sprite* sprite) {
    if (sprite == nullptr) return;
    sprite->SetSpriteName(GradeSprite("character_frame_", grade, sprite->SpriteName()));
    if (ui::Sprite* mark = ui::Find<ui::Sprite>(sprite->GetGameObject(), "Sprite"))
        mark->SetSpriteName(std::to_string(grade));
}

void GachaRunCtr::ParticleOn() {
    if (carrierExplo != nullptr)
        if (auto* p = carrierExplo->Get<ui::ParticleSystem>()) p->Play();
    // The dust gets a single burst of 30 particles, while the other two effects are played as set
    // up.
    for (GameObject* dust : dustEffect)
        if (dust != nullptr)
            if (auto* p = dust->Get<ui::ParticleSystem>()) p->Emit(30);
    if (starEffect != nullptr)
        if (auto* p = starEffect->Get<ui::ParticleSystem>()) p->Play();
}

// Resets the panel for an ordinary or coupon show and chooses the layout. It must run before the
// show routine starts, because the routine and its callbacks read layout, the button handlers and
// confirmOrigin.
void GachaRunCtr::Prepare(std::size_t results, bool coupon) {
    SetActive(single.root, false);
    SetActive(ten.root, false);
    confirmOrigin = {};
    GetGameObject().SetActive(true);
    if (goGrid != nullptr) {
        GameObject& grid = goGrid->GetGameObject();
        // Cells of the previous show would otherwise stay in front of the new results.
        ui::ClearRows(grid);
    }
    layout = results >= 2 ? ten : single;
    SetAlpha(layout.halo, 0);
    SetAlpha(layout.character, 0);
    SetAlpha(layout.currency, 0);
    SetActive(layout.shine, false);
    if (results >= 2) {
        if (layout.character != nullptr) layout.character->GetGameObject().SetLocalPosition(originPos10);
        if (layout.currency != nullptr) layout.currency->GetGameObject().SetLocalPosition({0, 500, 0});
        SetActive(goSkipButton, true);
        // Stays hidden until SetCharacterList adds the first cell and turns it on.
        if (goGrid != nullptr) goGrid->GetGameObject().SetActive(false);
    } else {
        SetActive(goSkipButton, false);
    }
    // Every show takes confirm clicks; the lesson's show turned the single layout's off.
    SetCollider(layout.confirm, true);
    SetActive(layout.confirm, false);
    SetActive(layout.retry, false);
    // Puts confirm on the retry button's height and remembers that spot. Reveals move confirm
    // sideways afterwards, and CloseShow brings it back from confirmOrigin.
    if (layout.confirm != nullptr && layout.retry != nullptr) {
        layout.confirm->SetLocalPosition(
            {layout.confirm->LocalPosition().x, layout.retry->LocalPosition().y, 0});
        confirmOrigin = layout.confirm->LocalPosition();
    }
    // A single coupon has nothing to advance to, so its confirm goes straight to the finish. With
    // several, ClickConfirmButton first has to release the wait between results, and it calls the
    // coupon finish itself after the last one.
    if (coupon && results < 2)
        BindButton(layout.confirm, &GachaRunCtr::CouponGachaFinish);
    else
        BindButton(layout.confirm, &GachaRunCtr::ClickConfirmButton);
    BindButton(layout.retry, &GachaRunCtr::ClickRetryButton);
    if (results >= 2) BindButton(goSkipButton, &GachaRunCtr::ClickSkipButton);
    SetCollider(gachaBackground, true);
}

// An empty list shows nothing and never calls OnGachaResultFinish. The draw row is kept in
// gachaInfo because the carrier choice, the retry button and the finish all read it later.
void GachaRunCtr::ShowGachaResult(const r_gacha& aTargetGacha, const std::vector<GachaRewardList>& list,
                                  std::function<void()> OnGachaResultFinish) {
    if (list.empty()) return;
    gState = GACHA_STATE::NORMAL;
    Prepare(list.size(), false);
    gachaInfo = aTargetGacha;
    gachaList = list;
    gachaListLast = {list.back()};
    StartRoutine(CoShowGachaResult(std::move(OnGachaResultFinish)));
}

void GachaRunCtr::ShowGachaResultForCoupon(const std::vector<GachaRewardList>& list,
                                           std::function<void()> OnGachaResultFinish) {
    if (list.empty()) return;
    // Set before the routine starts, since the state decides how pictures, carriers and buttons
    // are treated throughout the show.
    gState = GACHA_STATE::TICKET;
    Prepare(list.size(), true);
    gachaList = list;
    gachaListLast = {list.back()};
    StartRoutine(CoShowGachaResult(std::move(OnGachaResultFinish)));
}

// Chooses the carrier list, 0 for normal and 1 for premium, and hands its atlas to the flying
// sprite. The flight later copies a sprite name from that list, which has to be found in the same
// atlas.
void GachaRunCtr::SetCarrier(int premium) {
    if (carrierListCtr == nullptr) return;
    const ui::Atlas* atlas = carrierListCtr->SetGachaType(premium);
    if (carrierSprite != nullptr && atlas != nullptr) carrierSprite->SetAtlas(atlas);
}

// Prepares the picture of one result without revealing it: it fills the matching sprite and leaves
// it in targetSprite, whose alpha Reveal, ClickBackground or ClickSkipButton raises later. If the
// type fits neither branch, targetSprite stays null and no picture appears.
void GachaRunCtr::ShowPicture(const GachaRewardList& result, bool asPiece) {
    const int type = static_cast<int>(result.product_type);
    targetSprite = nullptr;
    if (gState == GACHA_STATE::NORMAL && (type == 1 || type == 2)) {
        targetSprite = layout.currency;
        if (layout.currency != nullptr) {
            layout.currency->SetAtlas(Host().CurrencyAtlas());
            layout.currency->SetSpriteName(std::to_string(result.product_id) + "_L");
        }
        SetAlpha(layout.pieceBG, 0);
    } else if (IsCharacter(result)) {
        const int id = ChangePieceAndCharacterID(result.product_id);
        targetSprite = layout.character;
        if (layout.character != nullptr) {
            layout.character->SetAtlas(Host().CharacterAtlas(id));
            layout.character->SetSpriteName(std::to_string(id));
        }
        const r_character_norm* c = CharacterOf(id);
        // Kept as a copy for SetCharacterList, which takes the cell's picture id from it during
        // the step-by-step show.
        if (c != nullptr) characterInfo = *c;
        const int grade = c != nullptr ? c->_character_grade() : 0;
        if (asPiece) {
            SetPieceBackground(grade, layout.pieceBG);
            SetAlpha(layout.pieceBG, 1);
        } else {
            SetAlpha(layout.pieceBG, 0);
        }
        if (layout.grade != nullptr && c != nullptr) layout.grade->SetSpriteName(std::to_string(grade));
    }
    // Comes last because the size depends on the atlas and sprite name set above.
    if (targetSprite != nullptr) targetSprite->MakePixelPerfect();
}

// Runs the checks one after another, each finished before the next begins. The show waits for all
// three before it goes on with a full character.
Routine GachaRunCtr::CheckCollections() {
    if (!gachaCtr) co_return;
    for (int kind : {1, 3, 5}) {
        Routine check = Host().CheckNewmark(kind);
        co_await std::move(check);
    }
}

// The step-by-step show. For each result it hides the old panel, prepares the new picture, runs
// the carrier animation and the flight, then sleeps until confirm is pressed. The finish callback
// runs after the last confirm; stopping the routine, as skip does, means it is not called.
Routine GachaRunCtr::CoShowGachaResult(std::function<void()> finish) {
    if (backCol != nullptr) backCol->SetEnabled(true);
    rewardCnt = static_cast<int>(gachaList.size());
    // A draw sets its carrier once from the draw type. Coupons have no draw row, so they use the
    // premium list, chosen again for each result inside the loop.
    if (gState == GACHA_STATE::NORMAL) {
        const bool normal = gachaInfo._gacha_type() == 1;
        if (carrierSprite != nullptr) carrierSprite->SetSpriteName(normal ? NORMAL_CARRIER : GOLD_CARRIER);
        if (looker != nullptr) {
            looker->SetActive(!normal);
            looker->SetLocalPosition(normal ? Vector3{} : Vector3{0, 150, 0});
        }
        SetCarrier(normal ? 0 : 1);
    }
    const int n = rewardCnt;
    for (int k = 1; k <= n; ++k) {
        // A copy, because the routine sleeps below and a reference into gachaList would dangle if
        // the list were assigned again meanwhile.
        const GachaRewardList result = gachaList[static_cast<std::size_t>(k - 1)];
        SetActive(layout.confirm, false);
        SetActive(ten.root, false);
        // Lets PlaySound sound again for this result.
        isCarrierOpenSoundPlay = false;
        SetAlpha(layout.halo, 0);
        SetAlpha(layout.name, 0);
        SetAlpha(layout.info, 0);
        SetAlpha(layout.grade, 0);
        if (gachaCount != nullptr) gachaCount->SetText(std::to_string(k) + "/" + std::to_string(n));
        currentRewardCnt = k;
        if (gState == GACHA_STATE::TICKET) SetCarrier(1);
        SetAlpha(layout.currency, 0);
        SetAlpha(layout.character, 0);
        SetActive(layout.shine, false);
        targetInfo = result;
        ShowPicture(result, result.isPiece == 1);
        // Pieces skip the collection checks; only a full character waits for them.
        if (IsCharacter(result) && result.isPiece != 1) {
            Routine checks = CheckCollections();
            co_await std::move(checks);
        }
        if (layout.name != nullptr) layout.name->SetText(result.product_name);
        if (layout.info != nullptr)
            layout.info->SetText(Message::Ins().COUNT + FormatThousands(result.amount) +
                                 Message::Ins().GACHA_GET);

        if (carrierListCtr != nullptr) {
            carrierListCtr->PlayCarrierAnimation();
            // While sleeps for as long as its condition is true, so the flight starts only after
            // the carrier list has come to rest.
            co_await engine::While([this] { return carrierListCtr->IsAnimationNow(); });
        }
        // The skip button goes away once the tenth result's carrier animation is over; nothing in
        // this loop shows it again.
        if (k == 10) SetActive(goSkipButton, false);

        if (carrierSprite != nullptr) {
            GameObject& carrier = carrierSprite->GetGameObject();
            Vector3 from{};
            // The flight starts where the picked carrier stands in the list. Its world position is
            // converted to the flying sprite's parent space because the move works in local
            // coordinates and ends at the local origin. Without a picked carrier it starts at the
            // origin too.
            if (carrierListCtr != nullptr)
                if (ui::Sprite* picked = carrierListCtr->GetSelectCarrier()) {
                    carrierSprite->SetSpriteName(picked->SpriteName());
                    if (GameObject* parent = carrier.Parent())
                        from = parent->WorldToLocal(picked->GetGameObject().WorldPosition());
                }
            ui::Sprite* sprite = carrierSprite;
            // Half a second of flight, then half a second of growing to 1.2, then Reveal. The
            // sprite becomes visible only when the move starts, so it is not seen waiting at its
            // old place.
            ui::SequenceBuilder seq = ui::Sequence();
            seq.Append(ui::MoveFromTo(carrier, from, {}, 0.5f).SetEase(ui::Ease::Linear).OnStart([sprite] {
                sprite->SetAlpha(1);
            }));
            const Handle<GachaRunCtr> self(this);
            seq.Append(
                ui::ScaleTo(carrier, {1.2f, 1.2f, 1}, 0.5f).SetEase(ui::Ease::ElasticOut).OnComplete([self] {
                    if (self) self->Reveal();
                }));
            // Stored so that a background tap or the skip button can cut the sequence short.
            sequence = seq.Handle();
        } else {
            Reveal();
        }
        // Confirm is hidden until the reveal, and CoClickConfirmButton clears this flag. It is
        // raised for each result, or the second one would run through without waiting.
        isWaitConfirm = true;
        co_await engine::While([this] { return isWaitConfirm; });
    }
    if (finish) finish();
}

// Shows the prepared result. It runs at the end of the carrier sequence, or directly when there is
// no carrier sprite, and expects ShowPicture to have set targetSprite and targetInfo.
void GachaRunCtr::Reveal() {
    if (carrierSprite != nullptr) {
        carrierSprite->SetAlpha(0);
        // Undoes the growth to 1.2, so the next flight starts at normal size.
        carrierSprite->GetGameObject().SetLocalScale({1, 1, 1});
    }
    SetAlpha(layout.halo, 1);
    SetAlpha(gachaCount, 1);
    SetAlpha(layout.name, 1);
    SetAlpha(layout.info, 1);
    ParticleOn();
    SetAlpha(targetSprite, 1);
    SetActive(layout.shine, true);
    if (IsCharacter(targetInfo)) SetAlpha(layout.grade, 1);
    PlaySound();
    SetActive(layout.root, true);
    SetActive(layout.confirm, true);
    PlaceConfirm(0);
    // In a show of several results, each reveal adds one cell, so the grid grows along with the
    // show.
    if (rewardCnt >= 2) SetCharacterList(targetInfo);
    // Retry is offered only on the last result of a draw, and confirm moves aside for it. In a
    // show of ten, results 1 to 9 get confirm alone in the middle.
    if (currentRewardCnt == rewardCnt && gState == GACHA_STATE::NORMAL) {
        ShowRetry(true);
        PlaceConfirm(kRetrySideX);
    }
    // The result is fully shown, so background taps are turned off until confirm enables them for
    // the next one.
    if (backCol != nullptr) backCol->SetEnabled(false);
    sequence = {};
}

// Cuts the carrier flight short and shows the result at once. It repeats the visible steps of
// Reveal by itself, without the particles, because the killed sequence no longer leads there.
void GachaRunCtr::ClickBackground(GameObject&) {
    // The click area is off after a reveal and for the whole lesson's show.
    if (backCol != nullptr && !backCol->IsEnabled()) return;
    if (carrierListCtr != nullptr && carrierListCtr->IsAnimationNow()) return;
    // Only a running flight can be cut. This also makes a second tap harmless, since the first one
    // clears sequence, and so keeps a result from being added to the grid twice.
    if (!sequence || sequence.IsDone()) return;
    sequence.Kill(false);
    sequence = {};
    PlaySound();
    SetAlpha(layout.halo, 1);
    SetAlpha(gachaCount, 1);
    SetAlpha(layout.name, 1);
    SetAlpha(layout.info, 1);
    if (carrierSprite != nullptr) {
        GameObject& carrier = carrierSprite->GetGameObject();
        // The flight may have stopped anywhere between start and centre, so position and scale are
        // both reset for the next result.
        carrier.SetLocalPosition({});
        carrier.SetLocalScale({1, 1, 1});
        carrierSprite->SetAlpha(0);
    }
    if (targetSprite != nullptr) {
        targetSprite->SetAlpha(1);
        targetSprite->GetGameObject().SetLocalScale({1.2f, 1.2f, 1});
    }
    SetActive(layout.confirm, true);
    SetActive(layout.shine, true);
    if (IsCharacter(targetInfo)) SetAlpha(layout.grade, 1);
    SetActive(layout.root, true);
    if (rewardCnt >= 2) SetCharacterList(targetInfo);
    // The last result is recognised by the counter's text, so the "k/n" format must stay in step
    // with the one written in CoShowGachaResult.
    const std::string count = gachaCount != nullptr ? gachaCount->Text() : std::string();
    if (gState == GACHA_STATE::NORMAL && (count == "1/1" || count == "10/10")) {
        ShowRetry(true);
        PlaceConfirm(kRetrySideX);
    } else {
        PlaceConfirm(0);
    }
}

// Adds one result cell to the grid. With ownCharacter the picture id comes from the result itself;
// otherwise it comes from characterInfo, which ShowPicture filled for the same result just before.
// Skip passes true because it adds many cells while characterInfo belongs to the last result.
void GachaRunCtr::SetCharacterList(const GachaRewardList& result, bool ownCharacter) {
    const std::shared_ptr<const ui::Prefab> tmpl = Host().Template("PF_GachaItem");
    if (goGrid == nullptr || !tmpl) return;
    GameObject& cell = ui::Instantiate(*tmpl, &goGrid->GetGameObject());
    cell.SetActive(false);
    ui::Sprite* picture = ui::Find<ui::Sprite>(cell, "Sprite");
    ui::Sprite* pieceBG = ui::Find<ui::Sprite>(cell, "PieceBG");
    ui::Sprite* characterBG = ui::Find<ui::Sprite>(cell, "CharacterBG");
    const int type = static_cast<int>(result.product_type);
    const auto showCharacter = [&](int id, bool asPiece) {
        if (picture != nullptr) {
            picture->SetAtlas(Host().CharacterAtlas(id));
            picture->SetSpriteName(std::to_string(id));
            picture->GetGameObject().SetLocalPosition({});
        }
        const r_character_norm* c = CharacterOf(ChangePieceAndCharacterID(result.product_id));
        const int grade = c != nullptr ? c->_character_grade() : 0;
        // The two backgrounds lie in the same cell, so one is always faded out when the other is
        // shown.
        if (asPiece) {
            SetPieceBackground(grade, pieceBG);
            SetAlpha(pieceBG, 1);
            SetAlpha(characterBG, 0);
        } else {
            SetAlpha(pieceBG, 0);
            SetAlpha(characterBG, 1);
            SetCharacterBackground(grade, characterBG);
        }
    };
    if (gState == GACHA_STATE::TICKET) {
        SetAlpha(layout.grade, 1);
        // A coupon result is drawn as a piece whatever its isPiece says.
        showCharacter(ChangePieceAndCharacterID(result.product_id), true);
    } else if (type == 1 || type == 2) {
        if (picture != nullptr) {
            picture->SetAtlas(Host().CurrencyAtlas());
            picture->SetSpriteName(std::to_string(result.product_id) + "_L");
        }
        SetAlpha(pieceBG, 0);
        SetAlpha(characterBG, 0);
        SetAlpha(layout.pieceBG, 0);
    } else if (type >= 3 && type <= 7) {
        const int id =
            ownCharacter ? ChangePieceAndCharacterID(result.product_id) : characterInfo._character_id();
        showCharacter(id, result.isPiece == 1);
    }
    if (ui::Label* count = ui::Find<ui::Label>(cell, "Count")) count->SetText(std::to_string(result.amount));
    if (picture != nullptr) picture->MakePixelPerfect();
    // Shown before the grid lays out: a grid that skips hidden cells would leave the new one on the
    // first cell, over the first result.
    cell.SetActive(true);
    goGrid->Reposition();
    goGrid->GetGameObject().SetActive(true);
}

// The press goes on in a routine because the button's animation is awaited. The handle lets that
// routine notice if the button disappears meanwhile.
void GachaRunCtr::ClickConfirmButton(GameObject& button) {
    StartRoutine(CoClickConfirmButton(Handle<GameObject>(&button)));
}

Routine GachaRunCtr::CoClickConfirmButton(Handle<GameObject> button) {
    co_await EffectManager::Ins().ClickButton(button.Get(), false);
    SetActive(ten.root, false);
    if (gachaBackground != nullptr)
        if (ui::Sprite* sprite = gachaBackground->Get<ui::Sprite>()) sprite->SetAlpha(1);
    // Makes the next result's flight tappable again after Reveal switched the area off.
    if (backCol != nullptr) backCol->SetEnabled(true);
    if (goGrid != nullptr) goGrid->GetGameObject().SetActive(false);
    SetActive(layout.confirm, false);
    // Releases the loop in CoShowGachaResult, which moves on to the next result or calls the
    // finish.
    isWaitConfirm = false;
    // Coupons close themselves after the last result; before that, the same press only advances
    // the show.
    if (gState == GACHA_STATE::TICKET && currentRewardCnt == rewardCnt && button) CouponGachaFinish(*button);
}

// Jumps to the end state of the whole show: the last result large, all results in the grid and the
// final buttons. It stops what is running first, then builds everything anew from gachaList, so it
// works at any point of the show.
void GachaRunCtr::ClickSkipButton(GameObject&) {
    // The current result may have sounded already, so the flag is cleared to let the skip play its
    // own sound.
    isCarrierOpenSoundPlay = false;
    PlaySound();
    SetActive(goSkipButton, false);
    if (sequence) {
        sequence.Kill(false);
        sequence = {};
    }
    if (carrierSprite != nullptr) {
        carrierSprite->SetAlpha(0);
        carrierSprite->GetGameObject().SetLocalScale({1, 1, 1});
        carrierSprite->GetGameObject().SetLocalPosition({});
    }
    // The show routine and every press still playing end here, so the show's finish never runs.
    StopAllRoutines();
    // The carrier list animates on its own component, so stopping this component's routines is not
    // enough.
    if (carrierListCtr != nullptr) carrierListCtr->StopCarrierAnimation();
    SetAlpha(layout.grade, 0);
    const int n = rewardCnt;
    if (gachaCount != nullptr) gachaCount->SetText(std::to_string(n) + "/" + std::to_string(n));
    currentRewardCnt = n;
    // back() on an empty list would be undefined, so an empty result stands in.
    const GachaRewardList last = gachaList.empty() ? GachaRewardList{} : gachaList.back();
    targetInfo = last;
    SetAlpha(layout.currency, 0);
    SetAlpha(layout.character, 0);
    SetAlpha(layout.pieceBG, 0);
    SetActive(layout.shine, false);
    ShowPicture(last, gState == GACHA_STATE::TICKET || last.isPiece == 1);
    ui::Sprite* picture = targetSprite;
    if (picture != nullptr) picture->SetAlpha(1);
    SetActive(layout.shine, true);
    if (picture != nullptr) {
        const Handle<GachaRunCtr> self(this);
        const bool character = IsCharacter(last);
        // Grows the picture from nothing to 1.2 in 1.5 seconds. OnStart sets the scale to 0 and
        // shows the halo and texts together with it. The tween is not stored in sequence, so a
        // background tap cannot cut it.
        ui::ScaleTo(picture->GetGameObject(), {1.2f, 1.2f, 1}, 1.5f)
            .SetEase(ui::Ease::ElasticOut)
            .OnStart([self, picture, character] {
                if (!self) return;
                GachaRunCtr& me = *self.Get();
                me.SetAlpha(me.layout.halo, 1);
                me.SetAlpha(me.gachaCount, 1);
                me.SetAlpha(me.layout.name, 1);
                me.SetAlpha(me.layout.info, 1);
                me.ParticleOn();
                picture->GetGameObject().SetLocalScale({0, 0, 0});
                picture->SetAlpha(1);
                SetActive(me.layout.shine, true);
                if (character) me.SetAlpha(me.layout.grade, 1);
            });
    }
    // Results revealed before the skip already have cells; clearing them keeps the full rebuild
    // below from showing them twice.
    if (goGrid != nullptr) {
        GameObject& grid = goGrid->GetGameObject();
        ui::ClearRows(grid);
    }
    for (const GachaRewardList& result : gachaList) {
        const int type = static_cast<int>(result.product_type);
        // Started side by side and not awaited, unlike in CheckCollections, as the cells do not
        // depend on them. They must start after StopAllRoutines, which would end them.
        if (gState == GACHA_STATE::NORMAL && type >= 3 && type <= 7 && result.isPiece != 1 && gachaCtr)
            for (int kind : {1, 3, 5}) StartRoutine(Host().CheckNewmark(kind));
        SetActive(layout.root, true);
        SetCharacterList(result, true);
    }
    if (layout.name != nullptr) layout.name->SetText(last.product_name);
    if (layout.info != nullptr)
        layout.info->SetText(Message::Ins().COUNT + FormatThousands(last.amount) + Message::Ins().GACHA_GET);
    SetActive(layout.confirm, true);
    // No routine waits on isWaitConfirm any more, so confirm must lead straight to the finish.
    // Keeping ClickConfirmButton on a draw would clear the flag with nobody left to react.
    if (gState == GACHA_STATE::TICKET) {
        PlaceConfirm(0);
        BindButton(layout.confirm, &GachaRunCtr::CouponGachaFinish);
        ShowRetry(false);
    } else {
        PlaceConfirm(kRetrySideX);
        BindButton(layout.confirm, &GachaRunCtr::GachaFinish);
        ShowRetry(true);
    }
    if (goGrid != nullptr) goGrid->GetGameObject().SetActive(true);
}

void GachaRunCtr::ClickRetryButton(GameObject& button) {
    Post(EVENT_TYPE::GACHA_PIECE_OVER_CONFIRM, this);
    StartRoutine(CoClickRetryButton(Handle<GameObject>(&button)));
}

// Closes the show the same way confirm does, then decides from the player's holdings which popup
// follows. Nothing happens when the button is gone after its animation or the draw type is neither
// 1 nor 2.
Routine GachaRunCtr::CoClickRetryButton(Handle<GameObject> button) {
    co_await EffectManager::Ins().ClickButton(button.Get(), false);
    SetActive(ten.root, false);
    if (!button) co_return;
    const int type = gachaInfo._gacha_type();
    if (type != 1 && type != 2) co_return;
    GachaFinish(*button);
    const GameDataManager& m = GameDataManager::Ins();
    if (!m.PlayerInfo || !gachaCtr) co_return;
    const p_info& player = *m.PlayerInfo;
    // A premium draw at tutorial step 5 ends here, without a further popup from this routine.
    if (type == 2 && player._tutorial() == 5) co_return;
    const int tickets = type == 2 ? player._premium_ticket() : player._normal_ticket();
    const int balance = type == 2 ? player._gem() : player._gold();
    // Enough tickets lead to the retry popup, whatever the balance. With a count of 10, a price of
    // 300, 3 tickets and a balance of 200, the shortage popup opens; with a balance of 300 neither
    // branch runs, and CoGachaFinish opens the retry popup on its own.
    if (tickets >= gachaInfo._gacha_count())
        gachaCtr->SetGachaRetryPopup(gachaInfo._gacha_id());
    else if (balance < gachaInfo._gacha_cost_value())
        gachaCtr->SetNotEnoughCurrencyPopup(gachaInfo);
}

// The part of closing that draws and coupons share. Confirm goes back to its saved place, undoing
// the sideways move made for retry.
void GachaRunCtr::CloseShow() {
    Post(EVENT_TYPE::RUNNING_GACHA_END, this);
    Post(EVENT_TYPE::LOADING_CHARACTER_NEW, this);
    GetGameObject().SetActive(false);
    if (layout.confirm != nullptr) layout.confirm->SetLocalPosition(confirmOrigin);
}

// Shows the overflow message only while the draw screen reports a piece over its cap, and posts
// the confirmation event right after.
void GachaRunCtr::OverflowNotice() {
    if (!gachaCtr || !gachaCtr->GetisPieceOver()) return;
    PopUpManager::Instance().displayPopupMessage(Message::Ins().GACHA_PIECE_OVERFLOW, nullptr);
    Post(EVENT_TYPE::GACHA_PIECE_OVER_CONFIRM, this);
}

void GachaRunCtr::GachaFinish(GameObject& button) {
    // Hosted on the draw screen: hiding this panel must not cut the finish short.
    if (gachaCtr) gachaCtr->StartRoutine(CoGachaFinish(Handle<GameObject>(&button)));
}

// Ends a draw for both the confirm and the retry button. The panel is closed before the popups are
// asked for, and the mailbox and player notices go out last.
Routine GachaRunCtr::CoGachaFinish(Handle<GameObject> button) {
    co_await EffectManager::Ins().ClickButton(button.Get(), false);
    CloseShow();
    if (gachaCtr) gachaCtr->SetGachaRetryPopup(gachaInfo._gacha_id());
    OverflowNotice();
    if (GameDataManager::Ins().is_gacha_new_character != 0) {
        Post(EVENT_TYPE::GET_NEW_CHARACTER, this);
        // The button's object name tells the two callers apart: after a retry press the collection
        // popup is left out. Renaming the object in the prefab would drop the popup for confirm
        // too.
        if (button && button->Name() == "ConfirmButton")
            PopUpManager::Instance().PopUp_CollectionBuffUp(nullptr);
    }
    Post(EVENT_TYPE::LOADING_MAILBOX_NEW, this);
    Post(EVENT_TYPE::UPDATE_USER_INFO, this);
}

void GachaRunCtr::CouponGachaFinish(GameObject& button) {
    if (gachaCtr) gachaCtr->StartRoutine(CoCouponGachaFinish(Handle<GameObject>(&button)));
}

// The coupon counterpart of CoGachaFinish: no retry popup, and CLOSE_GACHA is posted at the end.
Routine GachaRunCtr::CoCouponGachaFinish(Handle<GameObject> button) {
    co_await EffectManager::Ins().ClickButton(button.Get(), false);
    CloseShow();
    OverflowNotice();
    if (GameDataManager::Ins().is_gacha_new_character != 0) {
        Post(EVENT_TYPE::GET_NEW_CHARACTER, this);
        const Handle<GachaRunCtr> self(this);
        // The mailbox opens from the popup's callback, which may come much later, so the component
        // is held by handle and tested again.
        PopUpManager::Instance().PopUp_CollectionBuffUp([self](engine::GameObject&) {
            if (self) Post(EVENT_TYPE::OPEN_MAILBOX, self.Get());
        });
    }
    Post(EVENT_TYPE::LOADING_MAILBOX_NEW, this);
    Post(EVENT_TYPE::UPDATE_USER_INFO, this);
    Post(EVENT_TYPE::CLOSE_GACHA, this);
}

// Does Prepare's work for the lesson, with the single layout whatever the list's size. The draw
// row is not used, and the results go to gachaListLast, the list the lesson's routine reads.
void GachaRunCtr::ShowGachaResultForTutorial(const r_gacha&, const std::vector<GachaRewardList>& list,
                                             std::function<void()> OnGachaResultFinish) {
    SetActive(single.root, false);
    if (goGrid != nullptr) {
        GameObject& grid = goGrid->GetGameObject();
        ui::ClearRows(grid);
    }
    GetGameObject().SetActive(true);
    SetActive(goSkipButton, false);
    layout = single;
    SetAlpha(layout.halo, 0);
    SetAlpha(layout.character, 0);
    SetAlpha(layout.currency, 0);
    SetActive(layout.shine, false);
    // The lesson's show takes no confirm; the next single show turns it on again.
    SetCollider(layout.confirm, false);
    SetActive(layout.confirm, false);
    SetActive(layout.retry, false);
    if (layout.confirm != nullptr && layout.retry != nullptr) {
        layout.confirm->SetLocalPosition(
            {layout.confirm->LocalPosition().x, layout.retry->LocalPosition().y, 0});
        confirmOrigin = layout.confirm->LocalPosition();
    }
    BindButton(layout.confirm, &GachaRunCtr::ClickConfirmButton);
    BindButton(layout.retry, &GachaRunCtr::ClickRetryButton);
    gachaListLast = list;
    StartRoutine(CoShowGachaResultForTutorial(std::move(OnGachaResultFinish)));
}

// The lesson's show: one carrier flight to a fixed character, with no wait for confirm. The result
// only decides which kind of picture is used; name, grade and picture come from
// kTutorialCharacterId.
Routine GachaRunCtr::CoShowGachaResultForTutorial(std::function<void()> finish) {
    // Off from the start, so a tap cannot cut the sequence.
    if (backCol != nullptr) backCol->SetEnabled(false);
    rewardCnt = static_cast<int>(gachaListLast.size());
    isCarrierOpenSoundPlay = false;
    if (carrierSprite != nullptr) carrierSprite->SetSpriteName(GOLD_CARRIER);
    if (looker != nullptr) {
        looker->SetActive(true);
        looker->SetLocalPosition({0, 150, 0});
    }
    SetCarrier(1);
    SetAlpha(layout.halo, 0);
    SetAlpha(gachaCount, 0);
    SetAlpha(layout.name, 0);
    SetAlpha(layout.grade, 0);
    SetAlpha(layout.info, 0);
    if (gachaCount != nullptr) gachaCount->SetText("1/" + std::to_string(rewardCnt));
    SetAlpha(layout.currency, 0);
    SetAlpha(layout.character, 0);
    SetActive(layout.shine, false);
    const GachaRewardList first = gachaListLast.empty() ? GachaRewardList{} : gachaListLast.front();
    const int type = static_cast<int>(first.product_type);
    targetSprite = nullptr;
    const r_character_norm* c = CharacterOf(kTutorialCharacterId);
    if (type == 1 || type == 2) {
        targetSprite = layout.currency;
        if (layout.currency != nullptr)
            layout.currency->SetSpriteName(std::to_string(first.product_id) + "_L");
        SetAlpha(layout.pieceBG, 0);
    } else if (type >= 3 && type <= 7) {
        targetSprite = layout.character;
        if (layout.character != nullptr) {
            layout.character->SetAtlas(Host().CharacterAtlas(kTutorialCharacterId));
            layout.character->SetSpriteName(std::to_string(kTutorialCharacterId));
            layout.character->GetGameObject().SetLocalPosition({});
        }
        const int grade = c != nullptr ? c->_character_grade() : 0;
        SetAlpha(layout.pieceBG, 1);
        SetPieceBackground(grade, layout.pieceBG);
        if (layout.grade != nullptr) layout.grade->SetSpriteName(std::to_string(grade));
    }
    if (targetSprite != nullptr) targetSprite->MakePixelPerfect();
    if (layout.name != nullptr) layout.name->SetText(c != nullptr ? c->_character_name() : std::string());
    // The amount is written out here and has to match kTutorialPieces, the number the draw is
    // planned with.
    if (layout.info != nullptr) layout.info->SetText(Message::Ins().COUNT + "60" + Message::Ins().GACHA_GET);

    if (carrierListCtr != nullptr) {
        carrierListCtr->PlayCarrierAnimation();
        co_await engine::While([this] { return carrierListCtr->IsAnimationNow(); });
    }
    if (carrierSprite != nullptr) {
        GameObject& carrier = carrierSprite->GetGameObject();
        Vector3 from{};
        if (carrierListCtr != nullptr)
            if (ui::Sprite* picked = carrierListCtr->GetSelectCarrier()) {
                carrierSprite->SetSpriteName(picked->SpriteName());
                if (GameObject* parent = carrier.Parent())
                    from = parent->WorldToLocal(picked->GetGameObject().WorldPosition());
            }
        ui::Sprite* sprite = carrierSprite;
        ui::Sprite* picture = targetSprite;
        const Handle<GachaRunCtr> self(this);
        ui::SequenceBuilder seq = ui::Sequence();
        seq.Append(ui::MoveFromTo(carrier, from, {}, 0.5f).SetEase(ui::Ease::Linear).OnStart([sprite] {
            sprite->SetAlpha(1);
        }));
        seq.Append(
            ui::ScaleTo(carrier, {1.2f, 1.2f, 1}, 0.5f).SetEase(ui::Ease::ElasticOut).OnComplete([sprite] {
                sprite->SetAlpha(0);
                sprite->GetGameObject().SetLocalScale({1, 1, 1});
            }));
        // The third step does what Reveal does elsewhere, from its OnStart, so the texts, sound
        // and confirm button appear as the picture begins to grow. Without a picture the step is
        // left out and none of them appear.
        if (picture != nullptr) {
            seq.Append(ui::ScaleTo(picture->GetGameObject(), {1.2f, 1.2f, 1}, 1.5f)
                           .SetEase(ui::Ease::ElasticOut)
                           .OnStart([self, picture] {
                               if (!self) return;
                               GachaRunCtr& me = *self.Get();
                               me.SetAlpha(me.layout.halo, 1);
                               me.SetAlpha(me.gachaCount, 1);
                               me.SetAlpha(me.layout.name, 1);
                               me.SetAlpha(me.layout.info, 1);
                               me.SetAlpha(me.layout.grade, 1);
                               me.ParticleOn();
                               // The tween runs to 1.2 from the current scale, so starting at 0
                               // makes the picture pop out of nothing.
                               picture->GetGameObject().SetLocalScale({0, 0, 0});
                               picture->SetAlpha(1);
                               SetActive(me.layout.shine, true);
                               me.PlaySound();
                               SetActive(me.layout.root, true);
                               SetActive(me.layout.confirm, true);
                               me.PlaceConfirm(0);
                               if (me.backCol != nullptr) me.backCol->SetEnabled(false);
                           }));
        }
        sequence = seq.Handle();
    }
    // The sequence lasts 0.5 + 0.5 + 1.5 = 2.5 seconds, so the finish comes about half a second
    // after the picture has settled. Lengthening a step means lengthening this wait.
    co_await engine::Seconds(3);
    if (finish) finish();
}

}  // namespace volix
