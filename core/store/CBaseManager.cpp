/*
 * Defines the base's defaulted constructor and virtual destructor out of line.
 */
#include "store/CBaseManager.h"

CBaseManager::CBaseManager() = default;
CBaseManager::~CBaseManager() = default;
