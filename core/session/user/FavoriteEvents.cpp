/*
 * Builds the favourites events: each constructor hands its class's number to CIMBaseEvent and sets
 * no other field, so whoever posts the event fills in the rest.
 */
#include "session/user/FavoriteEvents.h"

CIMFavoriteListFetechedEvent::CIMFavoriteListFetechedEvent()
    : CIMBaseEvent(IMEVENT_FAVORITE_LIST_FETECHED)
{
}
CIMFavoriteListFetechedEvent::~CIMFavoriteListFetechedEvent() = default;

CIMFavoriteItemAddedEvent::CIMFavoriteItemAddedEvent()
    : CIMBaseEvent(IMEVENT_FAVORITE_ITEM_ADDED)
{
}
CIMFavoriteItemAddedEvent::~CIMFavoriteItemAddedEvent() = default;

CIMFavoriteItemRemovedEvent::CIMFavoriteItemRemovedEvent()
    : CIMBaseEvent(IMEVENT_FAVORITE_ITEM_REMOVED)
{
}
CIMFavoriteItemRemovedEvent::~CIMFavoriteItemRemovedEvent() = default;
