/*
 * Exports the marked classes where IXO_CHAT_BUILD is defined; imports them elsewhere.
 */
#pragma once

#include <QtGlobal>

#ifdef IXO_CHAT_BUILD
#define IXO_CHAT_EXPORT Q_DECL_EXPORT
#else
#define IXO_CHAT_EXPORT Q_DECL_IMPORT
#endif
