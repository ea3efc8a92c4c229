/*
 * Describes each reference table as data: its fields with their types and targets, and the fields
 * that make up its key. MakeTables calls Spec once per row class, and Spec takes the keys from the
 * class's Fields(), the types from TypeOf and the targets from References. ReferenceTables builds
 * the list on first use and keeps it, and FindTable searches it by name. ToString words a field
 * type for error messages.
 */
#include "RefSchema.h"

#include <map>
#include <utility>

#include "core/RefCharacterRows.h"
#include "core/RefCollectionRows.h"
#include "core/RefEventRows.h"
#include "core/RefStageRows.h"
#include "core/RefStoreRows.h"

namespace volix::content {

namespace {

using R = RefTarget;

// Ids that must name a row elsewhere; all other keys are taken as they stand.
const std::map<std::pair<std::string, std::string>, RefTarget>& References() {
    // Built once, on the first call, and keyed by table name and field name. Spec looks up exactly
    // that pair, so an entry whose spelling differs from the row class matches nothing and its
    // field goes unchecked.
    static const std::map<std::pair<std::string, std::string>, RefTarget> refs = [] {
        std::map<std::pair<std::string, std::string>, RefTarget> m;
        auto add = [&](const char* table, std::initializer_list<const char*> keys, RefTarget target) {
            for (const char* k : keys) m[{table, k}] = target;
        };
        add("r_mission", {"reward_id"}, R::kCurrency);
        add("r_dialogue", {"left_character_id", "right_character_id"}, R::kCharacter);
        add("r_stage_info",
            {"reward1_id", "reward3_id", "landmark_4_reward", "landmark_7_reward", "landmark_10_reward"},
            R::kCurrency);
        // kPiece is looked up among the piece_id values of r_character_norm, so a reward piece
        // must belong to a character there.
        add("r_stage_info", {"reward2_piece1_id", "reward2_piece2_id"}, R::kPiece);
        add("r_gacha_detail", {"product_id"}, R::kCurrency);
        add("r_currency", {"target_currency_id"}, R::kCurrency);
        add("r_character_norm",
            {"character_option1", "character_option2", "character_option3", "character_option4",
             "character_option5", "sub_option1", "sub_option2", "sub_option3"},
            R::kSkill);
        // With this entry each piece_id must also exist as a currency row, besides serving as the
        // target of kPiece.
        add("r_character_norm", {"max_level_reward", "piece_id"}, R::kCurrency);
        add("r_need_piece", {"currency_id"}, R::kCurrency);
        add("r_collection_reward", {"reward1_id", "reward2_id", "reward3_id"}, R::kCurrency);
        add("r_gacha", {"gacha_cost_id"}, R::kCurrency);
        add("r_item_currency", {"currency_id", "buy_currency"}, R::kCurrency);
        // package_id is both this table's key and a reference, so a package needs a currency row
        // of its own. The same holds for the ids of r_playitem and r_gacha_coupon.
        add("r_package_item",
            {"package_id", "buy_currency", "item1_id", "item2_id", "item3_id", "item4_id", "item5_id"},
            R::kCurrency);
        add("r_attendance", {"reward_id"}, R::kCurrency);
        add("r_ranking_reward", {"reward1_id", "reward2_id", "reward3_id", "reward4_id", "reward5_id"},
            R::kCurrency);
        add("r_event_mission", {"event_id"}, R::kEvent);
        add("r_event_mission", {"mission_stage_id"}, R::kStage);
        add("r_event_mission", {"reward1_id", "reward2_id", "reward3_id"}, R::kCurrency);
        add("r_event_attendance", {"event_id"}, R::kEvent);
        add("r_event_attendance", {"reward_id"}, R::kCurrency);
        add("r_world_rank_price", {"currency_id"}, R::kCurrency);
        add("r_vpoint_shop",
            {"product_id", "buy_currency", "product1_id", "product2_id", "product3_id", "product4_id",
             "product5_id"},
            R::kCurrency);
        add("r_playitem", {"item_id", "buy_currency"}, R::kCurrency);
        add("r_gacha_coupon", {"ticket_id"}, R::kCurrency);
        add("r_ranking_randombox", {"box_id", "reward_id"}, R::kCurrency);
        return m;
    }();
    return refs;
}

template <class Row>
struct TypeOf {
    template <class T>
    FieldType operator()(T Row::*) const {
        // The type is read from the C++ type of the member, so changing a row class changes what
        // the document must hold. Types not listed here fall through to kInt, so a new kind of
        // member needs its own branch.
        if constexpr (std::is_same_v<T, float>)
            return FieldType::kFloat;
        else if constexpr (std::is_same_v<T, std::uint8_t>)
            return FieldType::kByte;
        else if constexpr (std::is_same_v<T, std::string>)
            return FieldType::kText;
        else if constexpr (std::is_same_v<T, DateTime>)
            return FieldType::kDate;
        else
            return FieldType::kInt;
    }
    // These wrappers are not plain member pointers and need their own overloads, as std::visit
    // must be able to call the visitor for each alternative. A DateOnlyText field is still
    // described as a full date-time.
    FieldType operator()(DateOnlyText<Row>) const { return FieldType::kDate; }
    FieldType operator()(FloatSlot<Row>) const { return FieldType::kFloat; }
};

// The keys come from the row class itself; the source carries every one of them, the two the
// client never loads included, so the document stays whole for any reader.
template <class Row>
TableSpec Spec(const char* name, std::vector<std::string> keyFields) {
    TableSpec spec{name, {}, std::move(keyFields)};
    for (const auto& field : Row::Fields()) {
        std::string key(field.Key());
        auto ref = References().find({name, key});
        // Fields keep the order of Row::Fields(). For a table without key fields, the first one
        // names its rows in error messages.
        spec.fields.push_back({key, std::visit(TypeOf<Row>{}, field.member),
                               ref == References().end() ? R::kNone : ref->second});
    }
    return spec;
}

TableSpec FromFile(TableSpec spec, std::string source) {
    // Changes the source alone. The table keeps its name, which the document, the references and
    // FindTable go by.
    spec.source = std::move(source);
    return spec;
}

std::vector<TableSpec> MakeTables() {
    // The order here is the order in which ValidateDocument walks the tables and reports. Key
    // fields must be fields of the row class, because their values are read without a further
    // check. An empty key list, as for r_tip, allows repeated rows; a list of two, as for r_buff,
    // makes only the pair unique.
    return {
        Spec<r_tutorial_stage_info>("r_tutorial_stage_info", {"map_id", "tutorial_id"}),
        Spec<r_tip>("r_tip", {}),
        Spec<r_mission>("r_mission", {"mission_id"}),
        Spec<r_dialogue>("r_dialogue", {"dialogue_id"}),
        Spec<r_stage_info>("r_stage_info", {"stage_id"}),
        Spec<r_gacha_detail>("r_gacha_detail", {"product_id"}),
        Spec<r_currency>("r_currency", {"currency_id"}),
        Spec<r_character_norm>("r_character_norm", {"character_id"}),
        // Level-up costs: what each grade and level of a character needs.
        FromFile(Spec<r_need_piece>("r_need_piece", {"character_grade", "character_level"}),
                 "r_level_up_cost"),
        Spec<r_character_skill>("r_character_skill", {"skill_id"}),
        Spec<r_collection_reward>("r_collection_reward", {"collection_id"}),
        Spec<r_gacha>("r_gacha", {"gacha_id"}),
        Spec<r_item_currency>("r_item_currency", {"currency_id"}),
        Spec<r_package_item>("r_package_item", {"package_id"}),
        Spec<r_landmark_info>("r_landmark_info", {"city_id"}),
        Spec<r_attendance>("r_attendance", {"reward_day"}),
        Spec<r_ranking_reward>("r_ranking_reward", {}),
        Spec<r_buff>("r_buff", {"buff_id", "buff_level"}),
        Spec<r_event>("r_event", {"event_id"}),
        Spec<r_event_mission>("r_event_mission", {"mission_id"}),
        Spec<r_event_attendance>("r_event_attendance", {"reward_day"}),
        Spec<r_world_rank_price>("r_world_rank_price", {"play_count"}),
        Spec<r_vpoint_shop>("r_vpoint_shop", {"product_id"}),
        Spec<r_playitem>("r_playitem", {"item_id"}),
        Spec<r_gacha_coupon>("r_gacha_coupon", {"ticket_id"}),
        Spec<r_ranking_randombox>("r_ranking_randombox", {}),
    };
}

}  // namespace

const std::vector<TableSpec>& ReferenceTables() {
    // The list is const and lives until the program ends, so references to it and the pointers
    // from FindTable stay valid.
    static const std::vector<TableSpec> tables = MakeTables();
    return tables;
}

// Compares the table name, not the source, so r_level_up_cost finds nothing. An unknown name gives
// a null pointer, which the caller must test for.
const TableSpec* FindTable(const std::string& name) {
    for (const auto& t : ReferenceTables())
        if (t.name == name) return &t;
    return nullptr;
}

const char* ToString(FieldType type) {
    // Each text completes the words "must be" in a message. The date wording has to match the form
    // that IsDateText accepts.
    switch (type) {
        case FieldType::kInt:
            return "an integer";
        case FieldType::kFloat:
            return "a number";
        case FieldType::kByte:
            return "a byte (0 to 255)";
        case FieldType::kText:
            return "text";
        case FieldType::kDate:
            return "a date-time text 'yyyy-MM-dd HH:mm:ss'";
    }
    return "?";
}

}  // namespace volix::content
