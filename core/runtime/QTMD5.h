#pragma once

#include "runtime/KxCore2Global.h"

#include <QString>

class KXCORE2_EXPORT QTMD5
{
public:
    // The file's MD5 as 32 lowercase hex digits; false (out untouched) when it cannot be opened.
    static bool GetFileMd5(const QString &filePath, QString &md5);
};
