/*
 * Runs the mailbox window: it lists the open mails in reusable rows, claims one or all of them and
 * shows the result in a notice. Clicks and rows reach the window as events, which OnEvent turns
 * into claims, closings or a coupon draw. A claim is first made in memory and gathered in a
 * ClaimScript, then saved by a routine; if the save fails, the mail is reopened and the list
 * rebuilt. Coupons leave this path: their notice hands the mail to the draw, and couponDrawMailUid
 * holds back a second one until the first is saved. OnCreate has to run first, as it finds the
 * controls and builds the rows.
 */
#include "rewards/MailBoxCtr.h"

#include <algorithm>

#include "core/MailRow.h"
#include "core/Message.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/Random.h"
#include "rewards/MailBoxItemCtr.h"
#include "rewards/MultiItemGetCtr.h"
#include "rewards/RewardSave.h"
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
#include "ui/WidgetSteps.h"

namespace volix {

using engine::GameObject;
using engine::Handle;

namespace {

void Post(EVENT_TYPE type, engine::Component* sender) {
    EventManager::Ins().PostNotification(type, sender);
}

using ui::WidgetSteps::SetActive;
using ui::WidgetSteps::SetCollider;

// Finds the character a piece item belongs to. The pointer leads into the reference table and is
// null when the table is not loaded or has no such piece.
const r_character_norm* NormByPiece(int pieceId) {
    const auto& rows = GameDataManager::Ins().RefCharacterNorm;
    if (!rows) return nullptr;
    const auto it = std::find_if(rows->begin(), rows->end(),
                                 [pieceId](const r_character_norm& n) { return n._piece_id() == pieceId; });
    return it == rows->end() ? nullptr : &*it;
}

const r_character_norm* NormById(int id) {
    const auto& rows = GameDataManager::Ins().RefCharacterNorm;
    if (!rows) return nullptr;
    const auto it = std::find_if(rows->begin(), rows->end(),
                                 [id](const r_character_norm& n) { return n._character_id() == id; });
    return it == rows->end() ? nullptr : &*it;
}

// Destroyed at the frame's end; hidden now so that a relayout skips them.
void DestroyChildren(GameObject& parent) {
    // The children are collected before any is touched, so the walk by index does not depend on
    // what hiding or destroying does to the child list.
    std::vector<GameObject*> children;
    for (size_t i = 0; i < parent.ChildCount(); ++i) children.push_back(parent.Child(i));
    for (GameObject* child : children) {
        child->SetActive(false);
        engine::Destroy(child);
    }
}

int PlayerUid() {
    const auto& info = GameDataManager::Ins().PlayerInfo;
    return info ? info->_player_uid() : 0;
}

// Without a hook the shared "Character" atlas is used.
std::string CharacterAtlas(int characterId) {
    const auto& hook = PopUpManager::Instance().hooks.characterAtlas;
    return hook ? hook(characterId) : std::string("Character");
}

}  // namespace

// Searches by uid because a save takes time and the list may have been read again meanwhile. It
// changes memory alone, so it fits a claim whose save failed; a mail no longer listed is left out.
void ReopenMail(int mail_uid) {
    auto& list = GameDataManager::Ins().PlayerMailBoxInfoList;
    if (!list) return;
    for (p_mailbox_info& mail : *list)
        if (mail._mail_uid() == mail_uid) mail._is_receive(0);
}

void MailBoxCtr::OnCreate() {
    GameObject& self = GetGameObject();
    itemListPanel = ui::Find<GameObject>(&self, "ItmeListPanel");
    goCloseButton = ui::Find<GameObject>(&self, "ItmeListPanel/CloseButton");
    scrollView = ui::Find<ui::ScrollView>(&self, "ItmeListPanel/Scrollview");
    grid = ui::Find<ui::Grid>(&self, "ItmeListPanel/Scrollview/Grid");
    goAllItemGetButton = ui::Find<GameObject>(&self, "ItmeListPanel/AllItemGetButton");
    mailboxEmptyLabel = ui::Find<ui::Label>(&self, "ItmeListPanel/MailboxEmptyLabel");
    goItemGetNoticePanel = ui::Find<GameObject>(&self, "ItemGetNoticePanel");
    goItemGetNoticePanelComfirmButton = ui::Find<GameObject>(&self, "ItemGetNoticePanel/ComfirmButton");
    itemGetNoticePanelItemSprite =
        ui::Find<ui::Sprite>(&self, "ItemGetNoticePanel/InnerPanel/ItemBox/ItemSprite");
    itemGetNoticePanelCharacterSprite =
        ui::Find<ui::Sprite>(&self, "ItemGetNoticePanel/InnerPanel/ItemBox/CharacterSprite");
    itemGetNoticPanelPieceSprite =
        ui::Find<ui::Sprite>(&self, "ItemGetNoticePanel/InnerPanel/ItemBox/PieceBG");
    itemGetNoticePanelCouponSprite =
        ui::Find<ui::Sprite>(&self, "ItemGetNoticePanel/InnerPanel/ItemBox/CouponSprite");
    itemGetNoticePanelCouponLabelMin =
        ui::Find<ui::Label>(&self, "ItemGetNoticePanel/InnerPanel/ItemBox/CouponSprite/LabelMin");
    itemGetNoticePanelCouponLabelMax =
        ui::Find<ui::Label>(&self, "ItemGetNoticePanel/InnerPanel/ItemBox/CouponSprite/LabelMax");
    itemGetNoticePanelItemLabel = ui::Find<ui::Label>(&self, "ItemGetNoticePanel/InnerPanel/ItemLabel");
    goMultiItemGetNoticePanel = ui::Find<GameObject>(&self, "MultiItemGetNoticePanel");
    goMultiItemGetNoticePanelConfirmButton =
        ui::Find<GameObject>(&self, "MultiItemGetNoticePanel/ComfirmButton");
    multiItemGetNoticePanelScrollView =
        ui::Find<ui::ScrollView>(&self, "MultiItemGetNoticePanel/InnerPanel/Scrollview");
    multiItemGetNoticePanelGrid =
        ui::Find<ui::Grid>(&self, "MultiItemGetNoticePanel/InnerPanel/Scrollview/Grid");

    // The click handlers hold a Handle instead of `this`, so a click that arrives after the
    // component is gone does nothing.
    Handle<MailBoxCtr> handle(this);
    BindClick(goCloseButton.Get(), [handle](GameObject& b) {
        if (handle) handle->ClickCloseButton(&b);
    });
    // The notice's button starts as a plain close; OpenItemGetNoticePanel binds it anew for each
    // notice.
    BindConfirm(false);
    BindClick(goMultiItemGetNoticePanelConfirmButton.Get(), [handle](GameObject& b) {
        if (handle) handle->CloseMultiItemGetNoticePanel(&b);
    });
    BindClick(goAllItemGetButton.Get(), [handle](GameObject& b) {
        if (handle) handle->ClickAllItemGetButton(&b);
    });
    // Whenever the grid reports a relayout, the scroll view returns to its start.
    if (ui::Grid* g = grid.Get()) {
        Handle<ui::ScrollView> view = scrollView;
        g->onReposition = [view] {
            if (view) view->ResetPosition();
        };
    }
    itemAtlas = "Currency";
    if (ui::Sprite* s = itemGetNoticePanelItemSprite.Get()) s->SetAtlas(itemAtlas);
    if (ui::Grid* g = grid.Get()) {
        GameObject& gridObject = g->GetGameObject();
        // The grid's present children go first, then kPoolRows rows are built in advance.
        // UpdateItemList reuses them and adds more when there are more mails.
        DestroyChildren(gridObject);
        for (int i = 0; i < kPoolRows; ++i) MakeRow();
        // The layout runs while the new rows are still active, because hidden objects are skipped
        // by it; they are hidden just below.
        g->Reposition();
    }
    for (auto& row : mailItemList)
        if (row) row->GetGameObject().SetActive(false);
}

// BUTTON1_POPUP_CLOSE is missing here on purpose of the flow: the notices register it each time
// they open. The window hides itself once its listeners are in place.
void MailBoxCtr::OnStart() {
    EventManager::Ins().AddListener(EVENT_TYPE::MAILBOX_ITEM_GET, OnEvent::Of(*this));
    EventManager::Ins().AddListener(EVENT_TYPE::COUPON_GACHA_POPUP_CLOSE, OnEvent::Of(*this));
    EventManager::Ins().AddListener(EVENT_TYPE::CLOSE_GACHA, OnEvent::Of(*this));
    GetGameObject().SetActive(false);
}

// Without the prefab a bare object takes its place, so the caller gets a usable row either way.
// The new row goes to the end of mailItemList, whose index matches the mail's index in the list
// shown.
MailBoxItemCtr& MailBoxCtr::MakeRow() {
    GameObject* parent = grid ? &grid->GetGameObject() : &GetGameObject();
    GameObject* row = ui::Instantiate("PF_MailBoxItem", parent);
    if (row == nullptr) row = &parent->AddChild("PF_MailBoxItem");
    row->SetLayer(GetEngine().NameToLayer("GUI"));
    MailBoxItemCtr& item = row->Add<MailBoxItemCtr>();
    item.fetchServerTime = fetchServerTime;
    mailItemList.emplace_back(&item);
    return item;
}

// The grid is laid out before the scroll view is reset, so the reset works on the new positions.
// Either argument may be null.
void MailBoxCtr::RelayGrid(ui::Grid* g, ui::ScrollView* view) {
    if (g != nullptr) g->Reposition();
    if (view != nullptr) view->ResetPosition();
}

void MailBoxCtr::Init() {
    if (GameObject* panel = itemListPanel.Get()) {
        // The panel's own scale is read as the end of the tween, so a panel laid out at a scale
        // other than 1 grows back to that scale.
        const engine::Vector3 own = panel->LocalScale();
        ui::ScaleFromTo(*panel, {0.7f, 0.7f, 0}, own, 0.3f);
    }
    UpdateItemList();
    ClaimScript flags;
    // Opening the window clears the new-mail marks in the save. No callbacks are passed, so
    // nothing in memory depends on whether this save succeeds.
    flags.script = "UPDATE p_mailbox_info SET new_get = 0;\nUPDATE p_newcheck SET mail_new = 0;\n";
    StartRoutine(SaveClaim(std::move(flags), nullptr, nullptr));
}

// Rebuilds the whole view from the player's mail list. playerMailBoxInfoList receives copies, so
// changes to a mail show up here only after another call.
void MailBoxCtr::UpdateItemList() {
    playerMailBoxInfoList.clear();
    if (const auto& all = GameDataManager::Ins().PlayerMailBoxInfoList)
        for (const p_mailbox_info& mail : *all)
            if (mail._is_receive() == 0) playerMailBoxInfoList.push_back(mail);
    // All rows are hidden first and the needed ones shown again: going from 8 mails to 5 must not
    // leave three old rows standing.
    for (auto& row : mailItemList)
        if (row) row->GetGameObject().SetActive(false);
    ui::Sprite* allButton = goAllItemGetButton ? goAllItemGetButton->Get<ui::Sprite>() : nullptr;
    if (playerMailBoxInfoList.empty()) {
        if (allButton) allButton->SetAlpha(0);
        if (ui::Label* l = mailboxEmptyLabel.Get()) l->SetAlpha(1);
    } else {
        if (allButton) allButton->SetAlpha(1);
        if (ui::Label* l = mailboxEmptyLabel.Get()) l->SetAlpha(0);
        for (size_t i = 0; i < playerMailBoxInfoList.size(); ++i) {
            // The pool grows by one row as soon as a mail has none; rows are kept for later calls,
            // not destroyed.
            if (i >= mailItemList.size() || !mailItemList[i]) MakeRow();
            MailBoxItemCtr* row = mailItemList[std::min(i, mailItemList.size() - 1)].Get();
            if (row == nullptr) continue;
            row->GetGameObject().SetActive(true);
            if (ui::Sprite* own = row->GetGameObject().Get<ui::Sprite>()) own->SetAlpha(0);
            const p_mailbox_info& mail = playerMailBoxInfoList[i];
            row->fetchServerTime = fetchServerTime;
            // Item ids above 4000000 take their icon from itemAtlas, for example 4110102; lower
            // ids take it from a character atlas.
            row->Init(mail, mail._item_id() > 4000000 ? itemAtlas : CharacterAtlas(mail._item_id()));
        }
    }
    RelayGrid(grid.Get(), scrollView.Get());
}

void MailBoxCtr::OnEvent(EVENT_TYPE aEventType, engine::Component* Sender, const EventParams&) {
    switch (aEventType) {
        case EVENT_TYPE::MAILBOX_ITEM_GET:
            // The claim uses the mail held by the row that sent the event; a sender of another
            // type is ignored.
            if (auto* row = dynamic_cast<MailBoxItemCtr*>(Sender)) ClaimOne(row->itemInfo);
            break;
        case EVENT_TYPE::BUTTON1_POPUP_CLOSE: {
            EffectManager& effects = EffectManager::Ins();
            // Both notices are checked because one event serves both, and after a random box both
            // are open at once.
            if (goItemGetNoticePanel && goItemGetNoticePanel->ActiveSelf())
                StartRoutine(effects.CloseWindow(goItemGetNoticePanel.Get(), nullptr));
            if (goMultiItemGetNoticePanel && goMultiItemGetNoticePanel->ActiveSelf())
                StartRoutine(effects.CloseWindow(goMultiItemGetNoticePanel.Get(), nullptr));
            break;
        }
        case EVENT_TYPE::COUPON_GACHA_POPUP_CLOSE: {
            Handle<MailBoxCtr> handle(this);
            // The draw starts in the callback, once the notice has closed. By then the window may
            // be gone, hence the handle test; a gachaCouponID of 0 means the notice showed no
            // coupon.
            StartRoutine(EffectManager::Ins().CloseWindow(goItemGetNoticePanel.Get(), [handle] {
                if (!handle || handle->gachaCouponID == 0) return;
                // The coupon is spent on this notice; a later notice must not start it again.
                handle->gachaCouponID = 0;
                handle->GetGameObject().SetActive(false);
                if (handle->CouponDrawRunning()) {
                    engine::LogWarning(
                        "mailbox: a coupon draw is still being saved; this one is not started");
                    return;
                }
                // The uid is noted only if RunCouponGacha reports a start, so a refused draw does
                // not block the next coupon.
                if (LinksOr(handle->links).RunCouponGacha(handle->targetMailboxInfo))
                    handle->couponDrawMailUid = handle->targetMailboxInfo._mail_uid();
            }));
            break;
        }
        case EVENT_TYPE::CLOSE_GACHA:
            // The draw screen closes after its save ended, kept or failed.
            couponDrawMailUid = 0;
            break;
        default:
            break;
    }
}

// Claims a single mail. The checks run in order of what they leave behind: each early return
// before MarkReceived keeps the mail open, and from MarkReceived on the mail counts as claimed
// until a failed save reopens it.
void MailBoxCtr::ClaimOne(const p_mailbox_info& fromRow) {
    Post(EVENT_TYPE::LIGHT_LOADING_ACTIVE, this);
    itemInfo = fromRow;
    Post(EVENT_TYPE::LIGHT_LOADING_INACTIVE, this);
    auto& mails = GameDataManager::Ins().PlayerMailBoxInfoList;
    // The row's mail is a copy that may be out of date, so the live record with the same uid
    // decides whether it is still open and is the one that gets marked.
    p_mailbox_info* record = nullptr;
    if (mails)
        for (p_mailbox_info& m : *mails)
            if (m._mail_uid() == itemInfo._mail_uid()) record = &m;
    // A received mail (or one whose claim is still being saved) pays nothing again.
    if (record == nullptr || record->_is_receive() != 0) {
        engine::LogInfo("mailbox: mail " + std::to_string(itemInfo._mail_uid()) +
                        " is not open; claim ignored");
        return;
    }
    // Without the player's lists there is nothing to pay into, and the claim ends with the mail
    // untouched.
    std::optional<ClaimLists> lists = CurrentClaimLists();
    if (!lists) return;
    now = LocalNow();
    ClaimScript claim;
    const MailPay pay = PayMail(*record, PlayerUid(), *lists, CurrentClaimRefs(), claim);
    if (pay == MailPay::OverCap) {
        PopUpManager::Instance().displayPopupMessage(Message::Ins().MAIL_REWARD_FULL, nullptr);
        return;
    }
    if (pay == MailPay::NoReference) {
        engine::LogWarning("mailbox: no reference rows for item " + std::to_string(record->_item_id()) +
                           "; the mail stays open");
        return;
    }
    if (IsCoupon(record->_item_id())) {
        // A second draw planned from memory before the first one's save ends would overwrite
        // what the first one granted.
        if (CouponDrawRunning()) {
            engine::LogInfo("mailbox: a coupon draw is still being saved; claim ignored");
            return;
        }
        // The coupon draw marks the mail received in its own save, so a draw that fails to save
        // leaves the coupon open to claim again.
        OpenItemGetNoticePanel(*record);
        Post(EVENT_TYPE::LIGHT_LOADING_INACTIVE, this);
        return;
    }
    // The box test is kept for the routine, which shows the drawn items in a second notice after
    // the save.
    const bool box = record->_item_id() == kRandomBoxItem;
    std::vector<p_mailbox_info> results;
    if (box) {
        Post(EVENT_TYPE::LIGHT_LOADING_INACTIVE, this);
        // The draws go into the same claim as the box itself, so the box being spent and its
        // contents are saved as one script.
        OpenBox(*record, *lists, claim, results);
    }
    // Marked before the save is started: a second click during the save finds the mail received
    // and is turned away above.
    MarkReceived(*record, now, false, claim);
    // The text is copied before the claim is moved into the routine on the next line.
    mailbox_query = claim.script;
    StartRoutine(CoRequestGetRewardFinish(std::move(claim), record->_mail_uid(), box, std::move(results)));
}

// Tells whether a started draw still waits for its save, and forgets it once that is over. For a
// draw on mail 12, the answer is true while mail 12 is listed as open; when it is received or no
// longer listed, the uid goes back to 0 and the answer is false.
bool MailBoxCtr::CouponDrawRunning() {
    if (couponDrawMailUid == 0) return false;
    const auto& mails = GameDataManager::Ins().PlayerMailBoxInfoList;
    bool saved = true;  // a list read again without it: the save has it received
    if (mails)
        for (const p_mailbox_info& m : *mails)
            if (m._mail_uid() == couponDrawMailUid) saved = m._is_receive() != 0;
    // The draw marks its mail received in memory once its save is done.
    if (saved) couponDrawMailUid = 0;
    return couponDrawMailUid != 0;
}

// Opens as many boxes as the mail's amount says. Each draw is added to `results` for display and
// granted into the lists and the claim, so the two have to stay in step.
void MailBoxCtr::OpenBox(const p_mailbox_info& box, ClaimLists& lists, ClaimScript& claim,
                         std::vector<p_mailbox_info>& results) {
    engine::LogInfo("mailbox: opening " + std::to_string(box._amount()) + " random boxes");
    GameDataManager& data = GameDataManager::Ins();
    const std::vector<TmpGachaReward> candidates = data.RefRankingRandomboxList
                                                       ? BoxCandidates(*data.RefRankingRandomboxList)
                                                       : std::vector<TmpGachaReward>{};
    // The last candidate's ratio_point is the upper end of each roll, so the points are expected
    // to rise along the list. Without candidates the total is 0.
    const float total = candidates.empty() ? 0.f : candidates.back().ratio_point;
    // The expiry is worked out once and shared by all draws of this mail, while the time of each
    // draw is read anew in the loop.
    const DateTime read = LocalNow();
    BoxMail mail{PlayerUid(), read, MailExpiry(read), Message::Ins().MAIL_RANKING_RANDOM};
    for (int i = 0; i < box._amount(); ++i) {
        const std::optional<size_t> pick =
            PickCandidate(candidates, GetEngine().GetRandom().Range(0.f, total));
        // A roll without a pick ends the opening; the draws made so far stay in the claim and in
        // `results`.
        if (!pick) break;
        p_mailbox_info result;
        result._item_id(candidates[*pick].product_id);
        result._amount(candidates[*pick].min_cnt);
        results.push_back(result);
        mail.now = LocalNow();
        GrantBoxDraw(
            result._item_id(), result._amount(), lists,
            data.RefCurrency ? std::span<const r_currency>(*data.RefCurrency) : std::span<const r_currency>{},
            mail, claim);
    }
}

// The claim and the results are taken by value, since this routine goes on after ClaimOne has
// returned.
engine::Routine MailBoxCtr::CoRequestGetRewardFinish(ClaimScript claim, int mail_uid, bool box,
                                                     std::vector<p_mailbox_info> boxResults) {
    bool saved = false;
    // `saved` lives in this routine's frame and may be captured by reference because the routine
    // waits for the save to end. The failure callback holds just the uid and looks the mail up
    // again.
    engine::Routine save = SaveClaim(
        std::move(claim), [&saved] { saved = true; }, [mail_uid] { ReopenMail(mail_uid); });
    co_await std::move(save);
    // ReopenMail has already reopened the mail at this point, so the rebuilt list shows it again
    // and no notice appears.
    if (!saved) {
        UpdateItemList();
        Post(EVENT_TYPE::LIGHT_LOADING_INACTIVE, this);
        co_return;
    }
    OpenItemGetNoticePanel(itemInfo);
    UpdateItemList();
    Post(EVENT_TYPE::UPDATE_USER_INFO, this);
    Post(EVENT_TYPE::LIGHT_LOADING_INACTIVE, this);
    Post(EVENT_TYPE::LOADING_CHARACTER_NEW, this);
    if (box) RandomItemResult(boxResults);
}

void MailBoxCtr::RandomItemResult(const std::vector<p_mailbox_info>& aRewardListInfo) {
    OpenMultItemGetNoticePanel(aRewardListInfo);
    UpdateItemList();
    Post(EVENT_TYPE::UPDATE_USER_INFO, this);
}

// Entry for the result of a coupon draw: it keeps the rewards drawn and shows the given item in
// the ordinary notice.
void MailBoxCtr::GachaResultForCoupon(const p_mailbox_info& aItemInfo,
                                      const std::vector<GachaRewardList>& aRewardListInfo) {
    rewardListInfo = aRewardListInfo;
    OpenItemGetNoticePanel(aItemInfo);
}

// One button serves both kinds of notice: a coupon's confirm leads on to the draw, any other
// simply closes the notice.
void MailBoxCtr::BindConfirm(bool coupon) {
    Handle<MailBoxCtr> handle(this);
    if (coupon)
        BindClick(goItemGetNoticePanelComfirmButton.Get(), [handle](GameObject& b) {
            if (handle) handle->GoCouponGacha(&b);
        });
    else
        BindClick(goItemGetNoticePanelComfirmButton.Get(), [handle](GameObject& b) {
            if (handle) handle->CloseItemGetNoticePanel(&b);
        });
}

// Chooses the picture by item id. Coupons are tested first, so the ranges below cannot claim them;
// then come ids above 4000000, ids from 1200000 up to that as character pieces, and lower ids as
// whole characters.
void MailBoxCtr::ShowNoticeItem(const p_mailbox_info& mail) {
    const int id = mail._item_id();
    // The panel is reused, so the pictures of the previous notice are hidden before one is chosen.
    SetActive(itemGetNoticePanelItemSprite, false);
    SetActive(itemGetNoticePanelCharacterSprite, false);
    SetActive(itemGetNoticePanelCouponSprite, false);
    ui::Sprite* piece = itemGetNoticPanelPieceSprite.Get();
    if (piece) piece->SetAlpha(0);
    if (IsCoupon(id)) {
        const CouponLook look = CouponLookFor(id);
        if (ui::Sprite* s = itemGetNoticePanelCouponSprite.Get()) {
            if (look.sprite) s->SetSpriteName(*look.sprite);
            s->MakePixelPerfect();
        }
        if (look.labels && !look.min.empty()) {
            if (ui::Label* l = itemGetNoticePanelCouponLabelMin.Get()) l->SetText(look.min);
            if (ui::Label* l = itemGetNoticePanelCouponLabelMax.Get()) l->SetText(look.max);
        }
        SetActive(itemGetNoticePanelCouponLabelMin, look.labels);
        SetActive(itemGetNoticePanelCouponLabelMax, look.labels);
        SetActive(itemGetNoticePanelCouponSprite, true);
        // Marks this notice as a coupon's; the handler of COUPON_GACHA_POPUP_CLOSE starts a draw
        // only when this is not 0.
        gachaCouponID = id;
        engine::LogInfo("mailbox: coupon " + std::to_string(id));
    } else if (id > 4000000) {
        if (ui::Sprite* s = itemGetNoticePanelItemSprite.Get()) {
            s->SetAtlas(itemAtlas);
            s->SetSpriteName(std::to_string(id));
            s->MakePixelPerfect();
        }
        SetActive(itemGetNoticePanelItemSprite, true);
    } else if (id >= 1200000) {
        // A piece shows the picture of its character, smaller than a whole character, on a frame
        // for its grade.
        if (const r_character_norm* norm = NormByPiece(id)) {
            if (ui::Sprite* s = itemGetNoticePanelCharacterSprite.Get()) {
                s->SetAtlas(CharacterAtlas(norm->_character_id()));
                s->SetSpriteName(std::to_string(norm->_character_id()));
                s->MakePixelPerfect();
                s->GetGameObject().SetLocalScale({0.5f, 0.5f, 1});
                s->GetGameObject().SetLocalPosition({0, -45, 0});
            }
            if (piece) {
                piece->SetAlpha(1);
                // The frame name stays within piece_1 to piece_5: a grade of 0 gives piece_1, a
                // grade of 7 gives piece_5.
                piece->SetSpriteName("piece_" + std::to_string(std::clamp(norm->_character_grade(), 1, 5)));
            }
        }
        SetActive(itemGetNoticePanelCharacterSprite, true);
    } else {
        if (const r_character_norm* norm = NormById(id)) {
            if (ui::Sprite* s = itemGetNoticePanelCharacterSprite.Get()) {
                s->SetAtlas(CharacterAtlas(id));
                s->SetSpriteName(std::to_string(norm->_character_id()));
                s->MakePixelPerfect();
                s->GetGameObject().SetLocalScale({0.6f, 0.6f, 1});
                s->GetGameObject().SetLocalPosition({0, -70, 0});
            }
        }
        SetActive(itemGetNoticePanelCharacterSprite, true);
        // Gaining a whole character, unlike a piece, triggers the collection's new-mark check for
        // these kinds.
        for (int kind : {1, 3, 5}) LinksOr(links).CheckCollectionNewmark(kind);
    }
    if (ui::Label* l = itemGetNoticePanelItemLabel.Get())
        l->SetText(MailAmountLabel(mail._item_name(), "[FD8E9FFF]", Message::Ins().COUNT, mail._amount()));
}

void MailBoxCtr::OpenItemGetNoticePanel(const p_mailbox_info& aMailBoxInfo) {
    // The event is cleared before this window registers, so opening notice after notice does not
    // pile up listeners and close the panel several times.
    EventManager::Ins().RemoveEvent(EVENT_TYPE::BUTTON1_POPUP_CLOSE);
    EventManager::Ins().AddListener(EVENT_TYPE::BUTTON1_POPUP_CLOSE, OnEvent::Of(*this));
    // Has to come before ShowNoticeItem, which sets the id again for a coupon. The mail is kept as
    // well, because the draw is started from targetMailboxInfo after the notice has closed.
    gachaCouponID = 0;
    targetMailboxInfo = aMailBoxInfo;
    const bool coupon = IsCoupon(aMailBoxInfo._item_id());
    // Each notice binds its own confirm, so a coupon's hand-off never outlives its notice.
    BindConfirm(coupon);
    Post(coupon ? EVENT_TYPE::COUPON_GACHA_POPUP_OPEN : EVENT_TYPE::BUTTON1_POPUP_OPEN, this);
    ShowNoticeItem(aMailBoxInfo);
    if (GameObject* notice = goItemGetNoticePanel.Get()) {
        notice->SetActive(true);
        StartRoutine(EffectManager::Ins().OpenWindowEffect(notice, true));
    }
}

// Shows several items in one notice, a cell for each. It serves both the contents of random boxes
// and the claim of all mails.
void MailBoxCtr::OpenMultItemGetNoticePanel(const std::vector<p_mailbox_info>& aGetItemList) {
    EventManager::Ins().RemoveEvent(EVENT_TYPE::BUTTON1_POPUP_CLOSE);
    EventManager::Ins().AddListener(EVENT_TYPE::BUTTON1_POPUP_CLOSE, OnEvent::Of(*this));
    Post(EVENT_TYPE::BUTTON1_POPUP_OPEN, this);
    ui::Grid* g = multiItemGetNoticePanelGrid.Get();
    if (g != nullptr) {
        GameObject& cells = g->GetGameObject();
        // The cells of the previous notice are removed, as the grid is used again.
        DestroyChildren(cells);
    }
    if (GameObject* notice = goMultiItemGetNoticePanel.Get()) notice->SetActive(true);
    bool character = false;
    for (const p_mailbox_info& mail : aGetItemList) {
        if (g == nullptr) break;
        GameObject* cell = ui::Instantiate("PF_MultiItemGet", &g->GetGameObject());
        // An item whose cell cannot be built is left out of the notice; its payment is not
        // affected.
        if (cell == nullptr) continue;
        cell->SetLayer(GetEngine().NameToLayer("GUI"));
        MultiItemGetCtr& ctr = cell->Add<MultiItemGetCtr>();
        const get_item_list entry{mail._item_id(), mail._amount()};
        const int id = mail._item_id();
        // The same id ranges as in ShowNoticeItem, without the coupons.
        if (id > 4000000) {
            ctr.Init(entry);
        } else if (id < 1200000) {
            const r_character_norm* norm = NormById(id);
            // Without a reference row the item id itself serves as the character id. A piece has
            // no such fallback and is shown with character 0 and grade 0.
            ctr.Init_2(entry, norm ? norm->_character_id() : id, 0);
            character = true;
        } else {
            const r_character_norm* norm = NormByPiece(id);
            ctr.Init_2(entry, norm ? norm->_character_id() : 0, norm ? norm->_character_grade() : 0);
        }
    }
    // Runs once after the loop, however many characters were among the items.
    if (character)
        for (int kind : {1, 3, 5}) LinksOr(links).CheckCollectionNewmark(kind);
    RelayGrid(g, multiItemGetNoticePanelScrollView.Get());
}

// Waits for the button's press effect before posting the event, so the window does not start
// closing under the button. The button is held by Handle because it may disappear during the wait.
engine::Routine MailBoxCtr::CoConfirm(Handle<GameObject> button, bool newAnimation, EVENT_TYPE post) {
    engine::Routine press = EffectManager::Ins().ClickButton(button.Get(), newAnimation);
    co_await std::move(press);
    Post(post, this);
}

void MailBoxCtr::ClickCloseButton(GameObject* goButton) {
    StartRoutine(CoConfirm(Handle<GameObject>(goButton), false, EVENT_TYPE::CLOSE_MAILBOX));
}

void MailBoxCtr::CloseItemGetNoticePanel(GameObject* goButton) {
    StartRoutine(CoConfirm(Handle<GameObject>(goButton), false, EVENT_TYPE::BUTTON1_POPUP_CLOSE));
}

void MailBoxCtr::CloseMultiItemGetNoticePanel(GameObject* goButton) {
    StartRoutine(CoConfirm(Handle<GameObject>(goButton), true, EVENT_TYPE::BUTTON1_POPUP_CLOSE));
}

// Posts the coupon's own close event, which makes OnEvent close the notice and then start the
// draw.
void MailBoxCtr::GoCouponGacha(GameObject* goButton) {
    StartRoutine(CoConfirm(Handle<GameObject>(goButton), false, EVENT_TYPE::COUPON_GACHA_POPUP_CLOSE));
}

void MailBoxCtr::ClickAllItemGetButton(GameObject* goButton) {
    StartRoutine(EffectManager::Ins().ClickButton(goButton, true));
    Handle<MailBoxCtr> handle(this);
    // Nothing is claimed until the player agrees; declining has no callback and so changes nothing
    // here.
    PopUpManager::Instance().PopUp_YesORNo(
        Message::Ins().MAIL_GET_ALL,
        [handle](GameObject& b) {
            if (handle) handle->ClickPopupYesButton(&b);
        },
        nullptr, 0);
}

void MailBoxCtr::ClickPopupYesButton(GameObject*) {
    StartRoutine(CoClickAllItemGetButton());
}

// Claims every open mail that can be paid, in one save. Mails that are refused stay open and do
// not stop the rest.
engine::Routine MailBoxCtr::CoClickAllItemGetButton() {
    co_await engine::RealSeconds(0.3);
    engine::Routine reload = GameDataManager::Ins().CoGet_Player_Mission_Progress(nullptr);
    co_await std::move(reload);
    Post(EVENT_TYPE::LIGHT_LOADING_ACTIVE, this);
    // The button takes no clicks from here until the routine ends; both ways out switch it on
    // again.
    SetCollider(goAllItemGetButton.Get(), false);
    auto& mails = GameDataManager::Ins().PlayerMailBoxInfoList;
    // Taken after the mission reload has finished, so the payments work on the rows just read and
    // not on those from before.
    std::optional<ClaimLists> lists = CurrentClaimLists();
    std::vector<p_mailbox_info> realGetMailList;
    std::vector<int> marked;
    ClaimScript claim;
    bool skipped = false;
    if (mails && lists) {
        const ClaimRefs refs = CurrentClaimRefs();
        for (p_mailbox_info& mail : *mails) {
            if (mail._is_receive() != 0) continue;
            // Boxes and coupons are opened one at a time, where their draws show.
            if (mail._item_id() == kRandomBoxItem || IsCoupon(mail._item_id())) continue;
            now = LocalNow();
            // Each mail gets a script of its own, appended to the total only after it is paid and
            // marked, so a refused mail adds nothing to the save.
            ClaimScript one;
            const MailPay pay = PayMail(mail, PlayerUid(), *lists, refs, one);
            // Being over the cap applies to this mail alone; a later one with another reward may
            // still fit.
            if (pay == MailPay::OverCap) {
                skipped = true;
                continue;
            }
            if (pay != MailPay::Paid) {
                engine::LogWarning("mailbox: item " + std::to_string(mail._item_id()) +
                                   " has nothing to grant; the mail stays open");
                continue;
            }
            MarkReceived(mail, now, true, one);
            claim.Append(std::move(one));
            // The uids are kept next to the shown copies so that a failed save can reopen exactly
            // these mails.
            marked.push_back(mail._mail_uid());
            realGetMailList.push_back(mail);
        }
    }
    // The full message appears even if other mails were paid: with one of three over the cap, the
    // player sees it and then a notice with two items. The message for nothing to claim is left
    // for the case where no mail was paid and none was skipped.
    if (skipped) PopUpManager::Instance().displayPopupMessage(Message::Ins().MAIL_REWARD_FULL, nullptr);
    if (realGetMailList.empty()) {
        if (!skipped) PopUpManager::Instance().displayPopupMessage(Message::Ins().MAIL_GET_NOTITEM, nullptr);
        Post(EVENT_TYPE::LIGHT_LOADING_INACTIVE, this);
        SetCollider(goAllItemGetButton.Get(), true);
        co_return;
    }
    // Copied here because the claim is moved into SaveClaim below.
    mailbox_query = claim.script;
    bool saved = false;
    engine::Routine save = SaveClaim(
        std::move(claim), [&saved] { saved = true; },
        [marked] {
            // All mails of the batch share one script, so when it fails they are all reopened.
            for (int uid : marked) ReopenMail(uid);
        });
    co_await std::move(save);
    if (saved) OpenMultItemGetNoticePanel(realGetMailList);
    // Rebuilt in both cases: after a success the paid mails drop out, after a failure they are
    // listed again.
    UpdateItemList();
    if (saved) Post(EVENT_TYPE::UPDATE_USER_INFO, this);
    Post(EVENT_TYPE::LIGHT_LOADING_INACTIVE, this);
    SetCollider(goAllItemGetButton.Get(), true);
}

// Fetches mails newer than those in memory, with scrolling switched off while the list may change.
engine::Routine MailBoxCtr::MailDownLoad() {
    if (ui::ScrollView* view = scrollView.Get()) view->SetEnabled(false);
    Post(EVENT_TYPE::LIGHT_LOADING_ACTIVE, this);
    // The highest uid known marks where the download goes on; with no mails it stays 0.
    int largest = 0;
    if (const auto& mails = GameDataManager::Ins().PlayerMailBoxInfoList)
        for (const p_mailbox_info& m : *mails) largest = std::max(largest, m._mail_uid());
    Handle<MailBoxCtr> handle(this);
    engine::Routine add = GameDataManager::Ins().CoAddMailBoxInfo(largest, [handle, largest] {
        if (!handle) return;
        const auto& mails = GameDataManager::Ins().PlayerMailBoxInfoList;
        // The list is rebuilt only if something newer came in: with 40 as the highest uid known, a
        // mail 41 triggers it, while an unchanged list keeps its rows.
        if (mails && std::any_of(mails->begin(), mails->end(),
                                 [largest](const p_mailbox_info& m) { return m._mail_uid() > largest; }))
            handle->UpdateItemList();
    });
    co_await std::move(add);
    RelayGrid(grid.Get(), nullptr);
    co_await engine::Seconds(0.1);
    Post(EVENT_TYPE::LIGHT_LOADING_INACTIVE, this);
    if (ui::ScrollView* view = scrollView.Get()) view->SetEnabled(true);
    // Scrolling is already on again here; the last wait just delays the end of the routine for
    // whoever awaits it.
    co_await engine::Seconds(0.2);
}

}  // namespace volix
