/*
 * Defines the service-number logging category; messages below info level are off by default.
 */
#include "servicenumbers/ServiceNumbersLog.h"

Q_LOGGING_CATEGORY(lcKxServiceNumbers, "kx.servicenumbers", QtInfoMsg)
