/*
 * Defines the async log category inline, so several sources can include it.
 */
#pragma once

#include <QLoggingCategory>

inline Q_LOGGING_CATEGORY(lcAsync, "ixo.async")
