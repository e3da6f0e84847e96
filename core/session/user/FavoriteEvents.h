#pragma once

#include "runtime/CIMBaseEvent.h"
#include "runtime/IMEventField.h"
#include "runtime/KxCore2Global.h"

#include <QString>

// The events of the favourites handler (450-452). Error code 0 is success, 2 any failure; a
// failed add or delete carries the reply's "msg" as its message.

// 450: a page of favourites is in the favourites model.
class KXCORE2_EXPORT CIMFavoriteListFetechedEvent : public CIMBaseEvent
{
public:
    CIMFavoriteListFetechedEvent();
    CIMFavoriteListFetechedEvent(const CIMFavoriteListFetechedEvent &other) = default;
    CIMFavoriteListFetechedEvent &operator=(const CIMFavoriteListFetechedEvent &other) = default;
    ~CIMFavoriteListFetechedEvent() override;
};

// 451: a favourite was added (the add result leaves both fields empty).
class KXCORE2_EXPORT CIMFavoriteItemAddedEvent : public CIMBaseEvent
{
public:
    CIMFavoriteItemAddedEvent();
    CIMFavoriteItemAddedEvent(const CIMFavoriteItemAddedEvent &other) = default;
    CIMFavoriteItemAddedEvent &operator=(const CIMFavoriteItemAddedEvent &other) = default;
    ~CIMFavoriteItemAddedEvent() override;

    KX_EVENT_FIELD(QString, FavoriteId);
    KX_EVENT_FIELD(int, GroupId);
};

// 452: a favourite was deleted.
class KXCORE2_EXPORT CIMFavoriteItemRemovedEvent : public CIMBaseEvent
{
public:
    CIMFavoriteItemRemovedEvent();
    CIMFavoriteItemRemovedEvent(const CIMFavoriteItemRemovedEvent &other) = default;
    CIMFavoriteItemRemovedEvent &operator=(const CIMFavoriteItemRemovedEvent &other) = default;
    ~CIMFavoriteItemRemovedEvent() override;

    KX_EVENT_FIELD(QString, FavoriteId);
    KX_EVENT_FIELD(int, GroupId);
};
