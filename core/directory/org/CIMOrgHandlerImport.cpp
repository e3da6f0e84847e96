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

void markIncomplete(bool incomplete)
{
    const QString path = CIMOrgHandler::incompleteMarkerPath();
    if (!incomplete) {
        QFile::remove(path);
        return;
    }
    QSaveFile file(path);
    if (file.open(QIODevice::WriteOnly)) {
        file.write("1");
        file.commit();
    }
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

        QFile::remove(path);
        QFile file(path);
        qint64 written = -1;
        if (file.open(QIODevice::ReadWrite))
            written = file.write(task->bytes);
        qCDebug(lcKxOrg, "nDataLen = %d, task size = %d", int(written), task->size);
        if (written <= 0 || written != task->size)
            qCDebug(lcKxOrg) << "OrgBufferFunc error";
        file.close();

        QList<IM::OrgDept::Dept *> depts;
        QList<IM::OrgUser::User *> users;
        bool complete = true;
        int read = 0;
        if (kind == ORG_PACKAGE_DEPT_FULL)
            read = COrgPackageReader::GetInstance()->getDept(depts, path, folder, &complete);
        else if (kind == ORG_PACKAGE_USER_FULL)
            read = COrgPackageReader::GetInstance()->getDeptUser(users, path, folder, &complete);
        qCDebug(lcKxOrg) << "unzip finish";
        m_bOrgFetched = false;

        const bool fullKind = kind == ORG_PACKAGE_DEPT_FULL || kind == ORG_PACKAGE_USER_FULL;
        // Nothing usable in a full package: the stored directory stays as it was.
        const bool unreadable = fullKind
            && (task->bytes.isEmpty() || read < 0
                || (!complete && depts.isEmpty() && users.isEmpty()));
        const bool opened = db->init() && db->isOpen();
        if (!opened || unreadable) {
            qDeleteAll(depts);
            qDeleteAll(users);
            m_nImportCode = CODE_FAILED;
            if (unreadable) {
                qCWarning(lcKxOrg).noquote() << "directory package" << packageFileName(kind)
                                             << "is unreadable; the stored directory is kept";
                m_bImportIncomplete = true;
            } else {
                qCWarning(lcKxOrg) << "org.db does not open; the package is not imported";
            }
        } else if (kind == ORG_PACKAGE_DEPT_FULL) {
            if (!complete)
                m_bImportIncomplete = true;
            insertDeptData(&depts);
        } else if (kind == ORG_PACKAGE_USER_FULL) {
            if (!complete)
                m_bImportIncomplete = true;
            insertUserData(&users);
            m_bUsersImported = true;
        }
        if (deptKind)
            m_bDeptDone = true;
        else
            m_bUserDone = true;
        delete task;
    }

    if (m_bDeptDone && m_bUserDone && !m_bDestroy && generation == m_nGeneration)
        endRefresh(kind, text);
}

void CIMOrgHandler::endRefresh(int kind, const QString &text)
{
    const int code = m_nImportCode;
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
    m_bOrgFetched = true;
    m_bRefreshing = false;

    const bool fullKind = kind == ORG_PACKAGE_DEPT_FULL || kind == ORG_PACKAGE_USER_FULL;
    if (fullKind) {
        if (m_bUsersImported)
            commitUserDataToDB();
        // A stopped user write leaves a part of the users: the next refresh is full.
        const bool incomplete = m_bImportIncomplete || m_bDestroy;
        if (incomplete || code == CODE_DONE)
            markIncomplete(incomplete);
    }
    m_bUserSaved = true;
    // Nothing reads the users any more: the flags start on the database pool while their
    // objects are freed here.
    if (CIMOrgModel *model = kxdir::orgModel())
        model->setUserDispFlag();
    {
        QMutexLocker lock(&m_hOrgMutex);
        qCDebug(lcKxOrg) << "clear user";
        clearUserMap();
        qCDebug(lcKxOrg) << "clear org count end";
    }
    qCDebug(lcKxOrg) << "clear map end";
    kxdir::setOrgRoleChanged(false);
    auto *saved = new CIMOrgSaveDbDoneEvent();
    saved->setErrorCode(code);
    saved->setUserParam(text);
    CIMEventBus::GetInstance()->postEvent(saved);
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

void CIMOrgHandler::insertDeptData(void *data)
{
    auto &list = *static_cast<QList<IM::OrgDept::Dept *> *>(data);
    qCDebug(lcKxOrg) << "insertDeptData begin!";
    dept2Map(data, m_deptMap);
    qCDebug(lcKxOrg, "insertDeptData begin! rsp.size()=%d", int(list.size()));
    QMap<QString, QString> include;
    QMap<QString, QString> exclude;
    getDeptRoleMap(include, exclude, true);
    for (const IM::OrgDept::Dept *message : qAsConst(list)) {
        const QString number = utf8(message->departmentnumber());
        if (CIMOrgDeptParam *dept = m_deptMap.value(number))
            dept->setParentDeptList(ancestorsOf(m_deptMap, number));
    }
    qCDebug(lcKxOrg, "insertDeptData begin ---2 ! rsp.size()=%d", int(list.size()));

    ImDbDatabase *db = kxdir::orgDatabase();
    tb_org_deptTable *table = db->gettb_org_deptTable();
    table->deleteAll();
    db->beginTransaction();
    for (IM::OrgDept::Dept *message : qAsConst(list)) {
        const QString number = utf8(message->departmentnumber());
        if (m_bDestroy) {
            delete message;
            continue;
        }
        if (!getDeptNeedAdd(number) && !include.contains(number)) {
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
        table->add(record);
        delete message;
    }
    list.clear();
    db->commitTransaction();
    if (m_bDestroy)
        table->deleteAll();
    qCDebug(lcKxOrg) << "insertDeptData end!";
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
        int(m_bDestroy.load()));
    const std::string ownAppKey = kxdir::appKey().toStdString();
    // Visibility is a property of the department: each is asked once.
    QHash<QString, bool> visible;
    for (IM::OrgUser::User *message : qAsConst(list)) {
        if (m_bDestroy) {
            delete message;
            continue;
        }
        const QString uid = utf8(message->uid());
        const QString department = utf8(message->departmentnumber());
        auto known = visible.constFind(department);
        if (known == visible.constEnd())
            known = visible.insert(department, getDeptNeedAdd(department));
        const bool keep = *known ? !exclude.contains(uid) : include.contains(uid);
        if (!keep) {
            delete message;
            continue;
        }
        CIMOrgUserCache cache;
#define KX_TO_POOL(name, Setter) cache.name = insertUserStrMap(message->name());
        KX_ORG_USER_POOLED_TEXTS(KX_TO_POOL)
#undef KX_TO_POOL

        auto *user = new CIMOrgUserParam;
        user->setCache(cache);
        const std::string &appKey = message->appkey();
        user->setUid(appKey.empty() || appKey == ownAppKey ? uid : uid + QLatin1Char('@') + utf8(appKey));
        user->setCn(utf8(message->cn()));
        user->setDisplayId(QString::number(message->displayid()));
        user->setEmployeenumber(utf8(message->employeenumber()));
        user->setEmpstatus(utf8(message->empstatus()));
        user->setGender(utf8(message->gender()));
        user->setMail(utf8(message->mail()));
        user->setMobile(utf8(message->mobile()));
        user->setPy(utf8(message->py()));
        user->setTelephonenumber(utf8(message->telephonenumber()));
        user->setContactExtras(utf8(message->contactextras()));
        user->setExtras(utf8(message->extras()));
        user->setEn(utf8(message->en()));
        user->setDepartmentnameEn(utf8(message->departmentnameen()));
        user->setpositionnameEn(utf8(message->positionnameen()));
        m_userMap.append(user);
        delete message;
    }
    list.clear();
    qCDebug(lcKxOrg, "insertUserData  end time=%d", int(timer.elapsed()));
    qCDebug(lcKxOrg, "insertUserData end size:%d!", int(m_userMap.size()));
}

// Points at the user's texts in column order, the seven pooled ones at the pool.
static_assert(tb_org_userRecord::ColumnCount == 26, "a user row has 26 texts");

void CIMOrgHandler::userRowTexts(
    const CIMOrgUserParam &user, const QString *(&texts)[26])
{
    const CIMOrgUserCache cache = user.getCache();
#define KX_USER_TEXT(name, Setter) texts[tb_org_userRecord::col_##name] = &user.m_##name;
    KX_ORG_USER_TEXTS(KX_USER_TEXT)
#undef KX_USER_TEXT
#define KX_POOL_TEXT(name, Setter) texts[tb_org_userRecord::col_##name] = cache.name;
    KX_ORG_USER_POOLED_TEXTS(KX_POOL_TEXT)
#undef KX_POOL_TEXT
}

void CIMOrgHandler::commitUserDataToDB()
{
    qCDebug(lcKxOrg) << "save user begin";
    ImDbDatabase *db = kxdir::orgDatabase();
    tb_org_userTable *table = db->gettb_org_userTable();
    const auto begin = [db] {
        if (!db->beginTransaction())
            qCDebug(lcKxOrg) << "ImDbDatabase::getOrgInstance()->beginTransaction() 1 failed!";
    };
    const auto commit = [db] {
        if (!db->commitTransaction())
            qCDebug(lcKxOrg) << "ImDbDatabase::getOrgInstance()->commitTransaction() failed!";
    };
    begin();
    db->dropTable(QStringLiteral("tb_org_user"));
    table->createTable();
    commit();
    begin();
    int n = 0;
    // The row of CIMOrgModel::CIMOrgUserParam2tb_org_userRecordCache, bound straight from the
    // user's texts and the pooled ones: the write is the import's hot loop.
    const QString *texts[tb_org_userRecord::ColumnCount] = {};
    for (CIMOrgUserParam *user : qAsConst(m_userMap)) {
        if (m_bDestroy)
            break;
        userRowTexts(*user, texts);
        if (!table->addTexts(texts))
            qCDebug(lcKxOrg)
                << "ImDbDatabase::getOrgInstance()->gettb_org_userTable()->add(record) failed!";
        if (++n % kUserCommitEvery == 0) {
            commit();
            begin();
        }
    }
    commit();
    qCDebug(lcKxOrg) << "save user db end!";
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

QString *CIMOrgHandler::insertUserStrMap(const std::string &utf8Text)
{
    const QByteArray key = QByteArray::fromRawData(utf8Text.data(), int(utf8Text.size()));
    auto found = m_userStrMap.constFind(key);
    if (found != m_userStrMap.constEnd())
        return found.value();
    auto *copy = new QString(utf8(utf8Text));
    // The key must own its bytes: the message goes away.
    m_userStrMap.insert(QByteArray(utf8Text.data(), int(utf8Text.size())), copy);
    return copy;
}
