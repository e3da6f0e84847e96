#pragma once

#include "directory/types/CIMVCardParam.h"
#include "runtime/CIMBaseEvent.h"
#include "runtime/CIMEventHandler.h"
#include "runtime/CThreadPortectBase.h"
#include "runtime/KxCore2Global.h"

#include <QList>
#include <QMap>
#include <QMutex>
#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

class CIMOrgUserParam;
class tb_org_userRecord;
class tb_vcard_userRecord;

// 207: users' cards built (0; the list may be empty) or a profile reply that could not be read
// (200).
class KXCORE2_EXPORT CIMVCardEvent : public CIMBaseEvent
{
public:
    CIMVCardEvent();
    CIMVCardEvent(const CIMVCardEvent &other) = default;
    CIMVCardEvent &operator=(const CIMVCardEvent &other) = default;
    ~CIMVCardEvent() override;

    QList<CIMVCardParam> getUserInfo() const { return m_cards; }
    void setUserInfo(const QList<CIMVCardParam> &cards) { m_cards = cards; }

private:
    QList<CIMVCardParam> m_cards;
};

// The state of one asynchronous card fetch; it travels as the user parameter of the profile
// requests and comes back in their answers.
struct KXCORE2_EXPORT VCardFetchRecord
{
    QString param;    // the user id
    int type = 0;     // 0 from the directory, 1 from the profile reply
    int funcSeq = 0;  // the registry id of the model that started the fetch
    QString photo;
    QString userInfo;
    QString strSign;
    int fetchState = 0; // 0 extended profile asked, 1 it arrived, 2 the profile arrived

    QString toJson() const;
    // False when the text is not a JSON object.
    static bool fromJson(const QString &text, VCardFetchRecord &record);
};

// The cache of users' cards: from memory, vcard.db or the directory, refreshed from the user
// service on the database pool with event 207. One per process, owned by the model hub.
class KXCORE2_EXPORT CIMVCardModel : public QObject, public CIMEventHandler, public CThreadPortectBase
{
    Q_OBJECT

public:
    // The user handler's profile requests (its extended profile, event 403, and its profile,
    // event 402); whoever owns the user handler installs them.
    using ProfileRequest = std::function<void(const QString &uid, const QString &userParam)>;

    CIMVCardModel();
    ~CIMVCardModel() override;

    // Process-wide: the registry installs the user handler's requests while it lives.
    static void setProfileRequests(ProfileRequest extended, ProfileRequest profile);

    // A copy the caller deletes, or null when no card is known.
    CIMVCardParam *getUserVCardInfo(const QString &uid, bool fromOrgDb);
    // getUserVCardInfo(uid, false) for each id, in their order (null where no card is known):
    // the cards not in memory come from the card file in one read, for a list's many rows.
    std::vector<std::unique_ptr<CIMVCardParam>> getUserVCardInfos(const QStringList &uids);
    CIMVCardParam *getUserVCardInfoByOrgDb(const QString &uid);
    bool fetchUserVCardInfo(const QString &uid);
    // Takes ownership; null is ignored.
    void insertVCardInfo(CIMVCardParam *card);
    bool updateHeadPhoto(const QString &uid, const QString &path);
    bool updateSign(const QString &uid, const QString &sign);

    void HandleEvent(CIMEvent *event) override;
    // The answers of the two profile requests, as events 403 and 402 carry them.
    void onUserExtInfoFetched(const QString &userParam, const QString &portraitPath,
        const QString &sign);
    void onUserInfoFetched(const QString &userParam, const QString &userInfo);

    void handleGetVCardInfo(void *record);
    void handleUpdateVCardInfo(void *record);

    static void CIMOrgUserParam2CIMVCardParam(CIMOrgUserParam &user, CIMVCardParam &card);
    static void tb_org_userRecord2CIMVCardParam(tb_org_userRecord &record, CIMVCardParam &card);
    static void tb_vcard_userRecord2CIMVCardParam(tb_vcard_userRecord &record, CIMVCardParam &card);
    static void CIMVCardParam2tb_vcard_userRecord(CIMVCardParam &card, tb_vcard_userRecord &record);
    static void changeValueByLanguage(CIMVCardParam *card);

signals:
    void fetchUser(const QString &strId, const QString &userParam);

public slots:
    void fetchUserHandle(const QString &strId, const QString &userParam);

private:
    void queueFetch(const VCardFetchRecord &record);
    bool isMine(const VCardFetchRecord &record) const;
    CIMVCardParam *cachedCopy(const QString &uid);

    QMap<QString, CIMVCardParam *> m_cache;
    QMutex m_cacheMutex;
    QMutex m_fetchMutex;
    QMutex m_orgLookupMutex;
};
