#pragma once

#include <string>
#include <utility>

// Small values that the draws, the mailbox, the reward popups and the character options pass
// around. None of them is saved.

namespace volix {

// One line of a reward popup.
class popup_reward {
    int reward_id = 0;
    int reward_amount = 0;

public:
    popup_reward(int id, int amount) : reward_id(id), reward_amount(amount) {}

    int _reward_id() const { return reward_id; }
    void _reward_id(int value) { reward_id = value; }
    int _reward_amount() const { return reward_amount; }
    void _reward_amount(int value) { reward_amount = value; }

    bool operator==(const popup_reward&) const = default;
};

// What a draw result or a draw-table row gives.
enum class GACHA_PRODUCT_TYPE {
    CURRENCY = 1,
    ITEM = 2,
    CHARACTER_1GRADE = 3,
    CHARACTER_2GRADE = 4,
    CHARACTER_3GRADE = 5,
    CHARACTER_4GRADE = 6,
    CHARACTER_5GRADE = 7,
};

// One weighted candidate of a roll; ratio_point is the running sum of the weights so far.
struct TmpGachaReward {
    int product_id = 0;
    int item_type = 0;
    float ratio_point = 0;
    int min_cnt = 0;
    int max_cnt = 0;
    std::string product_name;

    bool operator==(const TmpGachaReward&) const = default;
};

// One result of a draw, as the result show lists it.
struct GachaRewardList {
    int product_id = 0;
    std::string product_name;
    int amount = 0;
    GACHA_PRODUCT_TYPE product_type{};
    int isPiece = 0;

    bool operator==(const GachaRewardList&) const = default;
};

// One line of the mailbox's received-items panel.
struct get_item_list {
    int item_id = 0;
    int item_cnt = 0;

    bool operator==(const get_item_list&) const = default;
};

// One active character option: a skill kind and the summed value of that kind.
struct optionClass {
    int option_type = 0;
    float option_value = 0;

    bool operator==(const optionClass&) const = default;
};

}  // namespace volix
