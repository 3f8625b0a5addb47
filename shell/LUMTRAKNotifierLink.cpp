/*
 * Defines the program's one notifier pointer, null until it is set.
 */
#include "shell/LUMTRAKNotifierLink.h"

LUMTRAKNotifierLink::~LUMTRAKNotifierLink() = default;

LUMTRAKNotifierLink* pLUMTRAKNotification = nullptr;
