/*
 * Fills the table of user-visible texts from a JSON file and looks texts up by name. One list,
 * kFields, ties each JSON key to a member of Message, and both Load and Find walk it, so the two
 * agree on which names exist. Ins builds the shared table on its first call, taking the paths and
 * the FAQ mail address from the running engine or, without one, from the shipped files. The FAQ
 * address comes from the settings and not from the text file.
 */
#include "core/Message.h"

#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>
#include <utility>

#include "engine/Engine.h"
#include "engine/Resources.h"

namespace volix {

namespace {

// One row of the table: a key and the member that holds its text. A text without a row here is
// neither filled by Load nor found by Find.
struct Field {
    // Matched exactly, including case, both as the JSON key and as the name given to Find. The
    // spelling must therefore follow the text file, even where a word is spelled unusually.
    const char* name;
    // A pointer to member, not to a string: it names the field without an object, so the same
    // constant list serves every Message through table.*text or this->*text.
    std::string Message::*text;
};

// Field order of the table.
const Field kFields[] = {
    {"FULL_CARRIER_TITLE", &Message::FULL_CARRIER_TITLE},
    {"FULL_CARRIER_CONTENTS", &Message::FULL_CARRIER_CONTENTS},
    {"NICK_ALREADY_USE", &Message::NICK_ALREADY_USE},
    {"NICK_IS_NG_WORD", &Message::NICK_IS_NG_WORD},
    {"NICK_BYTE", &Message::NICK_BYTE},
    {"EXIT", &Message::EXIT},
    {"VERIFY_LOGIN", &Message::VERIFY_LOGIN},
    {"FAQ_MAIL", &Message::FAQ_MAIL},
    {"FAQ_SUBJECT", &Message::FAQ_SUBJECT},
    {"FAQ_BODY", &Message::FAQ_BODY},
    {"DATE", &Message::DATE},
    {"DAY", &Message::DAY},
    {"MAX", &Message::MAX},
    {"CARRIER_MAX", &Message::CARRIER_MAX},
    {"COUNT", &Message::COUNT},
    {"DIVIDE", &Message::DIVIDE},
    {"COUNTRY_NAME_HONGKONG", &Message::COUNTRY_NAME_HONGKONG},
    {"COUNTRY_NAME_KOREA", &Message::COUNTRY_NAME_KOREA},
    {"COUNTRY_NAME_JAPAN", &Message::COUNTRY_NAME_JAPAN},
    {"COUNTRY_NAME_CHINA", &Message::COUNTRY_NAME_CHINA},
    {"QUIT_GAME", &Message::QUIT_GAME},
    {"LOGOUT_MSG", &Message::LOGOUT_MSG},
    {"REQUEST_FAIL_USE_IN_STARTSCENE", &Message::REQUEST_FAIL_USE_IN_STARTSCENE},
    {"REQUEST_FAIL", &Message::REQUEST_FAIL},
    {"REFUSED_ALREADY_DONE", &Message::REFUSED_ALREADY_DONE},
    {"REFUSED_NOT_POSSIBLE", &Message::REFUSED_NOT_POSSIBLE},
    {"MOVE_TO_START_SCENE", &Message::MOVE_TO_START_SCENE},
    {"PURCHASE_FAIL", &Message::PURCHASE_FAIL},
    {"LOGINTYPE_CHANGE", &Message::LOGINTYPE_CHANGE},
    {"LOGINTYPE_CHANGE_SUCCESS", &Message::LOGINTYPE_CHANGE_SUCCESS},
    {"IS_MAINTENANCING", &Message::IS_MAINTENANCING},
    {"NEW_VERSION_EXISTS", &Message::NEW_VERSION_EXISTS},
    {"NETWORK_NOT_AVAILABLE", &Message::NETWORK_NOT_AVAILABLE},
    {"POPUP_TITLE_GET_REWARD", &Message::POPUP_TITLE_GET_REWARD},
    {"POPUP_TITLE_BUY_COMPLETE", &Message::POPUP_TITLE_BUY_COMPLETE},
    {"RETIRE_TITLE_LABEL", &Message::RETIRE_TITLE_LABEL},
    {"RETIRE_INFO_LABEL", &Message::RETIRE_INFO_LABEL},
    {"RETIRE_SUCCES", &Message::RETIRE_SUCCES},
    {"GET_NEW_CHARACTER", &Message::GET_NEW_CHARACTER},
    {"PLEASE_ENTER_NICKNAME", &Message::PLEASE_ENTER_NICKNAME},
    {"CANT_USE_SPECIAL_CHARACTER", &Message::CANT_USE_SPECIAL_CHARACTER},
    {"NICKNAME_EXCEPTION_NOT_ALLOW", &Message::NICKNAME_EXCEPTION_NOT_ALLOW},
    {"START_NO_GUEST_ACCOUNT", &Message::START_NO_GUEST_ACCOUNT},
    {"CLEAR_PREV_COUNTRY", &Message::CLEAR_PREV_COUNTRY},
    {"GET_ACHIEVEMENT_REWARD", &Message::GET_ACHIEVEMENT_REWARD},
    {"GACHA_RARE_N", &Message::GACHA_RARE_N},
    {"GACHA_RARE_R", &Message::GACHA_RARE_R},
    {"GACHA_RARE_SR", &Message::GACHA_RARE_SR},
    {"GACHA_RARE_SSR", &Message::GACHA_RARE_SSR},
    {"GACHA_RARE_UR", &Message::GACHA_RARE_UR},
    {"GACHA_RARE_CURRENCY", &Message::GACHA_RARE_CURRENCY},
    {"GACHA_RARE_ITEM", &Message::GACHA_RARE_ITEM},
    {"GACHA_INFO_NORMAL", &Message::GACHA_INFO_NORMAL},
    {"GACHA_INFO_PREMIUM", &Message::GACHA_INFO_PREMIUM},
    {"BUY_GOLD_STORE", &Message::BUY_GOLD_STORE},
    {"BUY_GEM_STORE", &Message::BUY_GEM_STORE},
    {"GACHA_NOT_AVAILABLE", &Message::GACHA_NOT_AVAILABLE},
    {"GACHA_RETRY", &Message::GACHA_RETRY},
    {"GACHA_GET", &Message::GACHA_GET},
    {"GACHA_PIECE_OVERFLOW", &Message::GACHA_PIECE_OVERFLOW},
    {"ITEM_EQUIP", &Message::ITEM_EQUIP},
    {"ITEM_UNEQUIP", &Message::ITEM_UNEQUIP},
    {"MISSION_TEXT_1", &Message::MISSION_TEXT_1},
    {"MISSION_TEXT_2", &Message::MISSION_TEXT_2},
    {"MISSION_TEXT_3", &Message::MISSION_TEXT_3},
    {"LIMIT_ITEM_COUNT", &Message::LIMIT_ITEM_COUNT},
    {"LIMIT_ITEM_COUNT2", &Message::LIMIT_ITEM_COUNT2},
    {"GET_LANDMARK_STAMP", &Message::GET_LANDMARK_STAMP},
    {"GET_COUNTRY_STAMP", &Message::GET_COUNTRY_STAMP},
    {"REVIVAL_CANCEL", &Message::REVIVAL_CANCEL},
    {"LACK_GEM_YET", &Message::LACK_GEM_YET},
    {"ITEM_COUNT_POPUP", &Message::ITEM_COUNT_POPUP},
    {"EQUIP_MAIN", &Message::EQUIP_MAIN},
    {"EQUIP_SUB1", &Message::EQUIP_SUB1},
    {"EQUIP_SUB2", &Message::EQUIP_SUB2},
    {"OPTION_PLAY", &Message::OPTION_PLAY},
    {"OPTION_BONUS", &Message::OPTION_BONUS},
    {"CHARACTER_TITLE_MAKING", &Message::CHARACTER_TITLE_MAKING},
    {"CHARACTER_TITLE_GOLD", &Message::CHARACTER_TITLE_GOLD},
    {"CHARACTER_TITLE_LEVEL_UP", &Message::CHARACTER_TITLE_LEVEL_UP},
    {"MAKE_CHARACTER", &Message::MAKE_CHARACTER},
    {"MAKE_CHARACTER_GOLD", &Message::MAKE_CHARACTER_GOLD},
    {"CHARACTER_LEVEL", &Message::CHARACTER_LEVEL},
    {"CHARACTER_LEVEL_UP", &Message::CHARACTER_LEVEL_UP},
    {"NONE_EQUIP_CHARACTER", &Message::NONE_EQUIP_CHARACTER},
    {"NO_CHARACTER_DETAIL", &Message::NO_CHARACTER_DETAIL},
    {"SHORTAGE_OF_PIECES", &Message::SHORTAGE_OF_PIECES},
    {"SHORTAGE_OF_GOLDS", &Message::SHORTAGE_OF_GOLDS},
    {"CHARACTER_LEVEL_MAX", &Message::CHARACTER_LEVEL_MAX},
    {"CHARACTER_LEVEL_MAX_GOLD", &Message::CHARACTER_LEVEL_MAX_GOLD},
    {"CHANGE_NO_CHARACTER_ALERT", &Message::CHANGE_NO_CHARACTER_ALERT},
    {"CHANGE_CANNOT_MAIN_EMPTY", &Message::CHANGE_CANNOT_MAIN_EMPTY},
    {"CHANGE_EQUIP_ALREADY", &Message::CHANGE_EQUIP_ALREADY},
    {"CHANGE_CHARACTER_SLOT", &Message::CHANGE_CHARACTER_SLOT},
    {"BUFF_CURRENT", &Message::BUFF_CURRENT},
    {"BUFF_NEXT", &Message::BUFF_NEXT},
    {"BUFF", &Message::BUFF},
    {"GET_COLLECTION_REWARD", &Message::GET_COLLECTION_REWARD},
    {"SHORTAGE_OF_STAR", &Message::SHORTAGE_OF_STAR},
    {"COLLECTION_REWARD_BUTTON", &Message::COLLECTION_REWARD_BUTTON},
    {"COLLECTION_COMPLETE", &Message::COLLECTION_COMPLETE},
    {"LANDMARK_INFO_NAME", &Message::LANDMARK_INFO_NAME},
    {"LANDMARK_INFO_TYPE", &Message::LANDMARK_INFO_TYPE},
    {"MAIL_DAY", &Message::MAIL_DAY},
    {"MAIL_HOUR", &Message::MAIL_HOUR},
    {"MAIL_MINUTE", &Message::MAIL_MINUTE},
    {"MAIL_SECOND", &Message::MAIL_SECOND},
    {"MAIL_EXPIRE", &Message::MAIL_EXPIRE},
    {"MAIL_REWARD_FULL", &Message::MAIL_REWARD_FULL},
    {"MAIL_GET_ALL", &Message::MAIL_GET_ALL},
    {"MAIL_GET_NOTITEM", &Message::MAIL_GET_NOTITEM},
    {"STORE_COUNT", &Message::STORE_COUNT},
    {"ADS_COUNT", &Message::ADS_COUNT},
    {"STORE_DAY", &Message::STORE_DAY},
    {"NO_COUNT", &Message::NO_COUNT},
    {"CONFIRM_BUY", &Message::CONFIRM_BUY},
    {"STORE_PACKAGE_LOCKER_LIMIT", &Message::STORE_PACKAGE_LOCKER_LIMIT},
    {"STORE_PACKAGE_LOCKER_ALREADY", &Message::STORE_PACKAGE_LOCKER_ALREADY},
    {"BUY_COMPLETE", &Message::BUY_COMPLETE},
    {"BUY_ADS_GEM", &Message::BUY_ADS_GEM},
    {"BUY_COMPLETE_LOCKER", &Message::BUY_COMPLETE_LOCKER},
    {"BUY_COMPLETE_ALREADY", &Message::BUY_COMPLETE_ALREADY},
    {"BUY_COUNT_EXCEED", &Message::BUY_COUNT_EXCEED},
    {"FREE_GEM", &Message::FREE_GEM},
    {"FREE_CARRIER", &Message::FREE_CARRIER},
    {"BUY_GOODS", &Message::BUY_GOODS},
    {"WATCHING_ADS", &Message::WATCHING_ADS},
    {"CONFIRM_WATCHING_ADS", &Message::CONFIRM_WATCHING_ADS},
    {"BUY_LIMIT", &Message::BUY_LIMIT},
    {"ADS_LIMIT", &Message::ADS_LIMIT},
    {"MAIL_GACHA_PIECE_OVER", &Message::MAIL_GACHA_PIECE_OVER},
    {"MAIL_VPOINT_SHOP", &Message::MAIL_VPOINT_SHOP},
    {"MAIL_COLLECTION_REWARD", &Message::MAIL_COLLECTION_REWARD},
    {"MAIL_RANKING_RANDOM", &Message::MAIL_RANKING_RANDOM},
    {"MAIL_PACKAGE_SHOP", &Message::MAIL_PACKAGE_SHOP},
    {"MAIL_EMERGENCY_REWARD", &Message::MAIL_EMERGENCY_REWARD},
    {"RANK", &Message::RANK},
    {"MISSION_REWARED", &Message::MISSION_REWARED},
    {"EVENT_MISSION_MAILBOX", &Message::EVENT_MISSION_MAILBOX},
    {"EVENT_EMPTY_MESSAGE", &Message::EVENT_EMPTY_MESSAGE},
    {"TODAY_REWARED", &Message::TODAY_REWARED},
    {"ATTENDANCE_EVENT_LAST_REWARD", &Message::ATTENDANCE_EVENT_LAST_REWARD},
    {"REWARD_TITLE", &Message::REWARD_TITLE},
    {"INFO_TITLE", &Message::INFO_TITLE},
    {"CLOSE_WORLDRANKPLAY", &Message::CLOSE_WORLDRANKPLAY},
    {"CHECKING_WORLDRANK", &Message::CHECKING_WORLDRANK},
    {"WORLDRANK_FIRSTPLAY", &Message::WORLDRANK_FIRSTPLAY},
    {"WORLDRANK_END", &Message::WORLDRANK_END},
    {"SHORTAGE_OF_GOLDS_MOVE_STORE", &Message::SHORTAGE_OF_GOLDS_MOVE_STORE},
    {"NO_CONTENTS", &Message::NO_CONTENTS},
    {"LABEL_OK", &Message::LABEL_OK},
    {"LABEL_CANCLE", &Message::LABEL_CANCLE},
    {"LABEL_RETRY", &Message::LABEL_RETRY},
    {"PLAY_CHARACTER_OPTION", &Message::PLAY_CHARACTER_OPTION},
    {"OPTION_AUTH", &Message::OPTION_AUTH},
    {"OPTION_AUTH_GOOGLE", &Message::OPTION_AUTH_GOOGLE},
};

// Gives a JSON null when the file cannot be opened and a discarded value when its text does not
// parse. Neither is an object, so callers need only test is_object() to cover both cases, and no
// parse exception reaches them.
nlohmann::json ReadJson(const std::string& path) {
    std::ifstream in(path);
    if (!in) return nullptr;
    return nlohmann::json::parse(in, nullptr, /*allow_exceptions=*/false);
}

}  // namespace

// Goes on past missing texts, so the caller gets a usable table even when the file is absent. A
// text that was not read keeps the value its member had in a new Message, and its name goes into
// the error string.
Message Message::Load(const std::string& path, std::string faqMail, std::string* error) {
    Message table;
    table.FAQ_MAIL = std::move(faqMail);
    const nlohmann::json texts = ReadJson(path);
    std::string missing;
    for (const auto& field : kFields) {
        // FAQ_MAIL was set from the argument above. Skipping it keeps an entry in the text file
        // from overwriting the address, and keeps its absence there from being reported.
        if (field.text == &Message::FAQ_MAIL) continue;
        auto it = texts.is_object() ? texts.find(field.name) : texts.end();
        // The object test comes first so that the iterator is compared and read only for a real
        // object. A number, null or list under the key counts as missing, while an empty string
        // counts as present.
        if (texts.is_object() && it != texts.end() && it->is_string())
            table.*field.text = it->get<std::string>();
        else
            missing += missing.empty() ? field.name : std::string(", ") + field.name;
    }
    // Written on success too, so an old message in the caller's string is cleared. With EXIT and
    // DAY absent, the text ends in ": EXIT, DAY", in the order of kFields.
    if (error) *error = missing.empty() ? std::string() : "texts missing from " + path + ": " + missing;
    return table;
}

const Message& Message::Ins() {
    // Initialised once, on the first call, even if several threads arrive together. That call
    // settles the source for the whole run: an engine started or a setting changed later does not
    // alter the table.
    static const Message instance = [] {
        // The running engine's assets and settings (with the player's overrides); without one,
        // the shipped files.
        if (engine::Engine* engine = engine::Engine::Current()) {
            return Load(engine->GetResources().PathOf("text/messages.json").string(),
                        engine->GetSettings().GetString("faq_mail"));
        }
        const std::filesystem::path assets = engine::DefaultAssetsDir();
        const nlohmann::json settings = ReadJson((assets / "config" / "volix.json").string());
        std::string faqMail;
        // The order of these tests matters: operator[] on a const JSON object needs a key that
        // exists, so contains() must come before it. When the setting is absent or not a string,
        // faqMail stays empty and loading goes on.
        if (settings.is_object() && settings.contains("faq_mail") && settings["faq_mail"].is_string())
            faqMail = settings["faq_mail"].get<std::string>();
        return Load((assets / "text" / "messages.json").string(), std::move(faqMail));
    }();
    return instance;
}

// Searches kFields from the top, which includes FAQ_MAIL. The pointer leads into this object, so
// it is valid only as long as the Message lives.
const std::string* Message::Find(std::string_view name) const {
    for (const auto& field : kFields)
        if (name == field.name) return &(this->*field.text);
    // Null means the name is not in the list. A listed text that is empty or was missing from the
    // file still gives a valid pointer.
    return nullptr;
}

// Returns a view into the caller's characters without copying them, so the text passed in must
// outlive the result.
std::string_view Message::MailTitle(std::string_view text) {
    // Two characters are needed because a lone quote mark would match as both front and back.
    // "'Hello'" has 7 characters and gives the 5 from index 1; "''" gives an empty view. Only the
    // outer pair goes, so quote marks further inside stay.
    if (text.size() >= 2 && text.front() == '\'' && text.back() == '\'')
        return text.substr(1, text.size() - 2);
    return text;
}

}  // namespace volix
