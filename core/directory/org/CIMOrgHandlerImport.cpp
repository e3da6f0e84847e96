// The import of the directory packages, on the organisation pool's thread.
#include "directory/db/ImDbDatabase.h"
#include "directory/db/tb_org_deptTable.h"
#include "directory/db/tb_org_userTable.h"
#include "directory/org/CIMOrgHandler.h"
#include "directory/org/CIMOrgModel.h"
#include "directory/org/IDirectoryHost.h"
#include "directory/org/OrgLog.h"
#include "directory/package/COrgPackageReader.h"
#include "directory/pb/IM.OrgDept.pb.h"
#include "directory/pb/IM.OrgUser.pb.h"
#include "directory/types/CIMOrgEvents.h"
#include "runtime/CIMEventBus.h"

#include <QElapsedTimer>
#include <QFile>
#include <QHash>
#include <QSaveFile>

#include <cstring>

namespace {

const int kUserCommitEvery = 50000;

QString packageFileName(int kind)
{
    switch (kind) {
    case ORG_PACKAGE_DEPT_FULL:
        return QStringLiteral("orgDept");
    case ORG_PACKAGE_DEPT_UPDATE:
        return QStringLiteral("deptUpdate");
    case ORG_PACKAGE_USER_FULL:
        return QStringLiteral("orgUser");
    default:
        return QStringLiteral("userUpdate");
    }
}

QString utf8(const std::string &text)
{
    return QString::fromUtf8(text.data(), int(text.size()));
}

// Whether the bytes are UTF-8 as QString::fromUtf8 takes it without replacing anything:
// no stray or missing continuation bytes, no overlong forms, no surrogates, nothing past U+10FFFF.
bool isUtf8(const char *data, int size)
{
    const auto *p = reinterpret_cast<const unsigned char *>(data);
    const unsigned char *end = p + size;
    while (p < end) {
        // Eight plain ASCII bytes at a time: most of a directory is.
        if (end - p >= 8) {
            quint64 word;
            std::memcpy(&word, p, sizeof word);
            if ((word & 0x8080808080808080ull) == 0) {
                p += 8;
                continue;
            }
        }
        const unsigned char c = *p;
        if (c < 0x80) {
            ++p;
            continue;
        }
        int more = 0;
        uint u = 0;
        if (c >= 0xC2 && c <= 0xDF) {
            more = 1;
            u = c & 0x1F;
        } else if (c >= 0xE0 && c <= 0xEF) {
            more = 2;
            u = c & 0x0F;
        } else if (c >= 0xF0 && c <= 0xF4) {
            more = 3;
            u = c & 0x07;
        } else {
            return false;
        }
        if (end - p <= more)
            return false;
        for (int i = 1; i <= more; ++i) {
            if ((p[i] & 0xC0) != 0x80)
                return false;
            u = (u << 6) | (p[i] & 0x3F);
        }
        if ((more == 2 && (u < 0x800 || (u >= 0xD800 && u <= 0xDFFF)))
            || (more == 3 && (u < 0x10000 || u > 0x10FFFF)))
            return false;
        p += more + 1;
    }
    return true;
}

// Sets or clears the marker that makes the next refresh a full one; false when it could not be
// set (the next refresh may then take an update for a whole directory).
bool markIncomplete(bool incomplete)
{
    const QString path = CIMOrgHandler::incompleteMarkerPath();
    if (!incomplete) {
        if (QFile::exists(path) && !QFile::remove(path))
            qCWarning(lcKxOrg).noquote() << "cannot remove the directory's marker" << path;
        return true;
    }
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write("1") != 1 || !file.commit()) {
        qCWarning(lcKxOrg).noquote()
            << "cannot write the directory's marker" << path << ":" << file.errorString();
        return false;
    }
    return true;
}

// The package file, whole or not at all: a short write keeps the one before.
bool savePackage(const QString &path, const QByteArray &bytes, int size)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        qCWarning(lcKxOrg).noquote()
            << "OrgBufferFunc error: cannot write" << path << ":" << file.errorString();
        return false;
    }
    const qint64 written = file.write(bytes);
    qCDebug(lcKxOrg, "nDataLen = %d, task size = %d", int(written), size);
    if (written <= 0 || written != size || !file.commit()) {
        qCWarning(lcKxOrg).noquote()
            << "OrgBufferFunc error: the package" << path << "is not"
            << "written whole (" << written << "of" << size << "bytes):" << file.errorString();
        file.cancelWriting();
        return false;
    }
    return true;
}

} // namespace

void CIMOrgHandler::bufferHandle(void *data)
{
    auto *task = static_cast<OrgPackageTask *>(data);
    if (!task)
        return;
    const int kind = task->kind;
    const QString text = task->text;
    const int generation = task->generation;
    // What this package did to its refresh: applied only when the refresh is still this one.
    bool failed = false;
    bool incomplete = false;
    bool usersImported = false;
    {
        QMutexLocker lock(&m_hOrgMutex);
        const bool deptKind = kind == ORG_PACKAGE_DEPT_FULL || kind == ORG_PACKAGE_DEPT_UPDATE;
        if (deptKind)
            clearDeptMap();
        else
            clearUserMap();
        ImDbDatabase *db = kxdir::orgDatabase();
        const QString folder = db->getDbDir();
        const QString path = folder + packageFileName(kind);
        const bool saved = savePackage(path, task->bytes, task->size);

        QList<IM::OrgDept::Dept *> depts;
        QList<IM::OrgUser::User *> users;
        bool complete = true;
        int read = 0;
        if (saved && kind == ORG_PACKAGE_DEPT_FULL)
            read = COrgPackageReader::GetInstance()->getDept(depts, path, folder, &complete);
        else if (saved && kind == ORG_PACKAGE_USER_FULL)
            read = COrgPackageReader::GetInstance()->getDeptUser(users, path, folder, &complete);
        qCDebug(lcKxOrg) << "unzip finish";
        {
            QMutexLocker state(&m_stateMutex);
            m_state.orgFetched = false;
        }

        const bool fullKind = kind == ORG_PACKAGE_DEPT_FULL || kind == ORG_PACKAGE_USER_FULL;
        // Nothing usable in a full package: the stored directory stays as it was.
        const bool unreadable = fullKind
            && (!saved || task->bytes.isEmpty() || read < 0
                || (!complete && depts.isEmpty() && users.isEmpty()));
        const bool opened = db->init() && db->isOpen();
        if (!opened || unreadable) {
            qDeleteAll(depts);
            qDeleteAll(users);
            failed = true;
            if (unreadable) {
                qCWarning(lcKxOrg).noquote() << "directory package" << packageFileName(kind)
                                             << "is unreadable; the stored directory is kept";
                incomplete = true;
            } else {
                qCWarning(lcKxOrg) << "org.db does not open; the package is not imported";
            }
        } else if (kind == ORG_PACKAGE_DEPT_FULL) {
            incomplete = !complete;
            if (!insertDeptData(&depts)) {
                failed = true;
                incomplete = true;
            }
        } else if (kind == ORG_PACKAGE_USER_FULL) {
            incomplete = !complete;
            insertUserData(&users);
            usersImported = true;
        }
        delete task;
    }

    bool end = false;
    {
        QMutexLocker state(&m_stateMutex);
        if (generation == m_state.generation) {
            if (failed)
                m_state.code = CODE_FAILED;
            m_state.incomplete = m_state.incomplete || incomplete;
            m_state.usersImported = m_state.usersImported || usersImported;
            if (kind == ORG_PACKAGE_DEPT_FULL || kind == ORG_PACKAGE_DEPT_UPDATE)
                m_state.deptDone = true;
            else
                m_state.userDone = true;
            end = m_state.deptDone && m_state.userDone && !m_state.stopped
                && m_state.phase == RefreshState::Importing;
        }
    }
    if (end)
        endRefresh(generation, kind, text);
}

void CIMOrgHandler::endRefresh(int generation, int kind, const QString &text)
{
    int code = CODE_DONE;
    bool usersImported = false;
    bool incomplete = false;
    {
        QMutexLocker state(&m_stateMutex);
        if (generation != m_state.generation || m_state.stopped)
            return;
        // From here a refresh asked for waits for the write instead of stopping it.
        m_state.phase = RefreshState::Writing;
        m_state.orgFetched = true;
        code = m_state.code;
        usersImported = m_state.usersImported;
        incomplete = m_state.incomplete;
    }
    qCDebug(lcKxOrg) << "clear dept";
    {
        QMutexLocker lock(&m_hOrgMutex);
        clearDeptMap();
    }
    qCDebug(lcKxOrg) << "clear dept end";
    auto *refresh = new CIMOrgRefreshEvent();
    refresh->setErrorCode(code);
    refresh->setUserParam(text);
    CIMEventBus::GetInstance()->postEvent(refresh);

    const bool fullKind = kind == ORG_PACKAGE_DEPT_FULL || kind == ORG_PACKAGE_USER_FULL;
    bool written = true;
    if (fullKind && usersImported)
        written = commitUserDataToDB();
    const bool stopped = stopRequested();
    if (!written && !stopped)
        code = CODE_FAILED;
    if (fullKind) {
        // Users that did not all go in leave the stored ones: the next refresh is full.
        incomplete = incomplete || !written;
        if (incomplete || code == CODE_DONE)
            markIncomplete(incomplete);
    }
    {
        QMutexLocker state(&m_stateMutex);
        m_state.usersWritten = true;
    }
    // Nothing reads the users any more: the flags start on the database pool while their
    // objects are freed here. A write that failed leaves the stored users and their flags.
    if (written) {
        if (CIMOrgModel *model = kxdir::orgModel())
            model->setUserDispFlag();
    }
    {
        QMutexLocker lock(&m_hOrgMutex);
        qCDebug(lcKxOrg) << "clear user";
        clearUserMap();
        qCDebug(lcKxOrg) << "clear org count end";
    }
    qCDebug(lcKxOrg) << "clear map end";
    if (written)
        kxdir::setOrgRoleChanged(false);
    // The end is this object's: applied on its thread, for this refresh only.
    QMetaObject::invokeMethod(
        this,
        [this, generation, code, stopped, text] { applyEnd(generation, code, stopped, text); },
        Qt::QueuedConnection);
}

void CIMOrgHandler::dept2Map(void *data, QMap<QString, CIMOrgDeptParam *> &map)
{
    const auto &list = *static_cast<QList<IM::OrgDept::Dept *> *>(data);
    for (const IM::OrgDept::Dept *message : list) {
        auto *dept = new CIMOrgDeptParam;
        dept->setDepartmentNumber(utf8(message->departmentnumber()));
        dept->setParentId(utf8(message->parentid()));
        delete map.value(dept->departmentNumber());
        map.insert(dept->departmentNumber(), dept);
    }
}

bool CIMOrgHandler::insertDeptData(void *data)
{
    auto &list = *static_cast<QList<IM::OrgDept::Dept *> *>(data);
    qCDebug(lcKxOrg) << "insertDeptData begin!";
    dept2Map(data, m_deptMap);
    qCDebug(lcKxOrg, "insertDeptData begin! rsp.size()=%d", int(list.size()));
    QMap<QString, QString> include;
    QMap<QString, QString> exclude;
    getDeptRoleMap(include, exclude, true);
    // The rules each department is tested against, read once for the whole package.
    QMap<QString, QString> ownInclude;
    QMap<QString, QString> ownExclude;
    getDeptRoleMap(ownInclude, ownExclude, false);
    for (const IM::OrgDept::Dept *message : qAsConst(list)) {
        const QString number = utf8(message->departmentnumber());
        if (CIMOrgDeptParam *dept = m_deptMap.value(number))
            dept->setParentDeptList(ancestorsOf(m_deptMap, number));
    }
    qCDebug(lcKxOrg, "insertDeptData begin ---2 ! rsp.size()=%d", int(list.size()));

    ImDbDatabase *db = kxdir::orgDatabase();
    tb_org_deptTable *table = db->gettb_org_deptTable();
    // The old departments go in the same transaction as the new ones come: a write that fails
    // or stops leaves them as they were.
    const bool begun = db->beginTransaction();
    if (!begun)
        qCWarning(lcKxOrg) << "the departments' transaction does not begin; they are not written";
    bool ok = begun && table->deleteAll();
    const bool stopped = !ok || stopRequested();
    for (IM::OrgDept::Dept *message : qAsConst(list)) {
        const QString number = utf8(message->departmentnumber());
        if (!ok || stopped || stopRequested()) {
            delete message;
            continue;
        }
        if (!deptVisible(number, ownInclude, ownExclude) && !include.contains(number)) {
            delete m_deptMap.take(number);
            delete message;
            continue;
        }
        tb_org_deptRecord record;
        record.setdepartmentName(utf8(message->departmentname()));
        record.setdepartmentNumber(number);
        record.setdisplayId(utf8(message->displayid()));
        record.setdisplayName(utf8(message->displayname()));
        record.setisRoot(utf8(message->isroot()));
        record.setmail(utf8(message->mail()));
        record.setmodifytimestamp(utf8(message->modifytimestamp()));
        record.setostyle(utf8(message->ostyle()));
        record.setparentId(utf8(message->parentid()));
        record.setparentName(utf8(message->parentname()));
        record.setpersonIncharge(utf8(message->personincharge()));
        record.setdepartmentNameEn(utf8(message->departmentnameen()));
        record.setdisplayNameEn(utf8(message->displaynameen()));
        const CIMOrgDeptParam *dept = m_deptMap.value(number);
        record.setparentDeptList(dept ? dept->parentDeptList() : QStringList());
        // A row that cannot go in is logged by the table and left out.
        table->add(record);
        delete message;
    }
    list.clear();
    if (ok && !stopRequested()) {
        ok = db->commitTransaction();
        if (!ok)
            qCWarning(lcKxOrg) << "the departments could not be committed; the stored ones stay";
    } else {
        ok = false;
    }
    if (!ok && begun)
        db->rollbackTransaction();
    qCDebug(lcKxOrg) << "insertDeptData end!";
    return ok;
}

void CIMOrgHandler::insertUserData(void *data)
{
    auto &list = *static_cast<QList<IM::OrgUser::User *> *>(data);
    QMap<QString, QString> include;
    QMap<QString, QString> exclude;
    getUserRoleMap(include, exclude);
    QElapsedTimer timer;
    timer.start();
    qCDebug(lcKxOrg, "insertUserData begin size=%d", int(list.size()));
    qCDebug(lcKxOrg, "insertUserData begin size=%d m_bDestory = %d!", int(list.size()),
        int(stopRequested()));
    const std::string ownAppKey = kxdir::appKey().toStdString();
    // Visibility is a property of the department: each is asked once, found by its bytes,
    // under the rules read once for the package.
    QHash<QByteArray, bool> visible;
    QMap<QString, QString> deptInclude;
    QMap<QString, QString> deptExclude;
    getDeptRoleMap(deptInclude, deptExclude, false);
    // The pooled texts of the user before: users of one department follow one another.
    const OrgPooledText *previous[OrgImportedUser::Pooled] = {};
    bool stopped = false;
    int n = 0;
    for (IM::OrgUser::User *message : qAsConst(list)) {
        // Asked now and then: a stop is for the whole package.
        if (!stopped && n++ % 256 == 0)
            stopped = stopRequested();
        if (stopped) {
            delete message;
            continue;
        }
        const std::string &departmentBytes = message->departmentnumber();
        const QByteArray departmentKey
            = QByteArray::fromRawData(departmentBytes.data(), int(departmentBytes.size()));
        auto known = visible.constFind(departmentKey);
        if (known == visible.constEnd()) {
            known = visible.insert(QByteArray(departmentBytes.data(), int(departmentBytes.size())),
                deptVisible(utf8(departmentBytes), deptInclude, deptExclude));
        }
        const bool keep = *known ? exclude.isEmpty() || !exclude.contains(utf8(message->uid()))
                                 : !include.isEmpty() && include.contains(utf8(message->uid()));
        if (!keep) {
            delete message;
            continue;
        }
        // The user keeps the record.
        m_userMap.append(importedUser(message, ownAppKey, previous));
    }
    list.clear();
    qCDebug(lcKxOrg, "insertUserData  end time=%d", int(timer.elapsed()));
    qCDebug(lcKxOrg, "insertUserData end size:%d!", int(m_userMap.size()));
}

static_assert(int(tb_org_userRecord::ColumnCount) == int(OrgImportedUser::Columns),
    "a user row has 26 texts");

namespace {

// The column of each pooled text, in the order of the cache.
const int kPooledColumns[OrgImportedUser::Pooled] = {
#define KX_POOL_COLUMN(name, Setter) tb_org_userRecord::col_##name,
    KX_ORG_USER_POOLED_TEXTS(KX_POOL_COLUMN)
#undef KX_POOL_COLUMN
};

} // namespace

OrgImportedUser::OrgImportedUser(IM::OrgUser::User *record)
    : message(record)
{
}

OrgImportedUser::~OrgImportedUser()
{
    delete message;
}

namespace {

// The user's own texts by column; the pooled columns and photo, positiontype, rank and
// modifytimestamp have none.
void ownTexts(const OrgImportedUser &user, const std::string *(&own)[OrgImportedUser::Columns])
{
    const IM::OrgUser::User &m = *user.message;
    own[tb_org_userRecord::col_uid] = &m.uid();
    own[tb_org_userRecord::col_cn] = &m.cn();
    own[tb_org_userRecord::col_displayId] = &user.displayId;
    own[tb_org_userRecord::col_employeenumber] = &m.employeenumber();
    own[tb_org_userRecord::col_empstatus] = &m.empstatus();
    own[tb_org_userRecord::col_gender] = &m.gender();
    own[tb_org_userRecord::col_mail] = &m.mail();
    own[tb_org_userRecord::col_mobile] = &m.mobile();
    own[tb_org_userRecord::col_py] = &m.py();
    own[tb_org_userRecord::col_telephonenumber] = &m.telephonenumber();
    own[tb_org_userRecord::col_contactExtras] = &m.contactextras();
    own[tb_org_userRecord::col_extras] = &m.extras();
    own[tb_org_userRecord::col_en] = &m.en();
    own[tb_org_userRecord::col_departmentnameEn] = &m.departmentnameen();
    own[tb_org_userRecord::col_positionnameEn] = &m.positionnameen();
}

} // namespace

OrgImportedUser *CIMOrgHandler::importedUser(IM::OrgUser::User *message,
    const std::string &ownAppKey, const OrgPooledText *(&previous)[OrgImportedUser::Pooled])
{
    auto *user = new OrgImportedUser(message);
    int slot = 0;
    // The text of the user before when it is the same, else the pool's.
    const auto pool = [&](const std::string &text) {
        const OrgPooledText *last = previous[slot];
        const bool same = last && size_t(last->utf8.size()) == text.size()
            && std::memcmp(last->utf8.constData(), text.data(), text.size()) == 0;
        const OrgPooledText *pooled = same ? last : insertUserStrMap(text);
        previous[slot] = pooled;
        user->pooled[slot++] = pooled;
    };
#define KX_TO_POOL(name, Setter) pool(message->name());
    KX_ORG_USER_POOLED_TEXTS(KX_TO_POOL)
#undef KX_TO_POOL
    user->displayId = std::to_string(message->displayid());
    // A user of another enterprise is known by its id and that enterprise's app key.
    const std::string &appKey = message->appkey();
    if (!appKey.empty() && appKey != ownAppKey)
        message->mutable_uid()->append(1, '@').append(appKey);

    // Bytes that are no UTF-8 are written as the text they read as (with replacement
    // characters), as a conversion to text and back would have written them.
    const std::string *own[OrgImportedUser::Columns] = {};
    ownTexts(*user, own);
    bool reported = false;
    for (const std::string *text : own) {
        if (!text || isUtf8(text->data(), int(text->size())))
            continue;
        if (!reported) {
            qCWarning(lcKxOrg).noquote() << "directory user" << utf8(message->uid())
                                         << "has texts that are not UTF-8; they are stored as read";
            reported = true;
        }
        // A text that is no UTF-8 is not empty, so it is the record's own string (or the
        // display order, ours), never the runtime's shared empty one: it may be replaced.
        *const_cast<std::string *>(text) = utf8(*text).toStdString();
    }
    return user;
}

CIMOrgUserParam CIMOrgHandler::userOf(const OrgImportedUser &user)
{
    CIMOrgUserParam out;
    const std::string *own[OrgImportedUser::Columns] = {};
    ownTexts(user, own);
    const auto text = [&own](int column) { return own[column] ? utf8(*own[column]) : QString(); };
#define KX_FROM_RECORD(name, Setter) out.set##Setter(text(tb_org_userRecord::col_##name));
    KX_ORG_USER_TEXTS(KX_FROM_RECORD)
#undef KX_FROM_RECORD
    int slot = 0;
    const auto pooled = [&user, &slot] {
        const OrgPooledText *p = user.pooled[slot++];
        return p ? p->text : QString();
    };
#define KX_FROM_POOL(name, Setter) out.set##Setter(pooled());
    KX_ORG_USER_POOLED_TEXTS(KX_FROM_POOL)
#undef KX_FROM_POOL
    return out;
}

bool CIMOrgHandler::commitUserDataToDB()
{
    qCDebug(lcKxOrg) << "save user begin";
    ImDbDatabase *db = kxdir::orgDatabase();
    tb_org_userTable *table = db->gettb_org_userTable();
    const auto begin = [db] {
        if (db->beginTransaction())
            return true;
        qCWarning(lcKxOrg) << "ImDbDatabase::getOrgInstance()->beginTransaction() 1 failed!";
        return false;
    };
    const auto commit = [db] {
        if (db->commitTransaction())
            return true;
        qCWarning(lcKxOrg) << "ImDbDatabase::getOrgInstance()->commitTransaction() failed!";
        return false;
    };
    // Searches read the stored users until the new table is whole and takes their place.
    bool ok = begin();
    if (ok) {
        ok = table->createShadowTable() && commit();
        if (!ok)
            db->rollbackTransaction();
    }
    ok = ok && begin();
    int n = 0;
    bool stopped = false;
    const UserWriteObserver observer = s_userWriteObserver;
    // The row of CIMOrgModel::CIMOrgUserParam2tb_org_userRecordCache, bound straight from the
    // bytes of the package: the write is the import's hot loop.
    const char *data[OrgImportedUser::Columns] = {};
    int sizes[OrgImportedUser::Columns] = {};
    for (const OrgImportedUser *user : qAsConst(m_userMap)) {
        if (!ok)
            break;
        if (stopRequested()) {
            stopped = true;
            break;
        }
        const std::string *own[OrgImportedUser::Columns] = {};
        ownTexts(*user, own);
        for (int i = 0; i < OrgImportedUser::Columns; ++i) {
            data[i] = own[i] ? own[i]->data() : nullptr;
            sizes[i] = own[i] ? int(own[i]->size()) : 0;
        }
        for (int j = 0; j < OrgImportedUser::Pooled; ++j) {
            const OrgPooledText *pooled = user->pooled[j];
            data[kPooledColumns[j]] = pooled ? pooled->utf8.constData() : nullptr;
            sizes[kPooledColumns[j]] = pooled ? pooled->utf8.size() : 0;
        }
        bool refused = false;
        if (!table->addUtf8ToShadow(data, sizes, &refused)) {
            // A row the table refuses (a user id given twice) is left out; a write that fails
            // fails the whole directory.
            qCWarning(lcKxOrg)
                << "ImDbDatabase::getOrgInstance()->gettb_org_userTable()->add(record) failed!"
                << (refused ? "the user is left out" : "the users are not replaced");
            if (!refused) {
                ok = false;
                break;
            }
        }
        ++n;
        if (observer && !observer(n)) {
            qCWarning(lcKxOrg) << "the user write was refused after" << n << "rows";
            ok = false;
            break;
        }
        if (n % kUserCommitEvery == 0)
            ok = commit() && begin();
    }
    if (ok && !stopped) {
        ok = table->swapInShadowTable() && commit();
        if (!ok)
            qCWarning(lcKxOrg) << "the new users could not take the stored ones' place";
    }
    if (!ok || stopped) {
        db->rollbackTransaction();
        table->dropShadowTable();
        qCWarning(lcKxOrg) << (stopped ? "the user write was stopped" : "the user write failed")
                           << "after" << n << "rows; the stored users stay as they were";
        return false;
    }
    qCDebug(lcKxOrg) << "save user db end!";
    return true;
}

bool CIMOrgHandler::clearDeptMap()
{
    qDeleteAll(m_deptMap);
    m_deptMap.clear();
    return true;
}

bool CIMOrgHandler::clearUserMap()
{
    qDeleteAll(m_userStrMap);
    m_userStrMap.clear();
    qDeleteAll(m_userMap);
    m_userMap.clear();
    return true;
}

const OrgPooledText *CIMOrgHandler::insertUserStrMap(const std::string &utf8Text)
{
    const QByteArray key = QByteArray::fromRawData(utf8Text.data(), int(utf8Text.size()));
    auto found = m_userStrMap.constFind(key);
    if (found != m_userStrMap.constEnd())
        return found.value();
    // The key must own its bytes: the message goes away. What is written is the text's own
    // UTF-8, the same bytes unless the package's were no UTF-8.
    const QString text = utf8(utf8Text);
    auto *pooled = new OrgPooledText { text.toUtf8(), text };
    m_userStrMap.insert(QByteArray(utf8Text.data(), int(utf8Text.size())), pooled);
    return pooled;
}
