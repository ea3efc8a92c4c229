-- The player database template a new device starts from: every player table, no rows (the
-- builder adds one p_event_mission row per event mission).
-- Integers and bytes are INTEGER, single-precision numbers REAL, texts and dates TEXT
-- ('yyyy-MM-dd HH:mm:ss').
CREATE TABLE p_info(
    player_uid INTEGER, account_id TEXT, device_id TEXT, nickname TEXT, player_rank INTEGER,
    player_exp INTEGER, carrier INTEGER, max_carrier INTEGER, max_carrier_from_store INTEGER,
    max_carrier_from_character INTEGER, carrier_time TEXT, create_time TEXT, connect_time TEXT,
    ads_time TEXT, carrier_ads_time TEXT, ads INTEGER, carrier_ads INTEGER, tutorial INTEGER,
    is_first_gacha INTEGER, gold INTEGER, gem INTEGER, star INTEGER, v_point INTEGER, login_type TEXT,
    login_id TEXT, store_type TEXT, hint_item_count INTEGER, shuffle_item_count INTEGER,
    beak_item_count INTEGER, beak3_item_count INTEGER, hammer_item_count INTEGER, bomb_item_count INTEGER,
    time_add_item_count INTEGER, easymode_item_count INTEGER, point_add_item_count INTEGER,
    easy_combo_item_count INTEGER, normal_ticket INTEGER, premium_ticket INTEGER);
CREATE TABLE p_stage_info(
    player_uid INTEGER, stage_id INTEGER, stage_name TEXT, clear_time REAL, score INTEGER, get_star INTEGER,
    star1_rewarded INTEGER, star2_rewarded INTEGER, star3_rewarded INTEGER, continent_id INTEGER,
    country_id INTEGER, city_id INTEGER, isClear INTEGER);
CREATE TABLE p_character_info(
    character_uid INTEGER PRIMARY KEY AUTOINCREMENT, player_uid INTEGER, character_id INTEGER,
    piece_id INTEGER, need_piece INTEGER, character_level INTEGER, character_name TEXT,
    character_type INTEGER, character_grade INTEGER, character_variation INTEGER,
    character_option1 INTEGER, character_option2 INTEGER, character_option3 INTEGER,
    character_option4 INTEGER, character_option5 INTEGER, sub_option1 INTEGER, sub_option2 INTEGER,
    sub_option3 INTEGER, character_image TEXT, max_level_reward INTEGER, reward_amount INTEGER,
    theme_id INTEGER, piece_count INTEGER, is_select INTEGER, is_select_sub1 INTEGER,
    is_select_sub2 INTEGER, new_get INTEGER);
CREATE TABLE p_collection_info(
    player_uid INTEGER, collection_id INTEGER, collection_type INTEGER, character_id INTEGER,
    reward1_id INTEGER, reward1_amount INTEGER, reward2_id INTEGER, reward2_amount INTEGER,
    reward3_id INTEGER, reward3_amount INTEGER, rewardedTime TEXT);
CREATE TABLE p_collection_newcheck(
    player_uid INTEGER, normal_new INTEGER, country_new INTEGER, theme_new INTEGER, landmark_new INTEGER,
    level_new INTEGER);
CREATE TABLE p_mailbox_info(
    mail_uid INTEGER PRIMARY KEY AUTOINCREMENT, player_uid INTEGER, send_player_uid INTEGER,
    contents_id INTEGER, item_id INTEGER, item_name TEXT, amount INTEGER, send_date TEXT,
    item_get_date TEXT, expiration_date TEXT, is_receive INTEGER, item_title TEXT, new_get INTEGER);
CREATE TABLE p_mission_progress(
    idx INTEGER, player_uid INTEGER, mission_id INTEGER, current_amount INTEGER, condition_amount INTEGER,
    isRewarded INTEGER, rewardTime TEXT, new_get INTEGER);
CREATE TABLE p_event_mission(
    player_uid INTEGER, mission_id INTEGER, current_amount INTEGER, condition_amount INTEGER,
    isRewarded INTEGER, rewardedTime TEXT, new_get INTEGER);
CREATE TABLE p_event_attendance(player_uid INTEGER, isdaycheck INTEGER, accumulate_days INTEGER);
CREATE TABLE p_today_check(player_uid INTEGER, isdaycheck INTEGER, accumulate_days INTEGER);
CREATE TABLE p_newcheck(
    player_uid INTEGER, character_new INTEGER, mail_new INTEGER, mission_new INTEGER,
    event_mission_new INTEGER, planner_new INTEGER);
CREATE TABLE p_package_shop(player_uid INTEGER, currency_id INTEGER, buy_count INTEGER, max_buyCount INTEGER);
CREATE TABLE p_vpoint_shop(player_uid INTEGER, currency_id INTEGER, buy_count INTEGER, max_buyCount INTEGER);
