/*
 * Declares the categories so that several sources can share them.
 */
#pragma once

#include <QLoggingCategory>

Q_DECLARE_LOGGING_CATEGORY(lcDatabase)
Q_DECLARE_LOGGING_CATEGORY(lcServerProxy)
Q_DECLARE_LOGGING_CATEGORY(lcWebProxy)
