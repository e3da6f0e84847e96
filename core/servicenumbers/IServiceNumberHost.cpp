#include "servicenumbers/IServiceNumberHost.h"

IServiceNumberHost::~IServiceNumberHost() = default;
