/*
 * Holds the user-visible texts as plain string members of one class, so code names a text by
 * member and a misspelled member fails to compile. Load builds a whole table by value from a texts
 * file, with the support address handed in separately, and Ins gives read access to the shared
 * one. Find serves callers that have a text's name only at run time; it returns a pointer because
 * a name may be unknown, so the result has to be tested before use. MailTitle needs no table: it
 * returns a view that owns no characters, so the text behind it must outlive the result.
 */
#pragma once

#include <string>
#include <string_view>

namespace volix {

// The game's fixed user-visible texts. Built once, on first use, from assets/text/messages.json;
// the support mail address comes from the "faq_mail" setting.
class Message {
public:
    // The reference is const, so callers can read the shared strings but not assign them. Bind the
    // result to a const reference: writing auto table = Message::Ins() makes a copy of the whole
    // table, with a separate string for each text.
    static const Message& Ins();

    // Builds a table from a texts file and a support address; names missing from the file stay empty
    // and are listed in `error`.
    static Message Load(const std::string& path, std::string faqMail, std::string* error = nullptr);

    // The text of a field by its name, or none for a name the table does not have.
    const std::string* Find(std::string_view name) const;

    // A mail title as stored: some title texts carry a single quote at each end that is not
    // part of the title.
    static std::string_view MailTitle(std::string_view text);

    // The strings start empty, so an empty member after loading can mean that its name was missing
    // from the file; Load's error argument is how a caller learns which ones. Renaming a member
    // means renaming its entry in the texts file too, and the name given to Find.
    std::string FULL_CARRIER_TITLE;
    std::string FULL_CARRIER_CONTENTS;
    std::string NICK_ALREADY_USE;
    std::string NICK_IS_NG_WORD;
    std::string NICK_BYTE;
    std::string EXIT;
    std::string VERIFY_LOGIN;
    // Load receives this value as its own argument instead of taking it from the texts file, which
    // lets the address follow a setting while the file stays the same.
    std::string FAQ_MAIL;
    std::string FAQ_SUBJECT;
    std::string FAQ_BODY;
    std::string DATE;
    std::string DAY;
    std::string MAX;
    std::string CARRIER_MAX;
    std::string COUNT;
    std::string DIVIDE;
    std::string COUNTRY_NAME_HONGKONG;
    std::string COUNTRY_NAME_KOREA;
    std::string COUNTRY_NAME_JAPAN;
    std::string COUNTRY_NAME_CHINA;
    std::string QUIT_GAME;
    std::string LOGOUT_MSG;
    std::string REQUEST_FAIL_USE_IN_STARTSCENE;
    std::string REQUEST_FAIL;
    // Our own notices for a refusal that the operation names no text for.
    std::string REFUSED_ALREADY_DONE;
    std::string REFUSED_NOT_POSSIBLE;
    std::string MOVE_TO_START_SCENE;
    std::string PURCHASE_FAIL;
    std::string LOGINTYPE_CHANGE;
    std::string LOGINTYPE_CHANGE_SUCCESS;
    std::string IS_MAINTENANCING;
    std::string NEW_VERSION_EXISTS;
    std::string NETWORK_NOT_AVAILABLE;
    std::string POPUP_TITLE_GET_REWARD;
    std::string POPUP_TITLE_BUY_COMPLETE;
    std::string RETIRE_TITLE_LABEL;
    std::string RETIRE_INFO_LABEL;
    std::string RETIRE_SUCCES;
    std::string GET_NEW_CHARACTER;
    std::string PLEASE_ENTER_NICKNAME;
    std::string CANT_USE_SPECIAL_CHARACTER;
    std::string NICKNAME_EXCEPTION_NOT_ALLOW;
    std::string START_NO_GUEST_ACCOUNT;
    std::string CLEAR_PREV_COUNTRY;
    std::string GET_ACHIEVEMENT_REWARD;
    // The GACHA_RARE texts are separate members with no index or array behind them. Code that
    // starts from a number has to map it to a member itself, or build the name and ask Find.
    std::string GACHA_RARE_N;
    std::string GACHA_RARE_R;
    std::string GACHA_RARE_SR;
    std::string GACHA_RARE_SSR;
    std::string GACHA_RARE_UR;
    std::string GACHA_RARE_CURRENCY;
    std::string GACHA_RARE_ITEM;
    std::string GACHA_INFO_NORMAL;
    std::string GACHA_INFO_PREMIUM;
    std::string BUY_GOLD_STORE;
    std::string BUY_GEM_STORE;
    std::string GACHA_NOT_AVAILABLE;
    std::string GACHA_RETRY;
    std::string GACHA_GET;
    std::string GACHA_PIECE_OVERFLOW;
    std::string ITEM_EQUIP;
    std::string ITEM_UNEQUIP;
    // The number is part of the name: for mission text 2, Find is asked for MISSION_TEXT_2. There
    // is no MISSION_TEXT_4, so that name gives none.
    std::string MISSION_TEXT_1;
    std::string MISSION_TEXT_2;
    std::string MISSION_TEXT_3;
    std::string LIMIT_ITEM_COUNT;
    std::string LIMIT_ITEM_COUNT2;
    std::string GET_LANDMARK_STAMP;
    std::string GET_COUNTRY_STAMP;
    std::string REVIVAL_CANCEL;
    std::string LACK_GEM_YET;
    std::string ITEM_COUNT_POPUP;
    std::string EQUIP_MAIN;
    std::string EQUIP_SUB1;
    std::string EQUIP_SUB2;
    std::string OPTION_PLAY;
    std::string OPTION_BONUS;
    std::string CHARACTER_TITLE_MAKING;
    std::string CHARACTER_TITLE_GOLD;
    std::string CHARACTER_TITLE_LEVEL_UP;
    std::string MAKE_CHARACTER;
    std::string MAKE_CHARACTER_GOLD;
    std::string CHARACTER_LEVEL;
    std::string CHARACTER_LEVEL_UP;
    std::string NONE_EQUIP_CHARACTER;
    std::string NO_CHARACTER_DETAIL;
    std::string SHORTAGE_OF_PIECES;
    std::string SHORTAGE_OF_GOLDS;
    std::string CHARACTER_LEVEL_MAX;
    std::string CHARACTER_LEVEL_MAX_GOLD;
    std::string CHANGE_NO_CHARACTER_ALERT;
    std::string CHANGE_CANNOT_MAIN_EMPTY;
    std::string CHANGE_EQUIP_ALREADY;
    std::string CHANGE_CHARACTER_SLOT;
    std::string BUFF_CURRENT;
    std::string BUFF_NEXT;
    std::string BUFF;
    std::string GET_COLLECTION_REWARD;
    std::string SHORTAGE_OF_STAR;
    std::string COLLECTION_REWARD_BUTTON;
    std::string COLLECTION_COMPLETE;
    std::string LANDMARK_INFO_NAME;
    std::string LANDMARK_INFO_TYPE;
    std::string MAIL_DAY;
    std::string MAIL_HOUR;
    std::string MAIL_MINUTE;
    std::string MAIL_SECOND;
    std::string MAIL_EXPIRE;
    std::string MAIL_REWARD_FULL;
    std::string MAIL_GET_ALL;
    std::string MAIL_GET_NOTITEM;
    std::string STORE_COUNT;
    std::string ADS_COUNT;
    std::string STORE_DAY;
    std::string NO_COUNT;
    std::string CONFIRM_BUY;
    std::string STORE_PACKAGE_LOCKER_LIMIT;
    std::string STORE_PACKAGE_LOCKER_ALREADY;
    std::string BUY_COMPLETE;
    std::string BUY_ADS_GEM;
    std::string BUY_COMPLETE_LOCKER;
    std::string BUY_COMPLETE_ALREADY;
    std::string BUY_COUNT_EXCEED;
    std::string FREE_GEM;
    std::string FREE_CARRIER;
    std::string BUY_GOODS;
    std::string WATCHING_ADS;
    std::string CONFIRM_WATCHING_ADS;
    std::string BUY_LIMIT;
    std::string ADS_LIMIT;
    std::string MAIL_GACHA_PIECE_OVER;
    std::string MAIL_VPOINT_SHOP;
    std::string MAIL_COLLECTION_REWARD;
    std::string MAIL_RANKING_RANDOM;
    std::string MAIL_PACKAGE_SHOP;
    std::string MAIL_EMERGENCY_REWARD;
    std::string RANK;
    std::string MISSION_REWARED;
    std::string EVENT_MISSION_MAILBOX;
    std::string EVENT_EMPTY_MESSAGE;
    std::string TODAY_REWARED;
    std::string ATTENDANCE_EVENT_LAST_REWARD;
    std::string REWARD_TITLE;
    std::string INFO_TITLE;
    std::string CLOSE_WORLDRANKPLAY;
    std::string CHECKING_WORLDRANK;
    std::string WORLDRANK_FIRSTPLAY;
    std::string WORLDRANK_END;
    std::string SHORTAGE_OF_GOLDS_MOVE_STORE;
    std::string NO_CONTENTS;
    // Find works on names as they are spelled here, so this group is looked up as LABEL_OK,
    // LABEL_CANCLE and LABEL_RETRY.
    std::string LABEL_OK;
    std::string LABEL_CANCLE;
    std::string LABEL_RETRY;
    std::string PLAY_CHARACTER_OPTION;
    std::string OPTION_AUTH;
    std::string OPTION_AUTH_GOOGLE;
};

}  // namespace volix
