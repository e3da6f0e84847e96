#pragma once

// KxPlatform is a static library that KxCore2 links in whole. Its entry points are exported from
// KxCore2, so the core, the client and the tests share one set of platform objects; a program
// that links KxCore2 must not link KxPlatform a second time (it would get its own copies).
#define KXPLATFORM_EXPORT __attribute__((visibility("default")))
