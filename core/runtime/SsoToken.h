#pragma once

#include "runtime/KxCore2Global.h"

#include <string>

// Line length of the token's base64 text; tokens are far shorter, so it is one line.
constexpr size_t kSsoTokenLineLength = 70000;

// The portal's single-sign-on token: DES-ECB over `data` with PKCS#5 padding under the 8-byte
// `key`, then base64. The key comes from the caller (an installation setting) and is never
// kept. A key shorter than 8 bytes gives an empty text.
KXCORE2_EXPORT std::string encryptSsoToken(const std::string &data, const std::string &key);
