#pragma once

#include <QLoggingCategory>

// The tools' log lines (screen capture, remote help): "kx.tools".
Q_DECLARE_LOGGING_CATEGORY(lcKxTools)
