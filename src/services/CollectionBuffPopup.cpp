/*
 * Opens the popup that lists the collection buffs and how far the player has come with them. It
 * counts the owned characters, lets ClassifyCollectionBuffs turn that count and the buff table
 * into entries, and rebuilds the grid with a row for each. A row is filled by the installed hook
 * or, without one, by a plain fallback. Absent child objects are skipped, and only a popup that
 * fails to open makes the call return false.
 */
#include <cstdio>
#include <string>
#include <vector>

#include "core/CollectionBuff.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "services/EffectManager.h"
#include "services/PopUpManager.h"
#include "ui/Find.h"
#include "ui/Label.h"
#include "ui/Layout.h"
#include "ui/Prefab.h"

namespace volix {

namespace {

using engine::GameObject;

// These names must match the row prefab's children, since they choose the visible child and also
// begin the label paths. NEXT is the one whose child has a longer name, "NextNeed".
const char* StateChild(BUFF_STATE state) {
    switch (state) {
        case BUFF_STATE::LEVEL_UP:
            return "LevelUp";
        case BUFF_STATE::MAX:
            return "Max";
        case BUFF_STATE::NORMAL:
            return "Normal";
        case BUFF_STATE::LOCK:
            return "Lock";
        case BUFF_STATE::NEW:
            return "New";
        case BUFF_STATE::NEXT:
            return "NextNeed";
    }
    return "";
}

std::string Percent(float value) {
    char text[32];
    // %g drops trailing zeros: 5 becomes "+5%" and 2.5 becomes "+2.5%".
    std::snprintf(text, sizeof text, "+%g%%", value);
    return text;
}

void SetLabel(GameObject& row, const std::string& path, const std::string& text) {
    // A missing object or label is passed over, so a state's child need not have all the labels
    // that the caller fills.
    if (GameObject* o = row.Find(path)) {
        if (auto* label = o->Get<ui::Label>()) label->SetText(text);
    }
}

// Until the characters' row controller is installed, a row shows its state's child with the name,
// the value (after the level below's, when it rose) and the characters it needs.
void ShowBuffRowPlainly(GameObject& row, const r_buff& buff, BUFF_STATE state,
                        const std::vector<r_buff>& rows, int owned) {
    const std::string shown = StateChild(state);
    for (const char* child : {"LevelUp", "Max", "Normal", "Lock", "New", "NextNeed"}) {
        if (GameObject* o = ui::Find<GameObject>(row, child)) o->SetActive(shown == child);
    }
    // Stays 0 when no row of the same kind is one level lower. Level 3 worth 5 above level 2 worth
    // 3 reads "+3% ▶ +5%", while a lowest level starts from "+0%".
    float below = 0;
    for (const r_buff& other : rows) {
        if (other._buff_kind() == buff._buff_kind() && other._buff_level() == buff._buff_level() - 1)
            below = other._buff_value();
    }
    SetLabel(row, shown + "/Name", buff._buff_name());
    SetLabel(row, shown + "/Value", Percent(buff._buff_value()));
    SetLabel(row, shown + "/BeforeValue", Percent(below) + " ▶ " + Percent(buff._buff_value()));
    SetLabel(row, shown + "/CharacterCount",
             std::to_string(owned) + "/" + std::to_string(buff._buff_condition()));
}

}  // namespace

bool PopUpManager::PopUp_CollectionBuffUp(PopupCallback aEvent) {
    GameObject* popup = Open("PF_PopupCollectionBuff", "collection buffs", &aEvent);
    if (popup == nullptr) return false;
    const engine::Vector3 origin{0, 0, 0};
    Place(*popup, &origin, kRewardLayer);

    // Rows at level 0 are in the list but do not count as owned.
    int owned = 0;
    for (const p_character_info& row : List(&PopupData::PlayerCharacterInfoList)) {
        if (row._character_level() > 0) ++owned;
    }
    const int total = static_cast<int>(List(&PopupData::RefCharacterNorm).size());
    if (GameObject* count = ui::Find<GameObject>(*popup, "Panel/CharacterBG/Label")) {
        if (auto* label = count->Get<ui::Label>()) {
            // The bracketed code colours only the owned count and [-] ends it, so 12 of 40 shows a
            // highlighted 12 before a plain "/40".
            label->SetText("[FFEF3B]" + std::to_string(owned) + "[-]/" + std::to_string(total));
            label->SetOutline(ui::Color::Bytes(87, 78, 61, 255));
        }
    }

    const CollectionBuffList list = ClassifyCollectionBuffs(List(&PopupData::RefBuff), owned);
    if (GameObject* grid = ui::Find<GameObject>(*popup, "Panel/Background/Grid")) {
        for (std::size_t i = 0; i < grid->ChildCount(); ++i) {
            // Hidden at once because the old rows stay in the grid until the frame ends and would
            // show among the new ones. That delay is also what lets this loop go on by index.
            grid->Child(i)->SetActive(false);
            engine::Destroy(grid->Child(i));
        }
        // Destroyed children go at the end of the frame; the new rows come after them.
        const int guiLayer = GetEngine().NameToLayer("GUI");
        for (const CollectionBuffEntry& entry : list.entries) {
            GameObject* row = ui::Instantiate("PF_CollectionBuffItem", grid);
            // The same prefab serves each entry, so one failure ends the loop; the popup still
            // opens with the rows made so far.
            if (row == nullptr) break;
            if (guiLayer >= 0) row->SetLayer(guiLayer);
            row->SetName(entry.buff._buff_name() + "/" + std::to_string(entry.buff._buff_level()));
            if (hooks.initBuffRow) {
                hooks.initBuffRow(*row, entry.buff, entry.state, false);
            } else {
                ShowBuffRowPlainly(*row, entry.buff, entry.state, List(&PopupData::RefBuff), owned);
            }
        }
        // Set once after the last row, so the grid is laid out with the complete set.
        if (auto* layout = grid->Get<ui::Grid>()) layout->repositionNow = true;
    }
    engine::LogInfo("popup: collection buffs reached " + std::to_string(list.reached) + ", locked " +
                    std::to_string(list.locked));

    if (GameObject* go = ui::Find<GameObject>(*popup, "Panel/GoButton")) {
        buttonClose = go;
        WireClose(go, aEvent);
    }
    RegisterEvent();
    OpenEffect();
    return true;
}

void PopUpManager::OpenEffect() {
    // Does nothing when there is no popup object, so it has to come after the popup has been
    // opened.
    if (GameObject* popup = popupObject.Get())
        StartRoutine(EffectManager::Ins().OpenWindowEffect(popup, false));
}

}  // namespace volix
