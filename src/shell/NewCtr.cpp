#include "shell/NewCtr.h"

#include "core/PlayerRows.h"

namespace volix {

void NewCtr::UpdateNewMark() {}
void NewCtr::UpdateNewMailBox() {}
void NewCtr::UpdateNewCharacter() {}
void NewCtr::UpdateNewMission() {}
void NewCtr::UpdateNewCollection() {}
void NewCtr::UpdateNewPlanner() {}
void NewCtr::UpdateNewEventMission() {}
void NewCtr::CheckNewEventReward() {}
bool NewCtr::CollectionIsNew(const p_collection_newcheck&) {
    return false;
}
bool NewCtr::EventTableIsNew(const p_newcheck&) {
    return false;
}
void NewCtr::FindBadges() {}

}  // namespace volix
