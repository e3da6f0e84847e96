#pragma once

#include "runtime/KxCore2Global.h"

#include <QList>
#include <QString>

namespace IM {
namespace OrgDept {
class Dept;
}
namespace OrgUser {
class User;
}
} // namespace IM

// Turns a downloaded directory package into its records: unpacks the archive below the folder,
// reads the first file as length-prefixed protobuf records and removes what it extracted.
// A damaged record ends the package; the records before it are returned and *complete is false.
class KXCORE2_EXPORT COrgPackageReader
{
public:
    static COrgPackageReader *GetInstance();

    // Appends one new message per record (owned by the caller). 0, or -1 when the archive
    // yields no file.
    int getDept(QList<IM::OrgDept::Dept *> &list, const QString &zipPath, const QString &folder,
        bool *complete = nullptr);
    int getDeptUser(QList<IM::OrgUser::User *> &list, const QString &zipPath, const QString &folder,
        bool *complete = nullptr);

    // Deletes an extracted file, and its folder when that lies below the given folder, is named
    // with EMP_ (or else DEPT_) and is empty. Returns true.
    bool removeFiles(const QString &path, const QString &folder);

    // Parses the records of a buffer into the list; false when a record was damaged (the ones
    // before it are in the list).
    static bool readDeptRecords(const char *data, qint64 size, QList<IM::OrgDept::Dept *> &list);
    static bool readUserRecords(const char *data, qint64 size, QList<IM::OrgUser::User *> &list);

private:
    COrgPackageReader() = default;
};
