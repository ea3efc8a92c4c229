/*
 * Holds the one shared set of hooks, created on first use.
 */
#include "play/PlayHooks.h"

namespace volix {

PlayHooks& PlayHooks::Ins() {
    static PlayHooks hooks;
    return hooks;
}

}  // namespace volix
