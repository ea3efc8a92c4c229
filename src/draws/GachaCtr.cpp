/*
 * Drives the draw screen: prices, the confirm and shortage popups, the draw itself, the
 * probability panel and the hand-over to the result show. Clicks reach CoClick, which acts by
 * button name; a price button opens the confirm popup and stores its row in selectedRefGacha, and
 * the go button draws with that row. A draw is planned on copies, saved, and only then taken into
 * the live rows; coupon draws keep the same order. OnCreate finds the widgets and builds the
 * pools, and OnStart needs them and the host.
 */
#include "draws/GachaCtr.h"

#include <algorithm>

#include "core/Cipher.h"
#include "core/Define.h"
#include "core/EventMissionCount.h"
#include "core/LocalDatabaseAccess.h"
#include "core/MailRow.h"
#include "core/Message.h"
#include "core/PopupTexts.h"
#include "draws/GachaDraw.h"
#include "draws/GachaRoll.h"
#include "draws/GachaRunCtr.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "server/GameDataManager.h"
#include "services/EffectManager.h"
#include "services/PopUpManager.h"
#include "ui/Controls.h"
#include "ui/Find.h"
#include "ui/Label.h"
#include "ui/Layout.h"
#include "ui/Prefab.h"
#include "ui/ScrollView.h"
#include "ui/Sprite.h"
#include "ui/Tweens.h"
#include "ui/Widget.h"

namespace volix {

using engine::GameObject;
using engine::Handle;
using engine::Routine;

namespace {

// Icon names for paying with tickets; a payment in currency uses the digits of the cost id as its
// sprite name instead.
constexpr const char* kNormalTicketSprite = "4110201";
constexpr const char* kPremiumTicketSprite = "4110202";

void Post(EVENT_TYPE type, engine::Component* sender) {
    EventManager::Ins().PostNotification(type, sender);
}

// Stops climbing at null, so a start of null or a chain that is too short gives null. With `up` at
// 0 the object itself comes back.
GameObject* Parent(GameObject* go, int up) {
    for (int i = 0; go != nullptr && i < up; ++i) go = go->Parent();
    return go;
}

// Tells apart buttons that share a name: "GachaButton" stands under both NormalGacha and
// PremiumGacha, two levels up past "Buttons".
bool NamedAbove(GameObject* go, int up, std::string_view name) {
    GameObject* above = Parent(go, up);
    return above != nullptr && above->Name() == name;
}

// One clock reading serves as the grant's time and as the base of the mail expiry, so the two
// always agree. The three reference tables are used without a test and must be loaded before a
// draw; a missing player gives uid 0.
ShardGrantRefs GrantRefs(const GameDataManager& m) {
    const DateTime now = DateTime::FromLocalTime(m.GetEngine().GetClock().LocalNow());
    return {m.PlayerInfo ? m.PlayerInfo->_player_uid() : 0,
            *m.RefCharacterNorm,
            *m.RefCurrency,
            *m.RefNeedPiece,
            now,
            Message::Ins().MAIL_GACHA_PIECE_OVER,
            MailExpiry(now)};
}

// The memory a committed draw leaves: the data manager's rows take the plan's values.
void TakeCharacters(GameDataManager& m, std::vector<p_character_info> characters) {
    // This has to come before the move, which hands the local list over to the data manager.
    TakeSavedCharacterUids(characters, m.GetEngine().GetDevice().DataDir() / GameDataManager::PDB_NAME);
    *m.PlayerCharacterInfoList = std::move(characters);
}

// Copies just the progress and the new flag of the draw mission. The other planned rows are
// skipped, so progress that other missions made while the save ran is not overwritten by the older
// copy.
void TakeMission(std::vector<p_mission_progress>* rows, const std::vector<p_mission_progress>& planned) {
    if (rows == nullptr) return;
    for (const p_mission_progress& p : planned) {
        if (p._mission_id() != kDrawMissionId) continue;
        for (p_mission_progress& row : *rows)
            if (row._mission_id() == kDrawMissionId) {
                row._current_amount(p._current_amount());
                row._new_get(p._new_get());
            }
    }
}

// With no callback set the state counts as 0, so a draw is then treated as an ordinary one.
int TutorialStateNow() {
    const auto& state = EffectManager::Ins().tutorialState;
    return state ? state() : 0;
}

}  // namespace

// The widgets are looked up once, by path from this object, so renaming a node in the layout also
// means changing its path here.
void GachaCtr::OnCreate() {
    GameObject* root = &GetGameObject();
    goGachaSelectPanel = ui::FindObject(root, "GachaSelectPanel");
    goGachaRunPanel = ui::FindObject(root, "GachaRunPanel");
    goNormalGachaInfoButton = ui::FindObject(root, "GachaSelectPanel/Panel/NormalGacha/Buttons/NormalInfo");
    goPremiumGachaInfoButton =
        ui::FindObject(root, "GachaSelectPanel/Panel/PremiumGacha/Buttons/PremiumInfo");
    goGachaConfirmPopup = ui::FindObject(root, "GachaConfirmPopup");
    gachaConfirmCostLabel = ui::Find<ui::Label>(root, "GachaConfirmPopup/Panel/Background/Cost/CostLabel");
    gachaConfirmCostIcon = ui::Find<ui::Sprite>(root, "GachaConfirmPopup/Panel/Background/Cost/Sprite");
    gachaConfirmLabel = ui::Find<ui::Label>(root, "GachaConfirmPopup/Panel/Background/InfoLabel");
    goNotEnoughCurrencyPopup = ui::FindObject(root, "NotEnoughCurrencyPopup");
    notEnoughCurrencyInfoLabel =
        ui::Find<ui::Label>(root, "NotEnoughCurrencyPopup/Panel/Background/InfoLabel");
    notEnoughCurrencyIconSprite =
        ui::Find<ui::Sprite>(root, "NotEnoughCurrencyPopup/Panel/Background/CostSprite");
    // "Cost/Label" and "Cost/Icon" are searched below the button just found, which lets the four
    // price buttons share one inner layout.
    const auto priceButton = [&](const char* path, GameObject*& button, ui::Label*& label,
                                 ui::Sprite*& icon) {
        button = ui::FindObject(root, path);
        label = ui::Find<ui::Label>(button, "Cost/Label");
        icon = ui::Find<ui::Sprite>(button, "Cost/Icon");
    };
    priceButton("GachaSelectPanel/Panel/NormalGacha/Buttons/GachaButton", goNormalGachaButton,
                normalGachaPriceLabel, normalGachaPriceIcon);
    priceButton("GachaSelectPanel/Panel/NormalGacha/Buttons/10GachaButton", goNormal10GachaButton,
                normal10GachaPriceLabel, normal10GachaPriceIcon);
    priceButton("GachaSelectPanel/Panel/PremiumGacha/Buttons/GachaButton", goPremiumGachaButton,
                premiumGachaPriceLabel, premiumGachaPriceIcon);
    priceButton("GachaSelectPanel/Panel/PremiumGacha/Buttons/10GachaButton", goPremium10GachaButton,
                premium10GachaPriceLabel, premium10GachaPriceIcon);
    normalTicket = ui::Find<ui::Sprite>(root, "GachaSelectPanel/Panel/PlayerTicket/Normal");
    normalCount = ui::Find<ui::Label>(root, "GachaSelectPanel/Panel/PlayerTicket/Normal/Label");
    premiumTicket = ui::Find<ui::Sprite>(root, "GachaSelectPanel/Panel/PlayerTicket/Premium");
    premiumCount = ui::Find<ui::Label>(root, "GachaSelectPanel/Panel/PlayerTicket/Premium/Label");
    goNotEnoughCurrencyMailboxButton = ui::FindObject(root, "NotEnoughCurrencyPopup/MailboxButton");
    goNotEnoughCurrencyStoreButton = ui::FindObject(root, "NotEnoughCurrencyPopup/StoreButton");
    goNotEnoughCurrencyCloseButton = ui::FindObject(root, "NotEnoughCurrencyPopup/CloseButton");
    goGachaConfirmGoButton = ui::FindObject(root, "GachaConfirmPopup/Panel/Buttons/GoButton");
    goGachaConfirmCancelButton = ui::FindObject(root, "GachaConfirmPopup/Panel/Buttons/CancelButton");
    goCloseButton = ui::FindObject(root, "GachaSelectPanel/CloseButton");

    goGachaInfoPanel = ui::FindObject(root, "GachaInfoPanel");
    gachaInfoPanel = ui::FindObject(root, "GachaInfoPanel/Panel");
    goCloseGachaInfoButton = ui::FindObject(root, "GachaInfoPanel/Panel/ConfirmButton");
    gacha_individual_info_grid =
        ui::Find<ui::Grid>(root, "GachaInfoPanel/Panel/IndividualPercent/ScrollView/Grid");
    gachaInfoTitle = ui::Find<ui::Label>(root, "GachaInfoPanel/Panel/Title");
    gacha_info_first = ui::Find<ui::Label>(root, "GachaInfoPanel/Panel/GachaRatio/First/Label");
    gacha_info_second = ui::Find<ui::Label>(root, "GachaInfoPanel/Panel/GachaRatio/Second/Label");
    gacha_info_third = ui::Find<ui::Label>(root, "GachaInfoPanel/Panel/GachaRatio/Third/Label");
    gacha_info_first_percent =
        ui::Find<ui::Label>(root, "GachaInfoPanel/Panel/GachaRatio/FirstPercent/Label");
    gacha_info_second_percent =
        ui::Find<ui::Label>(root, "GachaInfoPanel/Panel/GachaRatio/SecondPercent/Label");
    gacha_info_third_percent =
        ui::Find<ui::Label>(root, "GachaInfoPanel/Panel/GachaRatio/ThirdPercent/Label");

    if (goGachaRunPanel != nullptr) {
        // The run panel is given its controller and set up once here, then hidden; draws later
        // only call its show methods. It is kept as a handle, so the result code can test whether
        // it still exists.
        GachaRunCtr& run = goGachaRunPanel->Add<GachaRunCtr>();
        gachaRunCtr = Handle<GachaRunCtr>(&run);
        run.Init();
        goGachaRunPanel->SetActive(false);
    }
    for (GameObject* go : {goGachaConfirmPopup, goNotEnoughCurrencyPopup})
        if (go != nullptr) go->SetActive(false);

    // These buttons share one handler that tells them apart by name, so a new button needs both an
    // entry in this list and a branch in CoClick.
    for (GameObject* button :
         {goCloseGachaInfoButton, goNormalGachaInfoButton, goPremiumGachaInfoButton, goCloseButton,
          goNormalGachaButton, goNormal10GachaButton, goPremiumGachaButton, goPremium10GachaButton,
          goNotEnoughCurrencyMailboxButton, goNotEnoughCurrencyStoreButton, goNotEnoughCurrencyCloseButton,
          goGachaConfirmGoButton, goGachaConfirmCancelButton})
        Bind(button);

    const GameDataManager& m = GameDataManager::Ins();
    // Pool 1 is for normal rows and pool 2 for premium ones, matching _gacha_type. They are built
    // once, so a reference table loaded after this point does not reach them and they stay empty.
    if (m.RefGachaDetailList) {
        normalGachaDetailList = BuildGachaPool(*m.RefGachaDetailList, 1);
        premiumGachaDetailList = BuildGachaPool(*m.RefGachaDetailList, 2);
    }
}

void GachaCtr::OnStart() {
    // The host is used without a test, so it must be set before the screen starts.
    const std::string currency = host->CurrencyAtlas();
    for (ui::Sprite* icon :
         {normalTicket, premiumTicket, gachaConfirmCostIcon, notEnoughCurrencyIconSprite,
          normalGachaPriceIcon, normal10GachaPriceIcon, premiumGachaPriceIcon, premium10GachaPriceIcon})
        if (icon != nullptr) icon->SetAtlas(currency);
    UpdateGachaPanal();
    EventManager& bus = EventManager::Ins();
    // The screen also hears events that it posts itself: a click on cancel posts
    // CLOSE_GACHA_POPUP, and the closing is done in OnEvent. Another sender can close the popup in
    // the same way.
    for (EVENT_TYPE type : {EVENT_TYPE::OPEN_NORAML_GACHA_INFO, EVENT_TYPE::OPEN_PREMIUM_GACHA_INFO,
                            EVENT_TYPE::CLOSE_GACHA_INFO, EVENT_TYPE::CLOSE_GACHA_POPUP,
                            EVENT_TYPE::GACHA_LACK_POPUP_CLOSE, EVENT_TYPE::GACHA_PIECE_OVER_CONFIRM})
        bus.AddListener(type, OnEvent::Of(*this));
}

void GachaCtr::Bind(GameObject* button) {
    if (button == nullptr) return;
    ui::Button* b = button->Get<ui::Button>();
    if (b == nullptr) return;
    const Handle<GachaCtr> self(this);
    b->onClick.Set([self](GameObject& clicked) {
        // The click runs as a routine because CoClick waits for the button's effect. The button
        // goes along as a handle, since it may be destroyed during that wait.
        if (self) self->StartRoutine(self->CoClick(Handle<GameObject>(&clicked)));
    });
}

// The pointer leads into the reference table, so callers copy the row if they need it later. Null
// when the table is not loaded or has no such id.
const r_gacha* GachaCtr::FindGacha(int id) const {
    const GameDataManager& m = GameDataManager::Ins();
    if (!m.RefGacha) return nullptr;
    const auto it = std::find_if(m.RefGacha->begin(), m.RefGacha->end(),
                                 [id](const r_gacha& g) { return g._gacha_id() == id; });
    return it == m.RefGacha->end() ? nullptr : &*it;
}

// Shows one price tag: the ticket sprite or the sprite named by the cost id, with the amount
// beside it. The caller gives x, -50 beside a ticket count and -65 beside a price. The sprite is
// renamed before MakePixelPerfect so that the fitting works on the new image.
void GachaCtr::SetPrice(ui::Sprite* icon, ui::Label* label, bool ticket, const std::string& ticketSprite,
                        int amount, int costId, float x) {
    if (icon != nullptr) {
        icon->SetSpriteName(ticket ? ticketSprite : std::to_string(costId));
        icon->MakePixelPerfect();
        GameObject& go = icon->GetGameObject();
        go.SetLocalPosition({x, 0, 0});
        go.SetLocalScale({0.4f, 0.4f, 0});
    }
    if (label != nullptr) label->SetText(FormatThousands(amount));
}

void GachaCtr::UpdateGachaPanal() {
    engine::Engine& engine = GetEngine();
    // The top bar sits under "UI Root" by its name; the draws never count its children. The
    // engine's path lookup skips a hidden bar, so it is looked up below the root.
    GameObject* uiRoot = engine.FindObject("UI Root");
    if (GameObject* top = uiRoot != nullptr ? uiRoot->Find("TopInfo") : nullptr;
        top != nullptr && !top->ActiveSelf())
        top->SetActive(true);
    const std::pair<r_gacha*, int> rows[] = {{&refNormalGachaInfo, NORMAL_GACHA_ID},
                                             {&refNormal10GachaInfo, NORMAL_10GACHA_ID},
                                             {&refPremiumGachaInfo, PREMIUM_GACHA_ID},
                                             {&refPremium10GachaInfo, PREMIUM_10GACHA_ID}};
    // An id that the table lacks leaves the row with its former values. This runs before the
    // player test, so the rows are fresh even while no player is loaded.
    for (const auto& [row, id] : rows)
        if (const r_gacha* found = FindGacha(id)) *row = *found;
    const GameDataManager& m = GameDataManager::Ins();
    if (!m.PlayerInfo) return;
    const p_info& player = *m.PlayerInfo;
    if (normalCount != nullptr) normalCount->SetText(FormatThousands(player._normal_ticket()));
    if (premiumCount != nullptr) premiumCount->SetText(FormatThousands(player._premium_ticket()));

    // Handles the single and the ten draw of one kind, each judged by itself. With 4 tickets the
    // single button shows the ticket icon and the row's draw count, while the ten button shows the
    // currency icon and its cost.
    const auto pair = [&](int tickets, const r_gacha& one, const r_gacha& ten, const std::string& sprite,
                          ui::Sprite* oneIcon, ui::Label* oneLabel, ui::Sprite* tenIcon,
                          ui::Label* tenLabel) {
        // These limits only shape the price tags; what a draw really takes is decided by PaymentOf
        // and the plan.
        const bool oneTicket = tickets >= 1;
        const bool tenTicket = tickets >= 10;
        SetPrice(oneIcon, oneLabel, oneTicket, sprite,
                 oneTicket ? one._gacha_count() : one._gacha_cost_value(), one._gacha_cost_id(),
                 oneTicket ? -50.f : -65.f);
        SetPrice(tenIcon, tenLabel, tenTicket, sprite,
                 tenTicket ? ten._gacha_count() : ten._gacha_cost_value(), ten._gacha_cost_id(),
                 tenTicket ? -50.f : -65.f);
    };
    pair(player._normal_ticket(), refNormalGachaInfo, refNormal10GachaInfo, kNormalTicketSprite,
         normalGachaPriceIcon, normalGachaPriceLabel, normal10GachaPriceIcon, normal10GachaPriceLabel);
    pair(player._premium_ticket(), refPremiumGachaInfo, refPremium10GachaInfo, kPremiumTicketSprite,
         premiumGachaPriceIcon, premiumGachaPriceLabel, premium10GachaPriceIcon, premium10GachaPriceLabel);
}

void GachaCtr::PlayerGachaOpenAnimation() {
    if (goGachaSelectPanel == nullptr) return;
    // The present position is the end of the slide, so call this while the panel is at rest.
    const engine::Vector3 at = goGachaSelectPanel->LocalPosition();
    ui::MoveFromTo(*goGachaSelectPanel, {1000, 0, 0}, at, 0.3f);
}

// Shared by the first popup and the retry popup. `test` turns the balance check on, and `retry`
// leaves the panel's alpha as it is. Without a loaded player nothing opens.
void GachaCtr::OpenConfirm(const r_gacha& row, bool test, const std::string& text, bool retry) {
    // Cleared so that the currency of an earlier shortage does not stay behind for the store
    // button.
    notEnoughCostID = 0;
    const GameDataManager& m = GameDataManager::Ins();
    if (!m.PlayerInfo) return;
    const p_info& player = *m.PlayerInfo;
    const GachaPayment pay = PaymentOf(row, player);
    // With the tutorial value at 5, a premium row opens the confirm popup even when the balance is
    // too small. Whether such a draw is free is decided separately, in CoRunGacha.
    const bool premiumLesson = row._gacha_type() == 2 && player._tutorial() == 5;
    // Only types 1 and 2 are checked for balance. When the check fails, the shortage popup takes
    // the place of the confirm popup and selectedRefGacha keeps its former row.
    if (test && !premiumLesson && (row._gacha_type() == 1 || row._gacha_type() == 2) && !pay.covered) {
        SetNotEnoughCurrencyPopup(row);
        return;
    }
    // The popup shows what the payment will take, whether or not the balance was tested.
    isTicketuse = pay.tickets;
    // This copy is what the go button draws with, so it has to match the text and the cost shown
    // in the popup.
    selectedRefGacha = row;
    if (gachaConfirmLabel != nullptr) gachaConfirmLabel->SetText(text);
    if (gachaConfirmCostLabel != nullptr)
        gachaConfirmCostLabel->SetText(
            FormatThousands(isTicketuse ? row._gacha_count() : row._gacha_cost_value()));
    if (gachaConfirmCostIcon != nullptr) {
        // The kind of ticket follows from the cost currency: a row priced in gems shows the
        // premium ticket, any other row the normal one. Without tickets the cost id names the
        // sprite.
        gachaConfirmCostIcon->SetSpriteName(
            isTicketuse
                ? (row._gacha_cost_id() == kGemCurrencyId ? kPremiumTicketSprite : kNormalTicketSprite)
                : std::to_string(row._gacha_cost_id()));
        gachaConfirmCostIcon->MakePixelPerfect();
        gachaConfirmCostIcon->GetGameObject().SetLocalScale({0.8f, 0.8f, 0});
    }
    if (goGachaConfirmPopup != nullptr) {
        // An earlier close may have faded the panel out, so it needs full alpha before it is shown
        // again.
        if (ui::Panel* panel = goGachaConfirmPopup->Get<ui::Panel>(); panel && !retry) panel->SetAlpha(1);
        goGachaConfirmPopup->SetActive(true);
    }
    host->StackPush(EVENT_TYPE::OPEN_GACHA_POPUP);
}

// A value of aIsTutorial other than 0 skips the balance check; the price buttons of this screen
// pass 0.
void GachaCtr::SetGachaConfirmPopup(const r_gacha& aGachaInfo, int aIsTutorial) {
    OpenConfirm(aGachaInfo, aIsTutorial == 0, aGachaInfo._gacha_name(), false);
}

// The balance is checked again here, because the draw before may have used it up. An unknown id
// opens nothing.
void GachaCtr::SetGachaRetryPopup(int gachaid) {
    const r_gacha* row = FindGacha(gachaid);
    if (row == nullptr) return;
    OpenConfirm(*row, true, Message::Ins().GACHA_RETRY, true);
}

void GachaCtr::SetNotEnoughCurrencyPopup(const r_gacha& aGachaInfo) {
    Post(EVENT_TYPE::GACHA_LACK_POPUP_OPEN, this);
    if (notEnoughCurrencyIconSprite != nullptr) {
        notEnoughCurrencyIconSprite->SetSpriteName(std::to_string(aGachaInfo._gacha_cost_id()));
        notEnoughCurrencyIconSprite->MakePixelPerfect();
        notEnoughCurrencyIconSprite->GetGameObject().SetLocalScale({0.8f, 0.8f, 0});
    }
    // Kept for the store button: CoClick compares it with the gold and gem ids to pick the store
    // to open.
    notEnoughCostID = aGachaInfo._gacha_cost_id();
    if (ui::Label* label = ui::Find<ui::Label>(goNotEnoughCurrencyStoreButton, "Label"))
        label->SetText(notEnoughCostID == kGemCurrencyId ? Message::Ins().BUY_GEM_STORE
                                                         : Message::Ins().BUY_GOLD_STORE);
    if (goNotEnoughCurrencyPopup != nullptr) {
        if (ui::Panel* panel = goNotEnoughCurrencyPopup->Get<ui::Panel>()) panel->SetAlpha(1);
        goNotEnoughCurrencyPopup->SetActive(true);
    }
}

// Asks for touches to be blocked, waits for the button's effect and then acts on the button's
// name. Where a name occurs in more than one panel, such as "CloseButton", an ancestor's name
// decides as well, so moving a button to another depth changes which branch it takes.
Routine GachaCtr::CoClick(Handle<GameObject> button) {
    Post(EVENT_TYPE::PREVENT_TOUCH_ACTIVE, this);
    co_await EffectManager::Ins().ClickButton(button.Get(), false);
    // The button may have been destroyed while its effect played, and its name is read right after
    // this.
    if (!button) co_return;
    GameObject* go = button.Get();
    const std::string& name = go->Name();
    if (name == "CloseButton" && NamedAbove(go, 1, "GachaSelectPanel")) {
        Post(EVENT_TYPE::CLOSE_GACHA, this);
    } else if (name == "GoButton") {
        Post(EVENT_TYPE::CLOSE_GACHA_POPUP, this);
        // This loading cover is taken down in GachaResult, or in CoRunGacha when the save fails.
        Post(EVENT_TYPE::LIGHT_LOADING_ACTIVE, this);
        const Handle<GachaCtr> self(this);
        RunGacha(selectedRefGacha,
                 [self](const r_gacha& row, const std::vector<GachaRewardList>& list, int rt, int ort) {
                     if (self) self->GachaResult(row, list, rt, ort);
                 });
    } else if (name == "CancelButton") {
        Post(EVENT_TYPE::CLOSE_GACHA_POPUP, this);
    } else if (name == "GachaButton" && NamedAbove(go, 2, "NormalGacha")) {
        SetGachaConfirmPopup(refNormalGachaInfo, 0);
    } else if (name == "10GachaButton" && NamedAbove(go, 2, "NormalGacha")) {
        SetGachaConfirmPopup(refNormal10GachaInfo, 0);
    } else if (name == "GachaButton" && NamedAbove(go, 2, "PremiumGacha")) {
        SetGachaConfirmPopup(refPremiumGachaInfo, 0);
    } else if (name == "10GachaButton" && NamedAbove(go, 2, "PremiumGacha")) {
        SetGachaConfirmPopup(refPremium10GachaInfo, 0);
    } else if (name == "CloseButton" && NamedAbove(go, 1, "NotEnoughCurrencyPopup")) {
        Post(EVENT_TYPE::GACHA_LACK_POPUP_CLOSE, this);
    } else if (name == "MailboxButton" || name == "StoreButton") {
        // The popup is hidden directly and not through GACHA_LACK_POPUP_CLOSE, so its closing
        // effect does not run.
        if (goNotEnoughCurrencyPopup != nullptr) goNotEnoughCurrencyPopup->SetActive(false);
        Post(EVENT_TYPE::CLOSE_GACHA_POPUP, this);
        host->PopStack();
        if (name == "StoreButton") {
            // Set by SetNotEnoughCurrencyPopup; a shortage in any other currency opens no store.
            if (notEnoughCostID == kGoldCostId)
                Post(EVENT_TYPE::OPEN_GOLD_STORE, this);
            else if (notEnoughCostID == kGemCurrencyId)
                Post(EVENT_TYPE::OPEN_GEM_STORE, this);
        }
    } else if (name == "NormalInfo") {
        Post(EVENT_TYPE::OPEN_NORAML_GACHA_INFO, this);
    } else if (name == "PremiumInfo") {
        Post(EVENT_TYPE::OPEN_PREMIUM_GACHA_INFO, this);
    } else if (name == "ConfirmButton" && NamedAbove(go, 2, "GachaInfoPanel")) {
        Post(EVENT_TYPE::CLOSE_GACHA_INFO, this);
    }
}

void GachaCtr::OnEvent(EVENT_TYPE type, engine::Component*, const EventParams&) {
    switch (type) {
        case EVENT_TYPE::OPEN_NORAML_GACHA_INFO:
        case EVENT_TYPE::OPEN_PREMIUM_GACHA_INFO:
            OpenGachaInfo(type);
            break;
        case EVENT_TYPE::CLOSE_GACHA_INFO:
            // The scroll view sits on the grid's parent. It is reset before the panel closes, so
            // the next opening does not start at the old scroll position.
            if (gacha_individual_info_grid != nullptr)
                if (GameObject* view = gacha_individual_info_grid->GetGameObject().Parent())
                    if (ui::ScrollView* scroll = view->Get<ui::ScrollView>()) scroll->ResetPosition();
            CloseGachaInfo();
            break;
        case EVENT_TYPE::GACHA_LACK_POPUP_CLOSE:
            StartRoutine(EffectManager::Ins().CloseWindow(goNotEnoughCurrencyPopup, nullptr));
            break;
        case EVENT_TYPE::CLOSE_GACHA_POPUP:
            StartRoutine(EffectManager::Ins().CloseWindow(goGachaConfirmPopup, nullptr));
            break;
        case EVENT_TYPE::GACHA_PIECE_OVER_CONFIRM:
            isPieceOver = false;
            break;
        default:
            break;
    }
}

// Returns before the draw is done. The callback runs later, also for a draw that was not paid for
// (rt 0), but not when the player's data is missing or the save fails.
void GachaCtr::RunGacha(const r_gacha& row, GachaFinish OnGachaFinish) {
    StartRoutine(CoRunGacha(row, std::move(OnGachaFinish)));
}

// Takes the row by value, because callers pass selectedRefGacha, which another popup could change
// while the save is awaited.
Routine GachaCtr::CoRunGacha(r_gacha row, GachaFinish OnGachaFinish) {
    GameDataManager& m = GameDataManager::Ins();
    if (!m.PlayerInfo || !m.PlayerCharacterInfoList) co_return;
    // The plan changes these copies and not the live rows, so a failed save has nothing to undo.
    // Lists that are not loaded stay empty in the state.
    GachaDrawState state{*m.PlayerInfo, *m.PlayerCharacterInfoList, {}, {}, {}};
    if (m.PlayerMissionProgressList) state.missions = *m.PlayerMissionProgressList;
    if (m.PlayerEventMissionList) state.eventMissions = *m.PlayerEventMissionList;
    if (m.RefEventMissionList) state.eventMissionKinds = *m.RefEventMissionList;
    GachaDrawOptions options;
    // Both options are on together, in state kTUTORIAL_3 while the first-draw flag is still 0; in
    // any other case the draw follows the ordinary rules.
    options.tutorialResult =
        TutorialStateNow() == EffectManager::kTUTORIAL_3 && m.PlayerInfo->_is_first_gacha() == 0;
    options.freeWhenShort = options.tutorialResult;
    GachaDrawPlan plan =
        PlanGachaDraw(row, row._gacha_type() == 1 ? normalGachaDetailList : premiumGachaDetailList,
                      std::move(state), GrantRefs(m), options, engine::SharedRandom());
    for (const std::string& problem : plan.problems) engine::LogWarning("draw: " + problem);
    // Code 0 stands for a draw that could not be paid; GachaResult answers it with the shortage
    // popup. It returns before the save, so neither the database nor the live rows change.
    if (plan.rt == 0) {
        if (OnGachaFinish) OnGachaFinish(row, plan.rewards, 0, 0);
        co_return;
    }
    // An empty script has nothing to write, so the plan counts as committed without a save.
    bool committed = plan.script.empty();
    if (!committed) {
        // The callback may write to `committed` by reference because the flag lives in this
        // routine's frame, which waits for the save before reading it. The failure callback is
        // empty, since a flag still at false already tells of the failure.
        Routine save = LocalDatabaseAccess::Ins().ChangeDataPDB(
            cipher::EncryptString_AES(plan.script, Define::Ins()).text, [&committed] { committed = true; },
            [](const DbResult&) {});
        co_await std::move(save);
    }
    if (!committed) {
        // Nothing was taken or granted; the player is where the save says.
        engine::LogError("draw: the save script failed; nothing was taken or granted");
        Post(EVENT_TYPE::LIGHT_LOADING_INACTIVE, this);
        Post(EVENT_TYPE::UPDATE_USER_INFO, this);
        co_return;
    }
    // Only the four balances are copied back, one by one, so other fields of the player that
    // changed during the save keep their new values.
    p_info& player = *m.PlayerInfo;
    player._gold(plan.state.player._gold());
    player._gem(plan.state.player._gem());
    player._normal_ticket(plan.state.player._normal_ticket());
    player._premium_ticket(plan.state.player._premium_ticket());
    TakeCharacters(m, std::move(plan.state.characters));
    TakeMission(m.PlayerMissionProgressList.get(), plan.state.missions);
    if (m.PlayerEventMissionList) TakeEventMissionCounts(*m.PlayerEventMissionList, plan.state.eventMissions);
    // Called last, so the callback finds the live rows already updated.
    if (OnGachaFinish) OnGachaFinish(row, plan.rewards, plan.rt, plan.ort);
}

// Code 1 with a list starts the show, and code 0 opens the shortage popup. Code 1 with an empty
// list, or with the run panel gone, only refreshes the user info.
void GachaCtr::GachaResult(const r_gacha& row, const std::vector<GachaRewardList>& list, int aResult,
                           int aOverResult) {
    Post(EVENT_TYPE::LIGHT_LOADING_INACTIVE, this);
    if (aResult == 1 && !list.empty() && gachaRunCtr) {
        // The flag is only raised here; OnShowFinished gives the notice, so it does not cover the
        // running show.
        if (aOverResult == 1) isPieceOver = true;
        Post(EVENT_TYPE::RUNNING_GACHA, this);
        const Handle<GachaCtr> self(this);
        gachaRunCtr->ShowGachaResult(row, list, [self] {
            if (self) self->OnShowFinished();
        });
    } else if (aResult == 0) {
        SetNotEnoughCurrencyPopup(selectedRefGacha);
    }
    Post(EVENT_TYPE::UPDATE_USER_INFO, this);
}

void GachaCtr::OnShowFinished() {
    if (goGachaRunPanel != nullptr) goGachaRunPanel->SetActive(false);
    // The event posted after the notice comes back to OnEvent, which clears isPieceOver; otherwise
    // the next show would end with the same notice again.
    if (isPieceOver) {
        PopUpManager::Instance().displayPopupMessage(Message::Ins().GACHA_PIECE_OVERFLOW, nullptr);
        Post(EVENT_TYPE::GACHA_PIECE_OVER_CONFIRM, this);
    }
    Post(EVENT_TYPE::RUNNING_GACHA_END, this);
    Post(EVENT_TYPE::LOADING_CHARACTER_NEW, this);
    Post(EVENT_TYPE::LOADING_MAILBOX_NEW, this);
}

// Takes the same arguments as GachaResult but ignores both result codes: an empty list or a
// missing run panel is all that keeps the show from starting.
void GachaCtr::GachaResultForTutorial(const r_gacha& row, const std::vector<GachaRewardList>& list, int,
                                      int) {
    Post(EVENT_TYPE::LIGHT_LOADING_INACTIVE, this);
    if (gachaRunCtr && !list.empty()) {
        const Handle<GachaCtr> self(this);
        gachaRunCtr->ShowGachaResultForTutorial(row, list, [self] {
            if (!self) return;
            // The report only waits; the lesson moves on at once.
            self->StartRoutine(self->SetTutorial());
            // With no overlay of this name in the scene, the click is not passed on to the lesson.
            if (GameObject* overlay = self->GetEngine().FindObject("PF_Tutorial_3"))
                self->host->ClickTutorial(*overlay, self->GetGameObject());
        });
    }
    Post(EVENT_TYPE::GET_NEW_CHARACTER, this);
    Post(EVENT_TYPE::UPDATE_USER_INFO, this);
}

Routine GachaCtr::SetTutorial() {
    // 6 follows the tutorial value 5, under which OpenConfirm lets a premium draw through without
    // the balance.
    Routine report = GameDataManager::Ins().SetTutorial(6);
    co_await std::move(report);
}

void GachaCtr::RunCouponGacha(const p_mailbox_info& itemInfo) {
    StartRoutine(CoRunCouponGacha(itemInfo));
}

// Holds its own copy of the mail, since the routine goes on after the caller has returned. It ends
// without a message when the characters or one of the two draw tables are not loaded.
Routine GachaCtr::CoRunCouponGacha(p_mailbox_info itemInfo) {
    GameDataManager& m = GameDataManager::Ins();
    if (!m.PlayerCharacterInfoList || !m.RefGachaCouponList || !m.RefGachaDetailList) co_return;
    const ShardGrantRefs refs = GrantRefs(m);
    CouponDrawPlan plan = PlanCouponDraw(itemInfo, *m.RefGachaCouponList, *m.RefGachaDetailList,
                                         *m.PlayerCharacterInfoList, refs, engine::SharedRandom());
    for (const std::string& problem : plan.problems) engine::LogWarning("coupon draw: " + problem);
    // Without rewards nothing is saved and the mail is not marked, so the coupon stays unclaimed.
    if (plan.rewards.empty()) {
        Post(EVENT_TYPE::CLOSE_GACHA, this);
        co_return;
    }
    // Unlike CoRunGacha, this has no shortcut for an empty script: once there are rewards, the
    // save has to succeed before anything is taken.
    bool committed = false;
    Routine save = LocalDatabaseAccess::Ins().ChangeDataPDB(
        cipher::EncryptString_AES(plan.script, Define::Ins()).text, [&committed] { committed = true; },
        [](const DbResult&) {});
    co_await std::move(save);
    if (!committed) {
        // The mail stays open with its coupon, so the player can claim it again.
        engine::LogError("coupon draw: the save script failed; the coupon is kept");
        Post(EVENT_TYPE::CLOSE_GACHA, this);
        co_return;
    }
    TakeCharacters(m, std::move(plan.characters));
    if (m.PlayerMailBoxInfoList)
        for (p_mailbox_info& mail : *m.PlayerMailBoxInfoList)
            if (mail._mail_uid() == itemInfo._mail_uid()) {
                mail._is_receive(1);
                mail._item_get_date(refs.now);
            }
    // The coupon show tests the screen's overflow flag for its notice.
    if (plan.overflow) isPieceOver = true;
    GachaResultForCoupon(plan.rewards);
    co_await engine::NextFrame();
}

void GachaCtr::GachaResultForCoupon(const std::vector<GachaRewardList>& list) {
    // The show gets no finish callback here, so OnShowFinished does not run after a coupon draw.
    if (gachaRunCtr) gachaRunCtr->ShowGachaResultForCoupon(list, nullptr);
}

// Pairs the grade's probability with the number of products of that grade in the open list; type 6
// in the premium list uses _ssr_probability and ssr_count. OpenGachaInfo must have filled the
// counters first. Currency, items and unknown types give an empty text.
std::string GachaCtr::SetGachaProbabilityText(int gacha_type, int gacha_product_type) const {
    const r_gacha* row = gacha_type == 2   ? &refPremiumGachaInfo
                         : gacha_type == 1 ? &refNormalGachaInfo
                                           : nullptr;
    if (row == nullptr) return "";
    switch (gacha_product_type) {
        case 3:
            return ShareText(row->_n_probability(), n_count);
        case 4:
            return ShareText(row->_r_probability(), r_count);
        case 5:
            return ShareText(row->_sr_probability(), sr_count);
        case 6:
            return ShareText(row->_ssr_probability(), ssr_count);
        case 7:
            return ShareText(row->_ur_probability(), ur_count);
        default:
            return "";
    }
}

// Returns the grade's text and, when a label is given, also colours it. It does not set the
// label's text; the caller does that with the result.
std::string GachaCtr::ConvertGachaRare(ui::Label* label, int aRare) const {
    const Message& text = Message::Ins();
    struct Look {
        const std::string* text;
        const ui::Color* outline;
        const ui::Color* color;
    };
    // A null colour means that the label keeps the one it has: currency and item rows change the
    // outline only.
    Look look{nullptr, nullptr, nullptr};
    switch (aRare) {
        case 1:
            look = {&text.GACHA_RARE_CURRENCY, &NON_CHARACTER_BORDER_COLOR, nullptr};
            break;
        case 2:
            look = {&text.GACHA_RARE_ITEM, &NON_CHARACTER_BORDER_COLOR, nullptr};
            break;
        case 3:
            look = {&text.GACHA_RARE_N, &N_CHARACTER_BORDER_COLOR, &N_CHARACTER_COLOR};
            break;
        case 4:
            look = {&text.GACHA_RARE_R, &R_CHARACTER_BORDER_COLOR, &R_CHARACTER_COLOR};
            break;
        case 5:
            look = {&text.GACHA_RARE_SR, &SR_CHARACTER_BORDER_COLOR, &SR_CHARACTER_COLOR};
            break;
        case 6:
            look = {&text.GACHA_RARE_SSR, &SSR_CHARACTER_BORDER_COLOR, &SSR_CHARACTER_COLOR};
            break;
        case 7:
            look = {&text.GACHA_RARE_UR, &UR_CHARACTER_BORDER_COLOR, &UR_CHARACTER_COLOR};
            break;
        default:
            // Leaves before the label is touched, so below this switch look.text is never null.
            return "";
    }
    if (label != nullptr) {
        if (look.outline != nullptr) label->SetOutline(*look.outline);
        if (look.color != nullptr) label->SetColor(*look.color);
    }
    return *look.text;
}

void GachaCtr::OpenGachaInfo(EVENT_TYPE aEventType) {
    if (gacha_individual_info_grid == nullptr) return;
    GameObject& grid = gacha_individual_info_grid->GetGameObject();
    // The old rows go first, because each opening builds the whole list anew.
    ui::ClearRows(grid);
    const bool premium = aEventType == EVENT_TYPE::OPEN_PREMIUM_GACHA_INFO;
    if (premium || aEventType == EVENT_TYPE::OPEN_NORAML_GACHA_INFO) {
        const std::vector<r_gacha_detail>& pool = premium ? premiumGachaDetailList : normalGachaDetailList;
        const r_gacha& row = premium ? refPremiumGachaInfo : refNormalGachaInfo;
        // Product types 3 to 7 map to the five counters by t - 3, so type 5 fills counts[2],
        // sr_count. This must come before the rows are built, as their share texts read these
        // counters.
        int* counts[] = {&n_count, &r_count, &sr_count, &ssr_count, &ur_count};
        for (int t = 3; t <= 7; ++t)
            *counts[t - 3] =
                static_cast<int>(std::count_if(pool.begin(), pool.end(), [t](const r_gacha_detail& d) {
                    return d._gacha_product_type() == t;
                }));
        const Message& text = Message::Ins();
        if (gachaInfoTitle != nullptr)
            gachaInfoTitle->SetText(premium ? text.GACHA_INFO_PREMIUM : text.GACHA_INFO_NORMAL);
        struct Header {
            ui::Label* grade;
            ui::Label* percent;
            int rare;
            float probability;
        };
        // The three headers cover different grades: types 3, 4 and 5 (N, R, SR) for the normal
        // list, and 5, 6 and 7 (SR, SSR, UR) for the premium one. Each type has to stay beside its
        // own probability.
        const Header headers[] = {
            {gacha_info_first, gacha_info_first_percent, premium ? 5 : 3,
             premium ? row._sr_probability() : row._n_probability()},
            {gacha_info_second, gacha_info_second_percent, premium ? 6 : 4,
             premium ? row._ssr_probability() : row._r_probability()},
            {gacha_info_third, gacha_info_third_percent, premium ? 7 : 5,
             premium ? row._ur_probability() : row._sr_probability()},
        };
        for (const Header& h : headers) {
            const std::string grade = ConvertGachaRare(h.grade, h.rare);
            if (h.grade != nullptr) h.grade->SetText(grade);
            if (h.percent != nullptr) h.percent->SetText(PercentText(h.probability));
        }
        // Rows alternate between two templates, index 0 with PF_GachaItemPercent_1 and index 1
        // with PF_GachaItemPercent_2. If the template for a row is missing, the list ends there.
        const std::shared_ptr<const ui::Prefab> even = host->Template("PF_GachaItemPercent_1");
        const std::shared_ptr<const ui::Prefab> odd = host->Template("PF_GachaItemPercent_2");
        for (std::size_t i = 0; i < pool.size(); ++i) {
            const auto& tmpl = i % 2 == 0 ? even : odd;
            if (!tmpl) break;
            GameObject& item = ui::Instantiate(*tmpl, &grid);
            const r_gacha_detail& d = pool[i];
            if (ui::Label* rare = ui::Find<ui::Label>(item, "Rare/Label"))
                rare->SetText(ConvertGachaRare(rare, d._gacha_product_type()));
            if (ui::Label* name = ui::Find<ui::Label>(item, "Name/Label")) name->SetText(d._product_name());
            const std::string share = SetGachaProbabilityText(premium ? 2 : 1, d._gacha_product_type());
            if (ui::Label* percent = ui::Find<ui::Label>(item, "Percent/Label")) percent->SetText(share);
            if (!premium) {
                item.SetName(std::to_string(i));
                // A grade without a share is left out of the normal list; a row without a share
                // text (currency or item) stays.
                if (share == "0.0%") item.SetActive(false);
            }
        }
    }
    // Done after the loop, when the rows are all in place and those without a share are hidden.
    gacha_individual_info_grid->Reposition();
    if (goGachaInfoPanel != nullptr) goGachaInfoPanel->SetActive(true);
    if (gachaInfoPanel != nullptr) {
        // The last close faded the inner panel out and hid it.
        gachaInfoPanel->SetActive(true);
        // The present scale is the end of the growth from 0.3, so it is read before the tween
        // starts to change it.
        const engine::Vector3 scale = gachaInfoPanel->LocalScale();
        ui::ScaleFromTo(*gachaInfoPanel, {0.3f, 0.3f, 0}, scale, 0.5f);
    }
}

// The closing effect works on the inner panel, while the outer one is hidden at once. Both are
// switched on again by OpenGachaInfo.
void GachaCtr::CloseGachaInfo() {
    StartRoutine(EffectManager::Ins().CloseWindow(gachaInfoPanel, nullptr));
    if (goGachaInfoPanel != nullptr) goGachaInfoPanel->SetActive(false);
}

}  // namespace volix
