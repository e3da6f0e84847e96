#pragma once

#include "models/people/CIMRosterModel.h"
#include "runtime/KxCore2Global.h"

#include <QList>
#include <QMap>
#include <QMutex>
#include <QObject>
#include <QString>

#include <functional>

class QTimer;

// One user's presence as last reported, and whether views want it refreshed.
class KXCORE2_EXPORT CIMUserPresenceParam
{
public:
    CIMUserPresenceParam() = default;
    CIMUserPresenceParam(const CIMUserPresenceParam &other) = default;
    CIMUserPresenceParam &operator=(const CIMUserPresenceParam &other) = default;
    ~CIMUserPresenceParam() = default;

    void clone(const CIMUserPresenceParam &other) { *this = other; }
    // Online on a PC or on a mobile device (1 each; every other value is not online).
    bool isOnline() const { return m_nPCPresence == 1 || m_nMobilePresence == 1; }

    QString getUserId() const { return m_strUserId; }
    void setUserId(const QString &v) { m_strUserId = v; }
    RosterPresenceShow getPCPresenceShow() const { return m_nPCPresence; }
    void setPCPresenceShow(RosterPresenceShow v) { m_nPCPresence = v; }
    RosterPresenceShow getPresenceShowMobile() const { return m_nMobilePresence; }
    void setPresenceShowMobile(RosterPresenceShow v) { m_nMobilePresence = v; }
    bool getTimerUpdate() const { return m_bTimerUpdate; }
    void setTimerUpdate(bool v) { m_bTimerUpdate = v; }
    int getUpdateCount() const { return m_nUpdateCount; }
    void setUpdateCount(int v) { m_nUpdateCount = v; }

private:
    QString m_strUserId;
    RosterPresenceShow m_nPCPresence = 0;
    RosterPresenceShow m_nMobilePresence = 0;
    bool m_bTimerUpdate = false;
    int m_nUpdateCount = 0;
};

// Cached presence of other users and the refresh list: how many views want each user
// refreshed. Entries are never removed. Every operation but getAllPresence takes the model's
// mutex (not recursive); between enterCS and exitCS only getAllPresence may be called.
class KXCORE2_EXPORT CIMUserPresenceModel
{
public:
    CIMUserPresenceModel();
    ~CIMUserPresenceModel();
    CIMUserPresenceModel(const CIMUserPresenceModel &) = delete;
    CIMUserPresenceModel &operator=(const CIMUserPresenceModel &) = delete;

    void addUserToUpdateList(QList<QString> &ids);
    // Counts never go below 0; ids not held are ignored.
    void deleteUserFromUpdateList(QList<QString> &ids);
    // The entries on the refresh list, ascending by user id.
    QList<CIMUserPresenceParam> getUpdatePresence();
    // The held ones, in the order asked.
    QList<CIMUserPresenceParam> getUserPresence(QList<QString> &ids);
    bool getUserPresence(const QString &id, CIMUserPresenceParam &out);
    // Stores the presences (keeping the refresh state) and returns the users that are new or
    // whose presence changed, in list order.
    QList<QString> setUserPresence(QList<CIMUserPresenceParam> &list);
    // Takes no lock: bracket it with enterCS and exitCS.
    QMap<QString, CIMUserPresenceParam> getAllPresence() const { return m_presence; }
    void enterCS() { m_mutex.lock(); }
    void exitCS() { m_mutex.unlock(); }

private:
    QMutex m_mutex;
    QMap<QString, CIMUserPresenceParam> m_presence;
};

// Turns the refresh list into one presence request. Its timer is made and connected but never
// started: the client calls updateOnlineStatus itself.
class KXCORE2_EXPORT CIMUserPresenceManager : public QObject
{
    Q_OBJECT
public:
    // Sends one presence request for all ids (onlyChanged set); returns its command id.
    using StatusFetcher = std::function<int(QList<QString> &ids, bool onlyChanged)>;

    // Reads the refresh list of this model (the hub's).
    explicit CIMUserPresenceManager(CIMUserPresenceModel *model, QObject *parent = nullptr);
    ~CIMUserPresenceManager() override;

    // The user handler installs its request while it lives.
    static void setStatusFetcher(StatusFetcher fetcher);

    // Nothing is sent while no user is on the refresh list.
    void updateOnlineStatus();
    QTimer *getTimer() const { return m_pTimer; }

    void enterCS() { m_mutex.lock(); }
    void exitCS() { m_mutex.unlock(); }

public slots:
    void slot_timerUpdateOnlineStatus();

private:
    CIMUserPresenceModel *m_pModel; // not owned
    QTimer *m_pTimer;
    QMutex m_mutex;
};
