/*
 * Exports the marked symbols while the library itself is built and imports them elsewhere.
 */
#pragma once

#include <QtGlobal>

#ifdef IXO_PLATFORM_BUILD
#define IXO_PLATFORM_EXPORT Q_DECL_EXPORT
#else
#define IXO_PLATFORM_EXPORT Q_DECL_IMPORT
#endif
