/*
 * Holds the one shared set of hooks, created empty on first use.
 */
#include "store/StoreHooks.h"

namespace volix {

StoreHooks& StoreHooks::Installed() {
    static StoreHooks hooks;
    return hooks;
}

}  // namespace volix
