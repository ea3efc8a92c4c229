#pragma once

#include <memory>
#include <string>
#include <vector>

#include "core/EventManager.h"
#include "core/PlayerRows.h"
#include "core/ValueClasses.h"
#include "engine/Component.h"
#include "engine/Handle.h"
#include "engine/Routine.h"
#include "rewards/MailRules.h"
#include "rewards/RewardsLinks.h"

namespace volix::ui {
class Sprite;
class Label;
class Grid;
class ScrollView;
}  // namespace volix::ui

namespace volix {

class MailBoxItemCtr;

// The mailbox window on "UI Root/MailBox": the open mails, their claims one at a time or all at
// once, random boxes and the hand-off of a coupon to the draw screen.
class MailBoxCtr : public engine::Component {
public:
    std::vector<p_mailbox_info> playerMailBoxInfoList;
    engine::Handle<engine::GameObject> goAllItemGetButton, goCloseButton;
    engine::Handle<ui::ScrollView> scrollView;
    engine::Handle<ui::Grid> grid;
    engine::Handle<engine::GameObject> goItemGetNoticePanel, goItemGetNoticePanelComfirmButton;
    engine::Handle<ui::Sprite> itemGetNoticePanelItemSprite, itemGetNoticePanelCharacterSprite,
        itemGetNoticPanelPieceSprite, itemGetNoticePanelCouponSprite;
    engine::Handle<ui::Label> itemGetNoticePanelCouponLabelMin, itemGetNoticePanelCouponLabelMax,
        itemGetNoticePanelItemLabel;
    engine::Handle<ui::Label> mailboxEmptyLabel;
    int gachaCouponID = 0;
    // The coupon mail whose draw was handed off and has not ended (saved or closed), else 0.
    int couponDrawMailUid = 0;
    std::vector<GachaRewardList> rewardListInfo;
    std::vector<engine::Handle<MailBoxItemCtr>> mailItemList;
    engine::Handle<engine::GameObject> goMultiItemGetNoticePanel, goMultiItemGetNoticePanelConfirmButton;
    engine::Handle<ui::ScrollView> multiItemGetNoticePanelScrollView;
    engine::Handle<ui::Grid> multiItemGetNoticePanelGrid;
    std::string itemAtlas;
    engine::Handle<engine::GameObject> itemListPanel;
    p_mailbox_info targetMailboxInfo;
    p_mailbox_info itemInfo;
    std::string mailbox_query;
    DateTime now;

    std::shared_ptr<RewardsLinks> links;
    // False in the showcase: rows show the time they have instead of asking the server.
    bool fetchServerTime = true;

    static constexpr int kPoolRows = 10;

    void OnCreate() override;
    void OnStart() override;

    void Init();
    void UpdateItemList();
    void OnEvent(EVENT_TYPE aEventType, engine::Component* Sender, const EventParams& aParam);

    void OpenItemGetNoticePanel(const p_mailbox_info& aMailBoxInfo);
    void OpenMultItemGetNoticePanel(const std::vector<p_mailbox_info>& aGetItemList);
    void RandomItemResult(const std::vector<p_mailbox_info>& aRewardListInfo);
    void GachaResultForCoupon(const p_mailbox_info& aItemInfo,
                              const std::vector<GachaRewardList>& aRewardListInfo);

    void ClickCloseButton(engine::GameObject* goButton);
    void CloseItemGetNoticePanel(engine::GameObject* goButton);
    void CloseMultiItemGetNoticePanel(engine::GameObject* goButton);
    void GoCouponGacha(engine::GameObject* goButton);
    void ClickAllItemGetButton(engine::GameObject* goButton);
    void ClickPopupYesButton(engine::GameObject* goButton);
    engine::Routine MailDownLoad();

    // The rows of the pool (shown and hidden), for tests.
    size_t PoolSize() const { return mailItemList.size(); }

private:
    void ClaimOne(const p_mailbox_info& fromRow);
    engine::Routine CoRequestGetRewardFinish(ClaimScript claim, int mail_uid, bool box,
                                             std::vector<p_mailbox_info> boxResults);
    engine::Routine CoClickAllItemGetButton();
    engine::Routine CoConfirm(engine::Handle<engine::GameObject> button, bool newAnimation, EVENT_TYPE post);
    void OpenBox(const p_mailbox_info& box, ClaimLists& lists, ClaimScript& claim,
                 std::vector<p_mailbox_info>& results);
    MailBoxItemCtr& MakeRow();
    void RelayGrid(ui::Grid* g, ui::ScrollView* view);
    void BindConfirm(bool coupon);
    void ShowNoticeItem(const p_mailbox_info& mail);
    bool CouponDrawRunning();
};

// Takes back a receive mark in memory: the mail with that uid is open again.
void ReopenMail(int mail_uid);

}  // namespace volix
