#pragma once

#include "foundation/ClientGlobals.h"

namespace kxtools {

// A pixel size of the capture windows at the UI factor, truncated.
inline int scaled(int pixels)
{
    return int(pixels * KxClient::uiFactor());
}

} // namespace kxtools
