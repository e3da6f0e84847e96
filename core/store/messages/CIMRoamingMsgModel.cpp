/*
 * Defines the defaulted constructor and destructor of a class without data.
 */
#include "store/messages/CIMRoamingMsgModel.h"

CIMRoamingMsgModel::CIMRoamingMsgModel() = default;
CIMRoamingMsgModel::~CIMRoamingMsgModel() = default;
