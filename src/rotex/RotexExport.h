/*
 * Exports marked symbols when building the library and imports them elsewhere.
 */
#pragma once

#include <QtGlobal>

#if defined(ROTEX_LIBRARY)
#define ROTEX_EXPORT Q_DECL_EXPORT
#else
#define ROTEX_EXPORT Q_DECL_IMPORT
#endif
