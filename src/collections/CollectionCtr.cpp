/*
 * Runs the collection panel: a character tab with the normal, theme and level lists, and a stamp
 * tab with the country and landmark lists. Setup finds the objects and wires the toggles, then
 * Build loads the claim rows and shows each group of lists once, so that they can prepare before
 * the panel is opened. After that, taps go through PlaySFX, which switches lists and clears their
 * "new" marks. The marks on screen follow the flags in the shared PlayerCollectionNewcheck row,
 * which CheckNewmark sets and OpenKind clears.
 */
#include "collections/CollectionCtr.h"

#include "collections/CollectionRules.h"
#include "collections/CollectionWidgets.h"
#include "collections/CountryCollectionCtr.h"
#include "collections/LandmarkCollectionCtr.h"
#include "collections/LevelCollectionCtr.h"
#include "collections/NormalCollectionCtr.h"
#include "collections/ThemeCollectionCtr.h"
#include "core/EventManager.h"
#include "core/LocalDatabaseAccess.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "server/GameDataManager.h"
#include "services/Common.h"
#include "services/EffectManager.h"
#include "ui/Controls.h"
#include "ui/Find.h"
#include "ui/Tweens.h"

namespace volix {

using engine::GameObject;
using engine::Handle;
namespace R = CollectionRules;
namespace W = CollectionWidgets;

namespace {

// A missing object counts as hidden, so the waits in Build don't hang on a list that the layout
// lacks.
bool Shown(const Handle<GameObject>& go) {
    return go && go->ActiveSelf();
}

void Show(const Handle<GameObject>& go, bool on) {
    if (go) go->SetActive(on);
}

void SetToggle(const Handle<ui::Toggle>& toggle, bool on) {
    if (toggle) toggle->Set(on, true);
}

// Together with SetFlag, PanelOf and MarkOf this maps a kind to its column, list and mark. A new
// kind needs a case in all four; one without a case reads as 0 here and is ignored by the others.
std::uint8_t FlagOf(const p_collection_newcheck& row, int kind) {
    switch (kind) {
        case R::kNormal:
            return row._normal_new();
        case R::kCountry:
            return row._country_new();
        case R::kTheme:
            return row._theme_new();
        case R::kLandmark:
            return row._landmark_new();
        case R::kLevel:
            return row._level_new();
        default:
            return 0;
    }
}

void SetFlag(p_collection_newcheck& row, int kind, std::uint8_t value) {
    switch (kind) {
        case R::kNormal:
            row._normal_new(value);
            break;
        case R::kCountry:
            row._country_new(value);
            break;
        case R::kTheme:
            row._theme_new(value);
            break;
        case R::kLandmark:
            row._landmark_new(value);
            break;
        case R::kLevel:
            row._level_new(value);
            break;
        default:
            break;
    }
}

template <class T>
const std::vector<T>& RowsOr(const std::shared_ptr<std::vector<T>>& rows) {
    // The fallback is static because a reference to it is returned. The result refers to the
    // shared list without holding it, so don't keep it across a wait in which the list may be
    // replaced.
    static const std::vector<T> none;
    return rows ? *rows : none;
}

}  // namespace

void CollectionCtr::OnCreate() {
    UiComponent::OnCreate();
    // Built from the layout, the children come after; attached in code, they are there.
    if (GetGameObject().ChildCount() > 0) Setup();
}

// Setup adds components and click handlers, so a second run would double them; setUp_ prevents
// that when OnCreate has already done the work.
void CollectionCtr::OnBuilt() {
    if (!setUp_) Setup();
}

void CollectionCtr::Setup() {
    setUp_ = true;
    GameObject& self = GetGameObject();
    // A path that isn't found gives an empty handle, which the code below tests before use.
    auto at = [&self](std::string_view path) { return Handle<GameObject>(ui::FindObject(&self, path)); };
    goCloseButton = at("Panel/CloseButton");
    panel = at("Panel");
    goCharTap = at("Panel/CharactorTap");
    goStampTap = at("Panel/StempTap");
    charTapToggle = Handle<ui::Toggle>(ui::Find<ui::Toggle>(&self, "Panel/UpperTapButton/CharacterTap"));
    stampTapToggle = Handle<ui::Toggle>(ui::Find<ui::Toggle>(&self, "Panel/UpperTapButton/StempTap"));
    goNormalCollection = at("Panel/CharactorTap/NormalCollectionPanel");
    goThemeCollection = at("Panel/CharactorTap/ThemeCollectionPanel");
    goLevelCollection = at("Panel/CharactorTap/LevelCollectionPanel");
    goContryCollection = at("Panel/StempTap/CountryCollectionPanel");
    goLandmarkCollectioon = at("Panel/StempTap/LandmarkCollectionPanel");
    if (goNormalCollection)
        normalCollectionCtr = Handle<NormalCollectionCtr>(&goNormalCollection->Add<NormalCollectionCtr>());
    if (goThemeCollection)
        themeCollectionCtr = Handle<ThemeCollectionCtr>(&goThemeCollection->Add<ThemeCollectionCtr>());
    if (goLevelCollection)
        levelCollectionCtr = Handle<LevelCollectionCtr>(&goLevelCollection->Add<LevelCollectionCtr>());
    if (goContryCollection)
        countryCollectionCtr = Handle<CountryCollectionCtr>(&goContryCollection->Add<CountryCollectionCtr>());
    if (goLandmarkCollectioon)
        landmarkCollectionCtr =
            Handle<LandmarkCollectionCtr>(&goLandmarkCollectioon->Add<LandmarkCollectionCtr>());

    auto sub = [](const Handle<GameObject>& tab, std::string_view path) {
        return Handle<ui::Toggle>(tab ? ui::Find<ui::Toggle>(tab.Get(), path) : nullptr);
    };
    normalTapToggle = sub(goCharTap, "CollectionTapButton/NormalCollectionButton");
    themaTapToggle = sub(goCharTap, "CollectionTapButton/ThemaCollectionButton");
    levelTapToggle = sub(goCharTap, "CollectionTapButton/LevelCollectionButton");
    // This button has the same name as the normal list's button under the other tab. PlaySFX tells
    // the two apart by the tab they sit under, so keep the depth of these paths.
    countryTapToggle = sub(goStampTap, "CollectionTapButton/NormalCollectionButton");
    landmarkTapToggle = sub(goStampTap, "CollectionTapButton/LandmarkCollectionButton");
    // The marks are children of the toggles, so the toggles have to be looked up first.
    auto mark = [](const Handle<ui::Toggle>& toggle) {
        return Handle<GameObject>(toggle ? ui::FindObject(&toggle->GetGameObject(), "New") : nullptr);
    };
    goNormalNew = mark(normalTapToggle);
    goThemeNew = mark(themaTapToggle);
    goLevelNew = mark(levelTapToggle);
    goCountryNew = mark(countryTapToggle);
    goLandmarkNew = mark(landmarkTapToggle);
    goCharNew = mark(charTapToggle);
    goStampNew = mark(stampTapToggle);

    Handle<CollectionCtr> me(this);
    W::BindClick(goCloseButton.Get(), [me](GameObject& button) {
        if (me) me->CloseButtonClick(button);
    });
    for (const Handle<ui::Toggle>& toggle : {charTapToggle, stampTapToggle, normalTapToggle, themaTapToggle,
                                             levelTapToggle, countryTapToggle, landmarkTapToggle}) {
        if (!toggle) continue;
        ui::EventListener::Get(toggle->GetGameObject()).onClick.Add([me](GameObject& button) {
            if (me) me->ToggleSound(button);
        });
    }
    // The tab toggles show their own root and hide the other.
    if (charTapToggle)
        charTapToggle->onChange.Add([me](bool on) {
            if (!me || !on) return;
            Show(me->goCharTap, true);
            Show(me->goStampTap, false);
        });
    if (stampTapToggle)
        stampTapToggle->onChange.Add([me](bool on) {
            if (!me || !on) return;
            Show(me->goStampTap, true);
            Show(me->goCharTap, false);
        });
}

void CollectionCtr::OnStart() {
    StartBuild();
}

// An activation before OnStart is ignored, as OnStart begins the build itself. Later ones matter
// when OnDeactivate has reset buildStarted_.
void CollectionCtr::OnActivate() {
    if (started_) StartBuild();
}

// The reset applies while the claim rows are still loading. Once collectionLoaded_ is set,
// buildStarted_ stays true and another show starts no second build.
void CollectionCtr::OnDeactivate() {
    // A build cut short by a hide starts again at the next show.
    if (buildStarted_ && !built_ && !collectionLoaded_) buildStarted_ = false;
}

// started_ is set even when the build can't begin yet, so that a later activation tries again.
void CollectionCtr::StartBuild() {
    started_ = true;
    if (buildStarted_ || !setUp_) return;
    buildStarted_ = true;
    StartRoutine(Build());
}

// Loads the claim rows, then shows the character lists and the stamp lists one group after the
// other. Build doesn't hide the lists itself: each wait ends when all lists of the group have been
// hidden elsewhere. The rows come first so that the lists find them when they appear.
engine::Routine CollectionCtr::Build() {
    engine::Routine reload = GameDataManager::Ins().CoGet_Player_Collection(nullptr);
    co_await std::move(reload);
    collectionLoaded_ = true;
    Show(goCharTap, true);
    for (const Handle<GameObject>& p : {goNormalCollection, goThemeCollection, goLevelCollection})
        Show(p, true);
    // The condition captures the plain this pointer; a Handle captured here would run into the
    // problem noted in CheckNewmark.
    co_await engine::Until([this] {
        return !Shown(goNormalCollection) && !Shown(goThemeCollection) && !Shown(goLevelCollection);
    });
    Show(goStampTap, true);
    for (const Handle<GameObject>& p : {goContryCollection, goLandmarkCollectioon}) Show(p, true);
    co_await engine::Until([this] { return !Shown(goContryCollection) && !Shown(goLandmarkCollectioon); });
    Show(goStampTap, false);
    // The panel stays active but is made invisible; CollectionPanelOpenAnimation sets the alpha
    // back to 1.
    W::SetPanelAlpha(panel.Get(), 0);
    if (normalCollectionCtr) normalCollectionCtr->SetBuffPopup2();
    built_ = true;
}

// Opens the panel on the normal list. The marks are first set from the stored flags, and then the
// normal list's mark is hidden because that list is now in view; this hides it on screen and
// leaves the stored flag alone.
void CollectionCtr::CollectionPanelOpenAnimation() {
    GameObject* p = panel.Get();
    if (p == nullptr) return;
    W::SetPanelAlpha(p, 1);
    ui::ScaleFromTo(*p, {0.7f, 0.7f, 1}, p->LocalScale(), 0.3f);
    NewmarkConfirm();
    Show(goNormalCollection, true);
    if (Shown(goNormalNew)) Show(goNormalNew, false);
}

void CollectionCtr::NewmarkConfirm() {
    // Takes the current shared row at each call, since CoRequestCollectionNewConfirm may have
    // created it in the meantime. A missing row is read as a default one.
    playerCollectionNewcheck = GameDataManager::Ins().PlayerCollectionNewcheck;
    const p_collection_newcheck row =
        playerCollectionNewcheck ? *playerCollectionNewcheck : p_collection_newcheck{};
    for (int kind : {R::kNormal, R::kCountry, R::kTheme, R::kLandmark, R::kLevel}) {
        GameObject* go = MarkOf(kind);
        if (go != nullptr) go->SetActive(FlagOf(row, kind) != 0);
    }
    // The tab marks are worked out from the list marks on screen, so they come after the loop.
    RefreshCharMark();
    RefreshStampMark();
}

// The character tab is marked when the theme or the level list is; the normal list's mark doesn't
// count. With theme off and level on, the tab shows its mark.
void CollectionCtr::RefreshCharMark() {
    Show(goCharNew, Shown(goThemeNew) || Shown(goLevelNew));
}

void CollectionCtr::RefreshStampMark() {
    Show(goStampNew, Shown(goCountryNew) || Shown(goLandmarkNew));
}

void CollectionCtr::CloseButtonClick(GameObject& button) {
    Handle<GameObject> go(&button);
    Handle<CollectionCtr> me(this);
    // The handles are passed as parameters, not captured: the lambda object is gone after this
    // statement, while parameters are kept in the routine's frame. The panel isn't closed here,
    // just the event is posted once the press effect ends.
    StartRoutine([](Handle<GameObject> go, Handle<CollectionCtr> me) -> engine::Routine {
        engine::Routine press = EffectManager::Ins().ClickButton(go.Get(), true);
        co_await std::move(press);
        if (me) EventManager::Ins().PostNotification(EVENT_TYPE::CLOSE_COLLECTION, me.Get());
    }(go, me));
}

// Puts the panel back to its starting state for the next opening: lists hidden, normal and
// landmark selected, panel invisible. The character toggle is switched on before ChangeCharToggle,
// which chooses its branch by that toggle.
void CollectionCtr::Close() {
    AllTapDeactive();
    SetToggle(landmarkTapToggle, true);
    SetToggle(charTapToggle, true);
    SetToggle(normalTapToggle, true);
    W::SetPanelAlpha(panel.Get(), 0);
    ChangeCharToggle();
}

// Resets the lower toggles when the upper tab changes. Both branches leave normal and landmark on
// and theme, level and country off; they differ in which upper toggle goes off.
void CollectionCtr::ChangeCharToggle() {
    if (charTapToggle && charTapToggle->Value()) {
        SetToggle(stampTapToggle, false);
        SetToggle(normalTapToggle, true);
        SetToggle(themaTapToggle, false);
        SetToggle(levelTapToggle, false);
        SetToggle(countryTapToggle, false);
        SetToggle(landmarkTapToggle, true);
    } else {
        SetToggle(charTapToggle, false);
        SetToggle(countryTapToggle, false);
        SetToggle(landmarkTapToggle, true);
        SetToggle(normalTapToggle, true);
        SetToggle(themaTapToggle, false);
        SetToggle(levelTapToggle, false);
    }
}

void CollectionCtr::AllTapDeactive() {
    for (const Handle<GameObject>& p : {goNormalCollection, goThemeCollection, goLevelCollection,
                                        goContryCollection, goLandmarkCollectioon})
        Show(p, false);
}

GameObject* CollectionCtr::PanelOf(int kind) const {
    switch (kind) {
        case R::kNormal:
            return goNormalCollection.Get();
        case R::kCountry:
            return goContryCollection.Get();
        case R::kTheme:
            return goThemeCollection.Get();
        case R::kLandmark:
            return goLandmarkCollectioon.Get();
        case R::kLevel:
            return goLevelCollection.Get();
        default:
            return nullptr;
    }
}

GameObject* CollectionCtr::MarkOf(int kind) const {
    switch (kind) {
        case R::kNormal:
            return goNormalNew.Get();
        case R::kCountry:
            return goCountryNew.Get();
        case R::kTheme:
            return goThemeNew.Get();
        case R::kLandmark:
            return goLandmarkNew.Get();
        case R::kLevel:
            return goLevelNew.Get();
        default:
            return nullptr;
    }
}

// Shows the list and, if its mark is on, clears the mark in three places: the script for the
// database, the shared row and the screen. Without the change to the row, NewmarkConfirm would
// bring the mark back at the next opening. A second tap finds the mark hidden and adds nothing to
// the script.
void CollectionCtr::OpenKind(int kind, std::string& script) {
    if (GameObject* p = PanelOf(kind)) p->SetActive(true);
    GameObject* markGo = MarkOf(kind);
    if (markGo == nullptr || !markGo->ActiveSelf()) return;
    script += R::ClearStatement(kind);
    if (auto row = GameDataManager::Ins().PlayerCollectionNewcheck) SetFlag(*row, kind, 0);
    markGo->SetActive(false);
}

void CollectionCtr::ToggleSound(GameObject& button) {
    StartRoutine(PlaySFX(Handle<GameObject>(&button)));
}

// Handles the whole tab tap, not just its sound. The lists are all hidden first, so the one opened
// afterwards is the one left showing.
engine::Routine CollectionCtr::PlaySFX(Handle<GameObject> button) {
    if (!button) co_return;
    EventManager::Ins().PostNotification(EVENT_TYPE::PREVENT_TOUCH_ACTIVE, this);
    AllTapDeactive();
    std::string script;
    // A list button sits two levels below its tab, as in
    // CharactorTap/CollectionTapButton/NormalCollectionButton, so its grandparent names the tab.
    // For the two upper toggles the grandparent is the panel, and both tests are false.
    const GameObject* parent = button->Parent();
    const GameObject* grand = parent != nullptr ? parent->Parent() : nullptr;
    const R::TabAction action = R::DispatchTab(button->Name(), grand != nullptr && grand == goCharTap.Get(),
                                               grand != nullptr && grand == goStampTap.Get());
    if (action.changeTabs) ChangeCharToggle();
    if (action.open != R::Panel::None) OpenKind(R::KindOf(action.open), script);
    // Needs the list marks as OpenKind left them: if theme had the last mark of its tab, opening
    // it turns the tab's mark off too.
    if (action.refreshChar) RefreshCharMark();
    if (action.refreshStamp) RefreshStampMark();
    // Started without waiting, so the press effect runs alongside the save. The button isn't used
    // after the first wait.
    if (action.feedback) StartRoutine(EffectManager::Ins().ClickButton(button.Get(), action.squash));
    // The script has text when OpenKind cleared a mark, so other taps cause no write.
    if (!script.empty()) {
        std::string wrapped = Common::EncryptString_AES(script).text;
        engine::Routine save = LocalDatabaseAccess::Ins().ChangeDataPDB(std::move(wrapped), nullptr);
        co_await std::move(save);
    }
    co_await engine::NextFrame();
}

// Works out whether a list has something new and stores the answer. The range test relies on the
// kind constants running from kCountry to kLevel; the switch has no case for kNormal.
engine::Routine CollectionCtr::CheckNewmark(int kind) {
    if (kind < R::kCountry || kind > R::kLevel) co_return;
    Handle<CollectionCtr> me(this);
    // Being shown lets OnStart or OnActivate begin the build, and the build sets
    // collectionLoaded_, which the loop below waits for.
    GetGameObject().SetActive(true);
    // The checks read the claim rows that the build's first reload brings.
    // A loop, not Until: a handle captured in a co_await temporary is destroyed twice (GCC 12).
    while (me && !me->collectionLoaded_) co_await engine::NextFrame();
    if (!me) co_return;
    GameDataManager& data = GameDataManager::Ins();
    // These are references into the shared lists. Nothing suspends between here and the checks, so
    // keep any new wait out of this stretch.
    const auto& refs = RowsOr(data.RefCollectionReward);
    const auto& claims = RowsOr(data.PlayerCollectionInfoList);
    bool result = false;
    switch (kind) {
        case R::kCountry:
            result = R::CheckCountry(refs, claims, RowsOr(data.PlayerStageInfoList));
            break;
        case R::kTheme:
            result = R::CheckTheme(refs, claims, RowsOr(data.PlayerCharacterInfoList));
            break;
        case R::kLandmark:
            result = R::CheckLandmark(refs, claims, RowsOr(data.PlayerStageInfoList));
            engine::LogInfo(std::string("collection: landmark new mark ") + (result ? "on" : "off"));
            break;
        case R::kLevel:
            result = R::CheckLevel(claims, RowsOr(data.PlayerCharacterInfoList));
            break;
        default:
            break;
    }
    engine::Routine confirm = me->CoRequestCollectionNewConfirm(kind, result);
    co_await std::move(confirm);
}

// Creates the shared row if there is none, so the flag has a place and the callback runs after it
// is set. The marks on screen aren't touched here; NewmarkConfirm shows the new value at the next
// opening.
engine::Routine CollectionCtr::CoRequestCollectionNewConfirm(int kind, bool result) {
    GameDataManager& data = GameDataManager::Ins();
    if (!data.PlayerCollectionNewcheck)
        data.PlayerCollectionNewcheck = std::make_shared<p_collection_newcheck>();
    SetFlag(*data.PlayerCollectionNewcheck, kind, result ? 1 : 0);
    if (CollectionLinksInstalled().updateNewCollection) CollectionLinksInstalled().updateNewCollection();
    co_await engine::NextFrame();
}

// Takes a character id, in spite of the name. Claim rows aren't passed on, unlike in the theme
// check of CheckNewmark, so the answer rests on the reference rows and the player's characters.
bool CollectionCtr::ThemeCheckNew_charUid(int character_id) const {
    GameDataManager& data = GameDataManager::Ins();
    return R::ThemeCompletedBy(RowsOr(data.RefCollectionReward), RowsOr(data.PlayerCharacterInfoList),
                               character_id);
}

}  // namespace volix
