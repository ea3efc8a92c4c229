/*
 * Holds one process-wide maker, empty until assigned through the reference.
 */
#include "board/CharacterOptionLink.h"

namespace volix {

CharacterOptionMaker& InstalledCharacterOptionMaker() {
    static CharacterOptionMaker maker;
    return maker;
}

}  // namespace volix
