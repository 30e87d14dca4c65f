#pragma once

#include "economy/SaveObject.h"

// A deep mine's save: one record with 100,000 waiting cells and 20,000 loose pieces, the other five fresh.
SaveObject LargeSave();
