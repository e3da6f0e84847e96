/*
 * Builds a directory of departments and users and packs either list into a zip of length-prefixed
 * protobuf records. Records come from generate, from JSON through fromObject, or from callers, and
 * hold their values under wire field numbers, so encodeMessage needs no names. A package is made
 * by encodeRecords, which frames each encoded message, and zipOne, which wraps the bytes in a
 * single archive entry. Packages are built afresh on each call; nothing is cached here.
 */
#include "LocalDirectory.h"

#include <QJsonArray>
#include <QTemporaryDir>
#include <QFile>

#include <minizip/zip.h>

#include <random>

namespace {

// Field numbers of the package messages (the user service's wire format).
const QMap<QString, int> &deptFields()
{
    // Numbers start at 1, so the 0 that QMap::value returns for an unknown name can stand for no
    // such field.
    static const QMap<QString, int> fields {
        { "departmentNumber", 1 }, { "departmentName", 2 }, { "displayName", 3 }, { "mail", 4 },
        { "parentId", 5 }, { "parentName", 6 }, { "personIncharge", 7 }, { "ostyle", 8 },
        { "isRoot", 9 }, { "displayId", 10 }, { "modifytimestamp", 11 },
        { "departmentNameEn", 13 }, { "displayNameEn", 14 },
    };
    return fields;
}

const QMap<QString, int> &userFields()
{
    // displayId is absent: fromObject takes it before this lookup and stores it as a number.
    static const QMap<QString, int> fields {
        { "uid", 1 }, { "cn", 2 }, { "companyname", 3 }, { "companynumber", 4 },
        { "departmentname", 5 }, { "departmentnumber", 6 }, { "employeenumber", 8 },
        { "empstatus", 9 }, { "gender", 10 }, { "mail", 11 }, { "manager", 12 }, { "mobile", 13 },
        { "position", 15 }, { "positionname", 16 }, { "py", 18 }, { "telephonenumber", 20 },
        { "contactExtras", 22 }, { "extras", 23 }, { "appKey", 24 }, { "en", 26 },
        { "departmentnameEn", 27 }, { "positionnameEn", 28 },
    };
    return fields;
}

// Base-128 varint, lowest seven bits first, with the high bit set on each byte but the last: 300
// gives AC 02. The do loop makes 0 come out as one zero byte.
void putVarint(QByteArray &out, uint64_t value)
{
    do {
        uint8_t byte = value & 0x7f;
        value >>= 7;
        if (value)
            byte |= 0x80;
        out.append(char(byte));
    } while (value);
}

CLocalDirectory::Record fromObject(const QJsonObject &object, const QMap<QString, int> &fields)
{
    CLocalDirectory::Record record;
    for (auto it = object.constBegin(); it != object.constEnd(); ++it) {
        // Compares addresses, which works because each table is one static object; passing a copy
        // of the user table would lose displayId.
        if (&fields == &userFields() && it.key() == QLatin1String("displayId")) {
            record.hasDisplayId = true;
            record.displayId = int32_t(it.value().toInt());
            continue;
        }
        const int number = fields.value(it.key());
        if (!number)
            continue;
        const QJsonValue v = it.value();
        // Values that are not strings are stored as decimal text: 12 becomes "12" and true becomes
        // "1".
        record.texts.insert(number,
            v.isString() ? v.toString().toUtf8() : QByteArray::number(v.toVariant().toLongLong()));
    }
    return record;
}

} // namespace

CLocalDirectory CLocalDirectory::generate(int departments, int users, uint32_t seed)
{
    static const char *const surnames[] = { "张", "王", "李", "赵", "刘", "陈", "杨", "黄", "周", "吴" };
    static const char *const surnamePy[]
        = { "zhang", "wang", "li", "zhao", "liu", "chen", "yang", "huang", "zhou", "wu" };
    static const char *const given[] = { "伟", "芳", "娜", "敏", "静", "丽", "强", "磊", "军", "洋" };
    static const char *const givenPy[]
        = { "wei", "fang", "na", "min", "jing", "li", "qiang", "lei", "jun", "yang" };
    static const char *const positions[] = { "Engineer", "Manager", "Analyst", "Designer" };

    // One generator feeds every draw in turn, so equal arguments give equal directories. Adding,
    // dropping or reordering a random() call changes the values drawn after it.
    std::mt19937 random(seed);
    CLocalDirectory dir;
    for (int i = 1; i <= departments; ++i) {
        const QByteArray number = QByteArray::number(i);
        // Departments 2 to 9 get parent 1, 10 to 17 get parent 2, and so on; the root has parent
        // 0, for which no record is generated.
        const QByteArray parent = i == 1 ? QByteArray("0") : QByteArray::number((i - 2) / 8 + 1);
        Record dept;
        dept.texts.insert(1, number);
        dept.texts.insert(2, "部门" + number);
        dept.texts.insert(3, "部门" + number);
        dept.texts.insert(4, "dept" + number + "@velka.test");
        dept.texts.insert(5, parent);
        dept.texts.insert(6, "部门" + parent);
        dept.texts.insert(9, i == 1 ? "1" : "0");
        dept.texts.insert(10, QByteArray::number(int(random() % 1000)));
        dept.texts.insert(11, "2026-01-02 10:00:00");
        dept.texts.insert(13, "Department " + number);
        dept.texts.insert(14, "Dept " + number);
        dir.m_depts.append(dept);
    }
    for (int i = 1; i <= users; ++i) {
        const int s = int(random() % 10), g1 = int(random() % 10), g2 = int(random() % 10);
        const QByteArray uid = QByteArray("u") + QByteArray::number(i).rightJustified(6, '0');
        // Departments are numbered from 1, hence the + 1. With no departments the user gets "0"
        // and no number is drawn, which also avoids a modulo by zero.
        const QByteArray dept = QByteArray::number(departments ? int(random() % departments) + 1 : 0);
        const int position = int(random() % 4);
        Record user;
        user.texts.insert(1, uid);
        user.texts.insert(2, QByteArray(surnames[s]) + given[g1] + given[g2]);
        user.texts.insert(3, "Velka Test Enterprise");
        user.texts.insert(4, "C1");
        user.texts.insert(5, "部门" + dept);
        user.texts.insert(6, dept);
        user.hasDisplayId = true;
        user.displayId = int32_t(random() % 10000);
        user.texts.insert(8, "E" + QByteArray::number(i));
        user.texts.insert(9, i % 50 == 0 ? "4" : "1");
        user.texts.insert(10, i % 2 ? "m" : "f");
        user.texts.insert(11, uid + "@velka.test");
        user.texts.insert(12, "boss" + dept);
        user.texts.insert(13, "138" + QByteArray::number(i).rightJustified(8, '0'));
        user.texts.insert(15, "P" + QByteArray::number(position));
        user.texts.insert(16, positions[position]);
        // Uses the same indexes as the Chinese name, so the name and spelling arrays must stay in
        // step: 0, 1, 2 gives 张芳娜 and zhangfangna.
        user.texts.insert(18, QByteArray(surnamePy[s]) + givenPy[g1] + givenPy[g2]);
        user.texts.insert(20, "010" + QByteArray::number(i).rightJustified(8, '0'));
        user.texts.insert(22,
            "{\"short_tel\":\"6" + QByteArray::number(i) + "\",\"short_phone\":\"8"
                + QByteArray::number(i) + "\",\"address\":\"Room " + QByteArray::number(i % 900)
                + "\"}");
        user.texts.insert(26, "User " + QByteArray::number(i));
        user.texts.insert(27, "Department " + dept);
        user.texts.insert(28, positions[position]);
        dir.m_users.append(user);
    }
    return dir;
}

CLocalDirectory CLocalDirectory::fromJson(const QJsonObject &directory)
{
    const QJsonObject generator = directory.value(QStringLiteral("generate")).toObject();
    CLocalDirectory dir;
    if (!generator.isEmpty()) {
        dir = generate(generator.value(QStringLiteral("departments")).toInt(),
            generator.value(QStringLiteral("users")).toInt(),
            uint32_t(generator.value(QStringLiteral("seed")).toInt(20260101)));
    }
    // Listed records go after the generated ones, so a damaged record's number counts the
    // generated records first.
    for (const QJsonValue &v : directory.value(QStringLiteral("departments")).toArray())
        dir.m_depts.append(fromObject(v.toObject(), deptFields()));
    for (const QJsonValue &v : directory.value(QStringLiteral("users")).toArray())
        dir.m_users.append(fromObject(v.toObject(), userFields()));
    return dir;
}

// Texts go out in ascending field number, the order QMap iterates in, and displayId comes last.
// Each value follows a key, the field number shifted left by three plus the wire type: 10 for text
// field 1, 56 for the number in field 7. A negative displayId takes ten bytes.
QByteArray CLocalDirectory::encodeMessage(const Record &record)
{
    QByteArray out;
    for (auto it = record.texts.constBegin(); it != record.texts.constEnd(); ++it) {
        if (it.key() == 7)
            continue;
        putVarint(out, (uint64_t(it.key()) << 3) | 2);
        putVarint(out, uint64_t(it.value().size()));
        out.append(it.value());
    }
    if (record.hasDisplayId) {
        putVarint(out, (7u << 3) | 0);
        // A negative int32 travels as its 64-bit two's complement.
        putVarint(out, uint64_t(int64_t(record.displayId)));
    }
    return out;
}

QByteArray CLocalDirectory::encodeRecords(const QList<Record> &records, int damagedRecord)
{
    QByteArray out;
    for (int i = 0; i < records.size(); ++i) {
        // Field 1 with wire type 7, which no message has.
        const QByteArray message = i + 1 == damagedRecord ? QByteArray("\x0f\xff\xff", 3)
                                                          : encodeMessage(records.at(i));
        // The length is right for a damaged record too, so a reader can step over its three bytes
        // and find the next record.
        putVarint(out, uint64_t(message.size()));
        out.append(message);
    }
    return out;
}

QByteArray CLocalDirectory::zipOne(const QString &entryName, const QByteArray &contents)
{
    // The directory and the archive in it are deleted when this goes out of scope, so the bytes
    // are read back before returning.
    QTemporaryDir dir;
    if (!dir.isValid())
        return QByteArray();
    const QByteArray path = QFile::encodeName(dir.filePath(QStringLiteral("package.zip")));
    zipFile zip = zipOpen64(path.constData(), APPEND_STATUS_CREATE);
    if (!zip)
        return QByteArray();
    zip_fileinfo info {};
    bool ok = zipOpenNewFileInZip64(zip, entryName.toUtf8().constData(), &info, nullptr, 0,
                  nullptr, 0, nullptr, Z_DEFLATED, Z_DEFAULT_COMPRESSION, 1)
        == ZIP_OK;
    ok = ok && zipWriteInFileInZip(zip, contents.constData(), unsigned(contents.size())) == ZIP_OK;
    // The close calls stand left of && so that they run even after a failure and the zip handle is
    // released.
    ok = zipCloseFileInZip(zip) == ZIP_OK && ok;
    // Writes the archive's central directory, so the file can be read only after this.
    ok = zipClose(zip, nullptr) == ZIP_OK && ok;
    if (!ok)
        return QByteArray();
    QFile file(QFile::decodeName(path));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QByteArray CLocalDirectory::departmentPackage(int damagedRecord) const
{
    return zipOne(QStringLiteral("DEPT_1/orgDept.dat"), encodeRecords(m_depts, damagedRecord));
}

QByteArray CLocalDirectory::userPackage(int damagedRecord) const
{
    return zipOne(QStringLiteral("EMP_1/orgUser.dat"), encodeRecords(m_users, damagedRecord));
}
