#pragma once

#include "runtime/KxCore2Global.h"
#include "store/CBaseManager.h"

#include <QList>
#include <QMap>
#include <QString>

#include <memory>

class CDbConnection;
class CLoginAccountItem;
namespace storesql {
class Rows;
}

// The logins saved on this installation, in "accounts.db" of the data root, shared by all its
// users. Remembered passwords are stored enciphered (CStringCipher) under the installation's key.
// Also remembers, for this run, whose profiles were fetched. All callers are on the GUI thread.
class KXCORE2_EXPORT CAccountManager : public CBaseManager
{
public:
    // rootPath: the data root folder (with or without a trailing separator); cipherKey: the
    // installation's key of saved passwords. Opens the database at once.
    CAccountManager(const QString &rootPath, quint64 cipherKey);
    ~CAccountManager() override;

    bool isOpen() const { return m_bOpened; }
    QString databasePath() const { return m_strPath; }

    bool addLoginAccount(const QString &loginName, const QString &password, bool remember,
        bool autoLogin, int status, const QString &userId);
    // Most recently saved first; new items owned by the caller.
    void getAllLoginAccounts(QList<CLoginAccountItem *> &accounts);
    // Exactly that name (case-sensitive); null when not saved. Owned by the caller.
    CLoginAccountItem *getLoginAccount(const QString &loginName);
    bool removeLoginAccount(const QString &loginName);
    void beginTranscation();
    void endTranscation();

    bool IsUserInfoFetched(const QString &userId) const;
    void SetUserInfoFetched(const QString &userId);

private:
    bool openDB();
    bool UpgradeDB();
    int getVersion();
    bool checkLoginAccountExist(const QString &loginName);
    CDbConnection *db() const;
    CLoginAccountItem *itemFromRow(const storesql::Rows &query);

    QString m_strPath;
    quint64 m_nCipherKey;
    std::unique_ptr<CDbConnection> m_db;
    bool m_bOpened = false;
    QMap<QString, bool> m_mapFetched;
};
