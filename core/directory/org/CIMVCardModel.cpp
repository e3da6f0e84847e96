/*
 * Supplies people's cards from memory or a database, and refreshes them through a chain of
 * requests, events and pool tasks. A refresh carries its whole state as JSON in the user
 * parameter. The extended profile is asked for first; its event queues a step that builds the card
 * from the directory table. If that table has no row, the plain profile is requested, and its
 * event queues a second step that builds the card from the reply. Both steps save the card, cache
 * it and post an event. The cache owns its cards under m_cacheMutex, and callers receive copies
 * that they own.
 */
#include "directory/org/CIMVCardModel.h"

#include "directory/db/ImDbDatabase.h"
#include "directory/db/tb_org_userTable.h"
#include "directory/db/tb_vcard_userTable.h"
#include "directory/org/CIMOrgModel.h"
#include "directory/org/IDirectoryHost.h"
#include "directory/org/OrgLanguage.h"
#include "directory/org/OrgLiveObjects.h"
#include "directory/org/OrgLog.h"
#include "directory/org/OrgPoolTask.h"
#include "runtime/CIMEventBus.h"
#include "runtime/CMyThreadPool.h"
#include "runtime/CTask.h"
#include "runtime/CThreadPortectManager.h"
#include "session/user/UserEvents.h"

#include <QFileInfo>
#include <QHash>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMutexLocker>

namespace {

// Text that is not a JSON object gives empty extras, and so does a field that is missing or is not
// a string.
CIMOrgContactsExtras contactExtras(const QString &text)
{
    CIMOrgContactsExtras extras;
    const QJsonDocument doc = QJsonDocument::fromJson(text.toUtf8());
    if (!doc.isObject())
        return extras;
    const QJsonObject object = doc.object();
    extras.shortTel = object.value(QStringLiteral("short_tel")).toString();
    extras.shortPhone = object.value(QStringLiteral("short_phone")).toString();
    extras.address = object.value(QStringLiteral("address")).toString();
    return extras;
}

// Sets all three fields every time, so text without one of them clears what the card held.
void setExtras(CIMVCardParam &card, const QString &text)
{
    const CIMOrgContactsExtras extras = contactExtras(text);
    card.setSipTel(extras.shortTel);
    card.setVelkaTel(extras.shortPhone);
    card.setWorkAddr(extras.address);
}

// A JSON value as text: strings as they are, numbers and booleans in their text form.
QString textOf(const QJsonValue &value)
{
    if (value.isString())
        return value.toString();
    if (value.isDouble()) {
        const double d = value.toDouble();
        const qint64 whole = qint64(d);
        // Whole numbers go through an integer because QString::number(double) keeps six
        // significant digits: 1234567 would become "1.23457e+06". 2.5 does not survive the round
        // trip to an integer and is written as "2.5".
        return double(whole) == d ? QString::number(whole) : QString::number(d);
    }
    if (value.isBool())
        return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    // Null, missing values, arrays and objects all come out as empty text.
    return QString();
}

void fetchTask(std::unique_ptr<VCardFetchRecord> record)
{
    // Both databases are initialised before the step runs, because the handlers use their tables
    // straight away.
    ImDbDatabase::getVCardInstance()->init();
    kxdir::orgDatabase()->init();
    COrgLiveObjects<CIMVCardModel>::with(record->funcSeq, [&record](CIMVCardModel *model) {
        // Ownership passes to the handler only at the moment it is called. If the model has gone
        // or the type is neither 0 nor 1, the record is still held by the unique_ptr and is freed
        // with it.
        if (record->type == 0)
            model->handleGetVCardInfo(record.release());
        else if (record->type == 1)
            model->handleUpdateVCardInfo(record.release());
    });
}

// Shared by all models in the process, and empty until setProfileRequests() is called; with an
// empty one, the refresh stops at that step with a debug message.
CIMVCardModel::ProfileRequest g_extendedRequest;
CIMVCardModel::ProfileRequest g_profileRequest;

void postCards(const QList<CIMVCardParam> &cards, int code)
{
    auto *event = new CIMVCardEvent();
    event->setErrorCode(code);
    event->setUserInfo(cards);
    CIMEventBus::GetInstance()->postEvent(event);
}

} // namespace

CIMVCardEvent::CIMVCardEvent()
    : CIMBaseEvent(IMEVENT_VCARD)
{
}

CIMVCardEvent::~CIMVCardEvent() = default;

// The keys here and in fromJson() have to match, since this text is the only memory a refresh has
// between its steps.
QString VCardFetchRecord::toJson() const
{
    const QJsonObject object {
        { QStringLiteral("param"), param },
        { QStringLiteral("type"), type },
        { QStringLiteral("funcSeq"), funcSeq },
        { QStringLiteral("photo"), photo },
        { QStringLiteral("userInfo"), userInfo },
        { QStringLiteral("strSign"), strSign },
        { QStringLiteral("fetchState"), fetchState },
    };
    return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
}

// Returns false and leaves the record alone when the text is no JSON object. Missing fields become
// empty or 0 without an error, so callers also check isMine() and fetchState before they trust a
// parsed record.
bool VCardFetchRecord::fromJson(const QString &text, VCardFetchRecord &record)
{
    const QJsonDocument doc = QJsonDocument::fromJson(text.toUtf8());
    if (!doc.isObject())
        return false;
    const QJsonObject o = doc.object();
    record.param = o.value(QStringLiteral("param")).toString();
    record.type = o.value(QStringLiteral("type")).toInt();
    record.funcSeq = o.value(QStringLiteral("funcSeq")).toInt();
    record.photo = o.value(QStringLiteral("photo")).toString();
    record.userInfo = o.value(QStringLiteral("userInfo")).toString();
    record.strSign = o.value(QStringLiteral("strSign")).toString();
    record.fetchState = o.value(QStringLiteral("fetchState")).toInt();
    return true;
}

CIMVCardModel::CIMVCardModel()
    : CThreadPortectBase(this)
{
    // fetchUser is emitted on a pool thread. The default connection type then queues the slot to
    // the thread the model lives in, so the profile request is made from there.
    connect(this, &CIMVCardModel::fetchUser, this, &CIMVCardModel::fetchUserHandle);
    COrgLiveObjects<CIMVCardModel>::enter(getSeq(), this);
    subscribeEvent(IMEVENT_USER_INFO_FETCHED);
    subscribeEvent(IMEVENT_USER_EXT_INFO_FETCHED);
}

CIMVCardModel::~CIMVCardModel()
{
    // A fetch step under way ends before the model goes; later ones find nothing.
    COrgLiveObjects<CIMVCardModel>::leave(getSeq());
    // The cache owns its cards, so they are deleted before the map is emptied.
    QMutexLocker lock(&m_cacheMutex);
    qDeleteAll(m_cache);
    m_cache.clear();
}

void CIMVCardModel::setProfileRequests(ProfileRequest extended, ProfileRequest profile)
{
    g_extendedRequest = std::move(extended);
    g_profileRequest = std::move(profile);
}

CIMVCardParam *CIMVCardModel::cachedCopy(const QString &uid)
{
    // The copy is made while the lock is held, because another thread may replace and delete the
    // cached card as soon as it is released. The caller owns the copy; an unknown id gives null.
    QMutexLocker lock(&m_cacheMutex);
    const CIMVCardParam *card = m_cache.value(uid);
    return card ? new CIMVCardParam(*card) : nullptr;
}

namespace {

// The helper conversations' cards, made afresh at each look-up and never cached; null for any
// other id.
CIMVCardParam *helperCard(const QString &uid)
{
    const char *key = uid == QLatin1String("group_helper_notice") ? "IDS_TAB_TITLE_GROUPHELPER"
        : uid == QLatin1String("serviceNo_helper_notice")         ? "IDS_TAB_TITLE_SNHELPER"
                                                                  : nullptr;
    if (!key)
        return nullptr;
    auto *card = new CIMVCardParam;
    card->setUid(uid);
    card->setCn(kxdir::resString(QLatin1String(key)));
    card->setEn(card->cn());
    return card;
}

} // namespace

// Tries the helper cards, then the cache, then one database. fromOrgDb only chooses that database
// after a cache miss, so a cached card is returned whichever source it came from. The caller owns
// the result, which is null when nothing is found.
CIMVCardParam *CIMVCardModel::getUserVCardInfo(const QString &uid, bool fromOrgDb)
{
    CIMVCardParam *result = helperCard(uid);
    if (!result)
        result = cachedCopy(uid);

    if (!result && !fromOrgDb) {
        ImDbDatabase *db = ImDbDatabase::getVCardInstance();
        db->init();
        tb_vcard_userRecord row;
        if (db->isOpen() && db->gettb_vcard_userTable()->selectByKey(uid, row)) {
            result = new CIMVCardParam;
            tb_vcard_userRecord2CIMVCardParam(row, *result);
            // The cache gets its own copy before the language switch below, so a later change of
            // language still starts from the unswitched texts.
            insertVCardInfo(new CIMVCardParam(*result));
        }
    } else if (!result) {
        CIMOrgModel *org = kxdir::orgModel();
        CIMOrgUserParam user;
        if (org && org->getUserInfo(uid, user, false)) {
            result = new CIMVCardParam;
            CIMOrgUserParam2CIMVCardParam(user, *result);
            insertVCardInfo(new CIMVCardParam(*result));
        }
    }
    if (result)
        changeValueByLanguage(result);
    return result;
}

std::vector<std::unique_ptr<CIMVCardParam>> CIMVCardModel::getUserVCardInfos(
    const QStringList &uids)
{
    // One slot for each id, in the order asked; a slot stays null when the id is not found.
    std::vector<std::unique_ptr<CIMVCardParam>> cards(size_t(uids.size()));
    QStringList unknown;
    for (int i = 0; i < uids.size(); ++i) {
        std::unique_ptr<CIMVCardParam> &card = cards[size_t(i)];
        card.reset(helperCard(uids.at(i)));
        if (!card)
            card.reset(cachedCopy(uids.at(i)));
        if (!card)
            unknown << uids.at(i);
    }
    // An id asked for twice is found twice and kept once below: not worth a pass over every id
    // of every search.
    QList<tb_vcard_userRecord> rows;
    // All ids that missed the cache go into one query instead of one query each.
    if (!unknown.isEmpty()) {
        ImDbDatabase *db = ImDbDatabase::getVCardInstance();
        db->init();
        if (db->isOpen())
            db->gettb_vcard_userTable()->selectByKeys(unknown, rows);
    }
    // Holds pointers into rows, so rows must not grow or be reordered while this map is in use. If
    // two rows share an id, the later one wins.
    QHash<QString, tb_vcard_userRecord *> stored;
    for (tb_vcard_userRecord &row : rows)
        stored.insert(row.getuid(), &row);
    // For ids 7, 9, 7 with only 7 stored, the first slot is built from its row and cached, the
    // second stays null, and the third is copied from the cache.
    for (int i = 0; i < uids.size() && !stored.isEmpty(); ++i) {
        std::unique_ptr<CIMVCardParam> &card = cards[size_t(i)];
        if (card)
            continue;
        // An id given twice takes the cached card the first one left, as a second look-up would.
        card.reset(cachedCopy(uids.at(i)));
        tb_vcard_userRecord *row = card ? nullptr : stored.value(uids.at(i));
        if (!row)
            continue;
        card = std::make_unique<CIMVCardParam>();
        tb_vcard_userRecord2CIMVCardParam(*row, *card);
        insertVCardInfo(new CIMVCardParam(*card));
    }
    // The language switch comes last, on the callers' copies, so the cards cached above keep their
    // original texts.
    for (const std::unique_ptr<CIMVCardParam> &card : cards) {
        if (card)
            changeValueByLanguage(card.get());
    }
    return cards;
}

// Goes round the card cache both ways: it neither reads a cached card nor stores the one it
// builds, and it applies no language switch. The caller owns the card, or gets null when there is
// no directory model or no such user.
CIMVCardParam *CIMVCardModel::getUserVCardInfoByOrgDb(const QString &uid)
{
    CIMOrgModel *org = kxdir::orgModel();
    if (!org)
        return nullptr;
    CIMOrgUserParam user;
    bool found = false;
    {
        // Directory look-ups made here run one at a time, under a lock of their own, so they do
        // not hold up readers of the card cache.
        QMutexLocker lock(&m_orgLookupMutex);
        found = org->getUserInfo(uid, user, true);
    }
    if (!found)
        return nullptr;
    auto *card = new CIMVCardParam;
    CIMOrgUserParam2CIMVCardParam(user, *card);
    return card;
}

// Takes ownership of the card, which must be a fresh one: passing the object already in the cache
// would free it and then store it again. Callers must not use the pointer afterwards.
void CIMVCardModel::insertVCardInfo(CIMVCardParam *card)
{
    if (!card)
        return;
    // A photo path whose file does not exist is cleared, so readers of the cache do not get it.
    // The disk is checked before the lock is taken, to keep other readers from waiting on it.
    if (!card->photo().isEmpty() && !QFileInfo::exists(card->photo()))
        card->setPhoto(QString());
    QMutexLocker lock(&m_cacheMutex);
    // Frees the card being replaced. For a new id value() gives null, and deleting null does
    // nothing.
    delete m_cache.value(card->uid());
    m_cache.insert(card->uid(), card);
}

// Starts a refresh and returns true even when no request function is set; the card itself comes
// later in a card event. The model's sequence number travels in the record, so that the reply can
// be matched to this model.
bool CIMVCardModel::fetchUserVCardInfo(const QString &uid)
{
    VCardFetchRecord record;
    record.param = uid;
    record.funcSeq = getSeq();
    if (g_extendedRequest)
        g_extendedRequest(uid, record.toJson());
    else
        qCDebug(lcKxOrg) << "no user handler asks for the extended profile";
    return true;
}

bool CIMVCardModel::isMine(const VCardFetchRecord &record) const
{
    // The sequence number is resolved to a live object and compared with this one, so a model
    // ignores replies to a refresh that another model started.
    return CThreadPortectManager::getInstance()->getTask(record.funcSeq) == this;
}

void CIMVCardModel::HandleEvent(CIMEvent *event)
{
    if (const auto *ext = eventAs<CIMUserExtInfoFetchedEvent>(event))
        onUserExtInfoFetched(ext->getUserParam(), ext->getPortraitPath(), ext->getSign());
    else if (const auto *info = eventAs<CIMUserInfoFetchedEvent>(event))
        onUserInfoFetched(info->getuserParam(), info->getUserInfo());
}

void CIMVCardModel::onUserExtInfoFetched(
    const QString &userParam, const QString &portraitPath, const QString &sign)
{
    VCardFetchRecord record;
    // Accepts only a reply to the first stage. fetchState goes from 0 to 1 here and from 1 to 2 in
    // onUserInfoFetched(), so a record that belongs to the other stage is ignored.
    if (!VCardFetchRecord::fromJson(userParam, record) || !isMine(record) || record.fetchState != 0)
        return;
    record.fetchState = 1;
    record.photo = portraitPath;
    record.strSign = sign;
    queueFetch(record);
}

void CIMVCardModel::onUserInfoFetched(const QString &userParam, const QString &userInfo)
{
    VCardFetchRecord record;
    if (!VCardFetchRecord::fromJson(userParam, record) || !isMine(record) || record.fetchState != 1)
        return;
    // Type 1 makes fetchTask() call handleUpdateVCardInfo(), which reads the profile text, instead
    // of handleGetVCardInfo(), which reads the directory table.
    record.type = 1;
    record.fetchState = 2;
    record.userInfo = userInfo;
    queueFetch(record);
}

// The task gets its own copy of the record. If the pool refuses the task, both are deleted here
// and the refresh ends without an event.
void CIMVCardModel::queueFetch(const VCardFetchRecord &record)
{
    auto *task = new COrgPoolTask<VCardFetchRecord>(
        &fetchTask, std::make_unique<VCardFetchRecord>(record));
    if (!CMyThreadPool::GetDbInstance()->addTask(task))
        delete task;
}

void CIMVCardModel::handleGetVCardInfo(void *data)
{
    // Takes ownership first, so the record is freed on each way out, including the early returns.
    std::unique_ptr<VCardFetchRecord> record(static_cast<VCardFetchRecord *>(data));
    QMutexLocker lock(&m_fetchMutex);
    if (!record || record->funcSeq != getSeq())
        return;
    tb_org_userSelectionCriteria criteria;
    criteria.whereUidEquals(record->param);
    QList<tb_org_userRecord> rows;
    const bool found = kxdir::orgDatabase()->gettb_org_userTable()->select(rows, criteria);
    // A failed query counts as "no such user". The record goes out as JSON with fetchState already
    // at 1, which is the value onUserInfoFetched() expects when the profile comes back.
    if (!found || rows.isEmpty()) {
        const QString param = record->toJson();
        const QString uid = record->param;
        record.reset();
        emit fetchUser(uid, param);
        return;
    }
    QList<CIMVCardParam> cards;
    tb_vcard_userTable *vcards = ImDbDatabase::getVCardInstance()->gettb_vcard_userTable();
    for (tb_org_userRecord &row : rows) {
        CIMVCardParam card;
        tb_org_userRecord2CIMVCardParam(row, card);
        // Photo and signature come from the extended profile and are set after the conversion,
        // because the conversion empties the signature.
        card.setPhoto(record->photo);
        card.setSign(record->strSign);
        tb_vcard_userRecord stored;
        CIMVCardParam2tb_vcard_userRecord(card, stored);
        vcards->insertOrUpdate(stored);
        // The cache takes over a separate copy, so the card added to the event's list below is
        // unaffected when the cached one changes or is deleted.
        insertVCardInfo(new CIMVCardParam(card));
        cards.append(card);
    }
    postCards(cards, 0);
}

void CIMVCardModel::handleUpdateVCardInfo(void *data)
{
    std::unique_ptr<VCardFetchRecord> record(static_cast<VCardFetchRecord *>(data));
    QMutexLocker lock(&m_fetchMutex);
    if (!record || record->funcSeq != getSeq())
        return;
    QJsonParseError error {};
    const QJsonDocument doc = QJsonDocument::fromJson(record->userInfo.toUtf8(), &error);
    // An unreadable reply is still answered, with an empty list and code 200, so listeners learn
    // that the refresh has ended.
    if (error.error != QJsonParseError::NoError) {
        qCWarning(lcKxOrg) << "a profile reply is no JSON; no card is built";
        postCards({}, 200);
        return;
    }
    QList<CIMVCardParam> cards;
    const QJsonObject o = doc.object();
    // An empty object, or JSON that is not an object, builds no card; the event below then goes
    // out with code 0 and an empty list.
    if (!o.isEmpty()) {
        CIMVCardParam card;
// One list entry supplies both the JSON key and the setter: an entry (abc, Abc) reads "abc" and
// calls card.setAbc(). A key missing from the reply sets empty text.
#define KX_CARD_FROM_JSON(name, Setter) card.set##Setter(textOf(o.value(QStringLiteral(#name))));
        KX_ORG_PERSON_TEXTS(KX_CARD_FROM_JSON)
#undef KX_CARD_FROM_JSON
        const QString extras = textOf(o.value(QStringLiteral("contactExtras")));
        // Without extras the three fields keep the values of a new card.
        if (!extras.isEmpty())
            setExtras(card, extras);
        card.setPhoto(record->photo);
        card.setSign(record->strSign);
        tb_vcard_userRecord stored;
        CIMVCardParam2tb_vcard_userRecord(card, stored);
        ImDbDatabase::getVCardInstance()->gettb_vcard_userTable()->insertOrUpdate(stored);
        insertVCardInfo(new CIMVCardParam(card));
        cards.append(card);
    }
    postCards(cards, 0);
}

// Passes the record's text along as the user parameter; the profile event has to bring it back
// unchanged for the refresh to go on.
void CIMVCardModel::fetchUserHandle(const QString &strId, const QString &userParam)
{
    if (g_profileRequest)
        g_profileRequest(strId, userParam);
    else
        qCDebug(lcKxOrg) << "no user handler asks for the profile";
}

// Changes the cached card first and the stored row second. It returns false when the user has no
// stored row, and in that case a cached card has still been changed.
bool CIMVCardModel::updateHeadPhoto(const QString &uid, const QString &path)
{
    {
        QMutexLocker lock(&m_cacheMutex);
        // The lock covers only this change and is released before the database work, so a slow
        // update does not block readers of the cache.
        if (CIMVCardParam *card = m_cache.value(uid))
            card->setPhoto(path);
    }
    ImDbDatabase *db = ImDbDatabase::getVCardInstance();
    db->init();
    tb_vcard_userRecord row;
    if (!db->gettb_vcard_userTable()->selectByKey(uid, row))
        return false;
    row.setphoto(path);
    return db->gettb_vcard_userTable()->update(row);
}

// Works like updateHeadPhoto(): cache first, then the stored row, with false when there is no row
// to update.
bool CIMVCardModel::updateSign(const QString &uid, const QString &sign)
{
    {
        QMutexLocker lock(&m_cacheMutex);
        if (CIMVCardParam *card = m_cache.value(uid))
            card->setSign(sign);
    }
    ImDbDatabase *db = ImDbDatabase::getVCardInstance();
    db->init();
    tb_vcard_userRecord row;
    if (!db->gettb_vcard_userTable()->selectByKey(uid, row))
        return false;
    row.setsign(sign);
    return db->gettb_vcard_userTable()->update(row);
}

// These expand once for each entry of the person lists. An entry (abc, Abc) becomes
// card.setAbc(user.abc()), card.setAbc(record.getabc()) or record.setabc(card.abc()), so the
// functions using them must name their parameters card, user and record.
#define KX_CARD_FROM_USER(name, Setter) card.set##Setter(user.name());
#define KX_CARD_FROM_RECORD(name, Setter) card.set##Setter(record.get##name());
#define KX_CARD_TO_RECORD(name, Setter) record.set##name(card.name());

void CIMVCardModel::CIMOrgUserParam2CIMVCardParam(CIMOrgUserParam &user, CIMVCardParam &card)
{
    KX_ORG_PERSON_TEXTS(KX_CARD_FROM_USER)
    KX_ORG_ENGLISH_TEXTS(KX_CARD_FROM_USER)
    setExtras(card, user.contactExtras());
    // The signature is emptied rather than left alone, so a reused card does not keep that of an
    // earlier user.
    card.setSign(QString());
}

void CIMVCardModel::tb_org_userRecord2CIMVCardParam(tb_org_userRecord &record, CIMVCardParam &card)
{
    KX_ORG_PERSON_TEXTS(KX_CARD_FROM_RECORD)
    KX_ORG_ENGLISH_TEXTS(KX_CARD_FROM_RECORD)
    setExtras(card, record.getcontactExtras());
    // handleGetVCardInfo() relies on setting the fetched signature after this call; set before it,
    // the signature would be lost.
    card.setSign(QString());
}

void CIMVCardModel::tb_vcard_userRecord2CIMVCardParam(
    tb_vcard_userRecord &record, CIMVCardParam &card)
{
    KX_ORG_PERSON_TEXTS(KX_CARD_FROM_RECORD)
    KX_ORG_ENGLISH_TEXTS(KX_CARD_FROM_RECORD)
    card.setSipTel(record.getsiptel());
    // The card table keeps the phone numbers and the address in columns of their own, so no JSON
    // extras are parsed here, unlike in the two conversions above.
    card.setVelkaTel(record.getvelkatel());
    card.setWorkAddr(record.getworkaddr());
    card.setSign(record.getsign());
}

void CIMVCardModel::CIMVCardParam2tb_vcard_userRecord(
    CIMVCardParam &card, tb_vcard_userRecord &record)
{
    // The reverse of tb_vcard_userRecord2CIMVCardParam(), using the same two lists. A field added
    // to only one of the two would be lost when a card is saved and read back.
    KX_ORG_PERSON_TEXTS(KX_CARD_TO_RECORD)
    KX_ORG_ENGLISH_TEXTS(KX_CARD_TO_RECORD)
    record.setsiptel(card.sipTel());
    record.setvelkatel(card.velkaTel());
    record.setworkaddr(card.workAddr());
    record.setsign(card.sign());
}

#undef KX_CARD_FROM_USER
#undef KX_CARD_FROM_RECORD
#undef KX_CARD_TO_RECORD

void CIMVCardModel::changeValueByLanguage(CIMVCardParam *card)
{
    // Changes the card in place, so it is called on callers' copies and not on the cards in the
    // cache. Null is ignored.
    if (card)
        switchPersonLanguage(*card);
}
