// The product web server: the task-id service and the help pages live there.
#pragma once

// Narrow text; TEXT(LUMTRAK_PRODUCT_HOST) or L"" LUMTRAK_PRODUCT_HOST widens it.
#define LUMTRAK_PRODUCT_HOST "www.lumtrak.com"
