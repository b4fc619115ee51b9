/*
 * Defines the categories, whose names let logging rules filter each separately.
 */
#include "platform/Logging.h"

Q_LOGGING_CATEGORY(lcDatabase, "ixo.platform.database")
Q_LOGGING_CATEGORY(lcServerProxy, "ixo.platform.serverproxy")
Q_LOGGING_CATEGORY(lcWebProxy, "ixo.platform.webproxy")
