#pragma once

#include <QLoggingCategory>

// Lines of the team handler ("kx.group"); debug off by default.
Q_DECLARE_LOGGING_CATEGORY(lcKxGroup)
