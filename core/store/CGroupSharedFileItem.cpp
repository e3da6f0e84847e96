/*
 * Holds defaulted special members of the item and no logic.
 */
#include "store/CGroupSharedFileItem.h"

CGroupSharedFileItem::CGroupSharedFileItem() = default;
CGroupSharedFileItem::~CGroupSharedFileItem() = default;
