/*
 * Builds one fixed set of cipher keys for tests, with table entries that spell out their own hour,
 * minute or second, so that a wrong look-up can be read straight from the resulting IV.
 */
#pragma once

#include <cstdio>

#include "core/Cipher.h"

namespace volix::test {

// Recognisable key material: the reply IV of 23:59:59 reads "s59xyzh23abm59cd".
inline CipherKeys MakeTestCipherKeys() {
    CipherKeys keys;
    keys.aesKey = "0123456789abcdef0123456789ABCDEF";
    keys.salt = "fixed-iv-16bytes";
    char buf[16];
    for (int h = 0; h < 24; ++h) {
        std::snprintf(buf, sizeof buf, "h%02dab", h);
        keys.saltByHour[h] = buf;
    }
    for (int m = 0; m < 60; ++m) {
        std::snprintf(buf, sizeof buf, "m%02dcd", m);
        keys.saltByMinute[m] = buf;
        std::snprintf(buf, sizeof buf, "s%02dxyz", m);
        keys.saltBySecond[m] = buf;
    }
    return keys;
}

}  // namespace volix::test
