#pragma once

#include "economy/SaveObject.h"

// A deep mine's save: one record with 100,000 waiting cells and 20,000 loose pieces, the other five fresh.
SaveObject LargeSave();

// A mine as a long game leaves it: the floor's last cells, `waitingCells` cells in whole layers below, a
// pile of loose pieces lying on the floor and a stack at the conveyor's foot; the other five mines fresh.
SaveObject DeepMineSave(int waitingCells);
