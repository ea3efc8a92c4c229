/*
 * Keeps one shared set of hooks, created on first use.
 */
#include "shell/ShellHooks.h"

namespace volix {

ShellHooks& ShellHooks::Installed() {
    static ShellHooks hooks;
    return hooks;
}

}  // namespace volix
