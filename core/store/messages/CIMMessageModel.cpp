/*
 * The model starts with an empty sending list and destroys it with itself.
 */
#include "store/messages/CIMMessageModel.h"

CIMMessageModel::CIMMessageModel() = default;
CIMMessageModel::~CIMMessageModel() = default;
