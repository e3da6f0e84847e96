#pragma once

#include <QString>

// The export conversion of a page address, so that an exported page needs no Qt resources: an
// address holding "qrc:/" names the resource ":/" + the rest, which is copied once into the
// folder "qrc" under the core's data folder (the rest with every '/' made '_'); the result is
// that file's URL. Other addresses, and a resource that cannot be copied, pass unchanged.
QString exportPageAddress(const QString &address);
