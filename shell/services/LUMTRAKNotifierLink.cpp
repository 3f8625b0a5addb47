/*
 * Defines the program-wide notifier pointer, null at first, and the interface's destructor.
 */
#include "shell/services/LUMTRAKNotifierLink.h"

LUMTRAKNotifierLink::~LUMTRAKNotifierLink() = default;

LUMTRAKNotifierLink* pLUMTRAKNotification = nullptr;
