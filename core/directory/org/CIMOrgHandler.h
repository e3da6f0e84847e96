#pragma once

#include "directory/types/CIMOrgDeptParam.h"
#include "directory/types/CIMOrgUserParam.h"
#include "runtime/CThreadPortectBase.h"
#include "runtime/KxCore2Global.h"
#include "session/command/ICmdResultHandler.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QMap>
#include <QMutex>
#include <QNetworkReply>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>

#include <atomic>
#include <functional>
#include <memory>
#include <string>

namespace IM {
namespace OrgUser {
class User;
}
} // namespace IM

enum REFRESH_ORG_TYPE {
    REFRESH_ORG_ALL = 0,
    REFRESH_ORG_DEPT = 1,
    REFRESH_ORG_USER = 2,
};

enum OrgPackageKind {
    ORG_PACKAGE_DEPT_FULL = 0,
    ORG_PACKAGE_DEPT_UPDATE = 1,
    ORG_PACKAGE_USER_FULL = 2,
    ORG_PACKAGE_USER_UPDATE = 3,
};

// One finished directory request waiting for its partner.
struct OrgDownloadReply
{
    int commandType = 0;
    QString userParam;
    QByteArray body;
    QList<QNetworkReply::RawHeaderPair> headers;
};

// One of the seven texts that many users of an import share, once for all of them: as it came
// (UTF-8, for the write) and as text (for the users handed out).
struct OrgPooledText
{
    QByteArray utf8;
    QString text;
};

// A user of a running import until it is written: the package's own record (its texts are
// UTF-8, written as they are), its display order as text, and the seven shared texts in the
// pool.
struct OrgImportedUser
{
    enum { Columns = 26, Pooled = 7 };
    explicit OrgImportedUser(IM::OrgUser::User *record);
    ~OrgImportedUser();
    OrgImportedUser(const OrgImportedUser &) = delete;
    OrgImportedUser &operator=(const OrgImportedUser &) = delete;

    IM::OrgUser::User *message;
    std::string displayId;
    const OrgPooledText *pooled[Pooled] = {};
};

// One package handed to the organisation pool; the import owns and frees it. The bytes share
// the reply's body instead of copying it.
struct OrgPackageTask
{
    QByteArray bytes;
    int size = 0;
    int kind = ORG_PACKAGE_DEPT_FULL;
    int handlerId = 0;
    QString text;
    int generation = 0; // the refresh the package belongs to
};

// Downloads the enterprise's directory from the user service (a department and a user package,
// zipped protobuf records), imports it into org.db on the organisation pool under the
// visibility rules, and ends every refresh with events 200 and 201. One per process, created
// by the registry.
class KXCORE2_EXPORT CIMOrgHandler : public QObject,
                                     public ICmdResultHandler,
                                     public CThreadPortectBase
{
    Q_OBJECT

public:
    enum {
        CMD_TYPE_DEPT = 90,
        CMD_TYPE_USER = 91,
        // The end codes of a refresh.
        CODE_DONE = 0,
        CODE_KEPT_LOCAL = 2,
        CODE_FAILED = 200,
    };

    CIMOrgHandler();
    ~CIMOrgHandler() override;

    // Starts a refresh; the id of the last request sent, or 0 when nothing was sent (a refresh
    // is running, the local directory is kept, or the requests could not be queued).
    // A refresh asked for while the users of the one before are written waits for that write:
    // it starts when the write has ended (and 0 is returned, nothing being sent yet).
    int RefreshOrgGroup(
        const QString &modifyTime, REFRESH_ORG_TYPE type, bool keepLocal, const QString &text);
    bool getOrgFetched() const;
    // Whether a refresh is running: from its start until its end is applied (on this thread).
    bool isRefreshing() const;
    // True stops a running import at its next record (a user write stops without touching the
    // stored users) and suppresses the end of its refresh.
    static void setDestroy(bool destroy);
    // For tests: called on the import's thread after each user row written to the new users
    // table, with the rows written so far. It may hold the write there (a gate); false fails
    // the write at that row, as a refused write would. None by default.
    using UserWriteObserver = std::function<bool(int rows)>;
    static void setUserWriteObserver(UserWriteObserver observer);

    void OnCmdComplete(CIMBaseCommand *command) override;
    void OnCmdError(int code, const QString &message, CIMBaseCommand *command) override;

    // The import of one package (organisation pool); takes ownership of the task.
    void bufferHandle(void *task);

    // The live handler, for the organisation model's reads of a running import: fn runs with
    // it (or null) while it cannot go away.
    template <class Fn> static auto withLive(Fn fn)
    {
        QMutexLocker lock(&s_liveMutex);
        return fn(s_pLive);
    }

    // Visibility helpers. Department walks read the import's department map; they stop at a
    // department already seen, so a loop in the parents ends.
    QStringList getParentDeptsIncludeMySelf(const QString &department);
    static void getDeptRoleMap(
        QMap<QString, QString> &include, QMap<QString, QString> &exclude, bool withAncestors);
    static void getUserRoleMap(QMap<QString, QString> &include, QMap<QString, QString> &exclude);
    static void getAllDeptsUserHideMap(
        QMap<QString, QString> &first, QMap<QString, QString> &hiddenUsers);
    static void getAllRoleMap(QMap<QString, QString> &deptsIncluded,
        QMap<QString, QString> &deptsExcluded, QMap<QString, QString> &usersIncluded,
        QMap<QString, QString> &usersExcluded);
    bool getDeptNeedAdd(const QString &department);
    // Copies of the users of a running import, their pooled texts filled in and no pointer into
    // the pool kept; false (list unchanged) once the users are written.
    bool getUserCacheMap(QList<CIMOrgUserParam> &out);

    // "&_&_": between the request time and the caller's text in a request's user parameter.
    static QString paramSeparator() { return QStringLiteral("&_&_"); }
    // A directory request URL for the base and the modify time; it carries the access token.
    static QString getUrlFromTimeStamp(const QString &base, const QString &modifyTime);
    // The marker of a directory that an import left incomplete: the next refresh is full.
    static QString incompleteMarkerPath();

    // For tests: the import's working collections while a package is being imported.
    static int deptMapSize();
    static int userPoolSize();

signals:
    void getOrgFinish(void *task);
    void getOrgExpired(int type);

private slots:
    void slot_orgHandleTask(void *task);
    void slot_orgExpired(int type);

private:
    // The one state of the refresh, under m_stateMutex: which refresh (its generation), where it
    // is, and what its import met.
    struct RefreshState
    {
        enum Phase { Idle, Requesting, Importing, Writing };
        int generation = 0;
        Phase phase = Idle;
        bool deptDone = true;
        bool userDone = true;
        int expectedReplies = 0;
        // The code the end reports, whether a user package was read, whether a package ended
        // early (the next refresh is then full).
        int code = CODE_DONE;
        bool usersImported = false;
        bool incomplete = false;
        // The refresh was started by an expiry, and the one starting now is.
        bool expiryRestart = false;
        bool startingExpiryRestart = false;
        // Logout or the handler going: the import stops at its next record, no end is reported.
        bool stopped = false;
        bool orgFetched = false;
        // The users of the refresh are in the table (or its write ended): no longer served.
        bool usersWritten = true;
        // A refresh asked for during the user write, started when the write has ended.
        bool queued = false;
        QString queuedTime;
        REFRESH_ORG_TYPE queuedType = REFRESH_ORG_ALL;
        bool queuedKeepLocal = false;
        QString queuedText;
    };

    void handleCmdComplete();
    bool postUIEvent(int code, const QString &text);
    // On this object's thread: the end of a refresh's import, for its generation only.
    void applyEnd(int generation, int code, bool stopped, const QString &text);
    bool stopRequested() const;
    void freePendingReplies();
    bool isCurrent(CIMBaseCommand *command) const;

    static QString getDeptParent(QMap<QString, CIMOrgDeptParam *> &map, const QString &department);
    static void getChildDeptByMem(
        const QString &department, QStringList &out, QSet<QString> *seen = nullptr);
    // Nearest first; stops at an empty parent, a department that is its own parent, one not in
    // the map or one already seen.
    static QStringList ancestorsOf(QMap<QString, CIMOrgDeptParam *> &map, const QString &number);
    // getDeptNeedAdd with the rule maps (without ancestors) built once by the caller.
    bool deptVisible(const QString &department, const QMap<QString, QString> &include,
        const QMap<QString, QString> &exclude);

    // False when the departments could not be written (the stored ones stay).
    bool insertDeptData(void *list);
    void insertUserData(void *list);
    void dept2Map(void *list, QMap<QString, CIMOrgDeptParam *> &map);
    // The users into a new table, swapped in for the stored one in one transaction; false (the
    // stored users left as they were) when a write fails or the import is stopped.
    bool commitUserDataToDB();
    static OrgImportedUser *importedUser(IM::OrgUser::User *message,
        const std::string &ownAppKey, const OrgPooledText *(&previous)[OrgImportedUser::Pooled]);
    static CIMOrgUserParam userOf(const OrgImportedUser &user);
    void endRefresh(int generation, int kind, const QString &text);
    static bool clearDeptMap();
    static bool clearUserMap();
    static const OrgPooledText *insertUserStrMap(const std::string &utf8);

    mutable QMutex m_stateMutex;
    RefreshState m_state;
    QList<OrgDownloadReply *> m_pendingReplies;

    static UserWriteObserver s_userWriteObserver;
    static QMap<QString, CIMOrgDeptParam *> m_deptMap;
    static QList<OrgImportedUser *> m_userMap;
    // Keyed by the UTF-8 bytes of the package, so a repeated text is found without a copy.
    static QHash<QByteArray, OrgPooledText *> m_userStrMap;
    static QMutex m_hOrgMutex;
    static QMutex s_liveMutex;
    static QMutex s_importMutex;
    static CIMOrgHandler *s_pLive;

    friend void orgPackageCallback(std::unique_ptr<OrgPackageTask> task);
};
