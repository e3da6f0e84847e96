#pragma once

#include "runtime/KxCore2Global.h"

#include <QMap>
#include <QMutex>
#include <QSqlDatabase>
#include <QString>

#include <atomic>
#include <functional>

class CDbConnection;
class tb_fileTable;
class tb_org_deptTable;
class tb_org_search_historyTable;
class tb_org_userTable;
class tb_vcard_userTable;
class tb_versionTable;

enum db_type_e {
    DB_ORG = 0,
    DB_VCARD = 1,
    DB_FILE = 2,
};

// One local database file of the directory layer (org.db, vcard.db or file.db): its connections,
// its table objects, and the creation or upgrade of its tables when it is first opened. Each
// thread that uses the object gets a connection of its own (CDbConnection); the table classes
// serialise their statements with one mutex per class.
class KXCORE2_EXPORT ImDbDatabase
{
public:
    ImDbDatabase();
    virtual ~ImDbDatabase();
    ImDbDatabase(const ImDbDatabase &) = delete;
    ImDbDatabase &operator=(const ImDbDatabase &) = delete;

    // The current user's org.db / file.db object, one per user id for the whole process; a
    // default object while there is no account. Never opens anything.
    static ImDbDatabase *getOrgInstance();
    static ImDbDatabase *getFileInstance();
    static ImDbDatabase *getVCardInstance();
    static void releaseVCardInstance();
    static void releaseOrgInstance();
    // Deletes every object of the registry (all users' org.db and file.db objects, the default
    // ones and vcard.db) and forgets the last user. Only once nothing can use them any more: the
    // core's shutdown calls it after the pools have stopped and the hub has gone.
    static void releaseAllInstances();

    // The account the registry keys its objects by: true and the user id while there is an
    // account (the model hub installs it; nothing installed means no account).
    using AccountSource = std::function<bool(QString &userId)>;
    static void setAccountSource(AccountSource source);
    // What refills the full-text index after an upgrade from a layout before 1.1.4 (the
    // organisation model queues it on the database pool); nothing installed refills in place.
    static void setSearchIndexRefill(std::function<void()> refill);

    static QString currentOrgVersion() { return QStringLiteral("1.1.4"); }
    static QString currentVCardVersion() { return QStringLiteral("1.0.6"); }

    void setDBInfo(const QString &path, db_type_e type);
    // Points an object that may be open at another file: it is closed and the next init opens
    // the new one. Nothing happens when the path is the same.
    void retarget(const QString &path);
    // Opens the file and creates or upgrades its tables, once; later calls return true at once,
    // so readers test isOpen.
    bool init();
    bool open();
    void close();
    bool isOpen() const;
    // The calling thread's connection; invalid before init.
    QSqlDatabase database() const;
    CDbConnection *connection() const { return m_connection.load(); }
    bool beginTransaction();
    bool commitTransaction();
    bool rollbackTransaction();

    QString filePath() const;
    void setFilePath(const QString &path);
    QString getDBPath() const { return m_dbPath; }
    db_type_e getDBType() const { return m_type; }
    // The folder of the path up to and including its last separator ('/' or '\\'); empty when
    // there is none.
    QString getDbDir() const;
    QString connectionName() const { return m_connectionName; }

    static bool checkDbExsit(const QString &path);
    bool checkDbVersionUpdate(db_type_e type);
    void createConnection(const QString &prefix);
    bool dropTable(const QString &tableName);

    tb_fileTable *gettb_fileTable();
    tb_org_deptTable *gettb_org_deptTable();
    tb_org_search_historyTable *gettb_org_search_historyTable();
    tb_org_userTable *gettb_org_userTable();
    tb_vcard_userTable *gettb_vcard_userTable();
    tb_versionTable *gettb_versionTable();

protected:
    void initVersionTable(db_type_e type);
    void updateVersionTable(db_type_e type);

private:
    static ImDbDatabase *instanceFor(
        QMap<QString, ImDbDatabase *> &map, ImDbDatabase *&fallback, QString &lastUserId);
    // The current layout version of the kind.
    static QString currentVersion(db_type_e type);
    void createTables();
    void upgradeOrg(const QString &oldVersion);

    tb_org_userTable *m_pOrgUserTable = nullptr;
    tb_org_deptTable *m_pOrgDeptTable = nullptr;
    tb_vcard_userTable *m_pVCardUserTable = nullptr;
    tb_versionTable *m_pVersionTable = nullptr;
    tb_fileTable *m_pFileTable = nullptr;
    tb_org_search_historyTable *m_pSearchHistoryTable = nullptr;
    std::atomic<CDbConnection *> m_connection { nullptr };
    QString m_connectionName;
    QString m_filePath;
    bool m_inited = false;
    QString m_dbPath;
    db_type_e m_type = DB_ORG;
    QMutex m_mutex;
    // Guards the creation of the table objects, which any thread may ask for first.
    QMutex m_tablesMutex;

    static QMap<QString, ImDbDatabase *> m_orgInstanceMap;
    static QMap<QString, ImDbDatabase *> m_fileInstanceMap;
    static ImDbDatabase *m_orgInstance;
    static ImDbDatabase *m_fileInstance;
    static ImDbDatabase *m_vcardInstance;
    static QString lastOrgUserId;
    static QString lastFileUserId;
};
