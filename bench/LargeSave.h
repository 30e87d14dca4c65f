#pragma once

#include "economy/SaveObject.h"

// A deep mine's save: one record with 100,000 waiting cells and 20,000 loose pieces, the other five fresh.
SaveObject LargeSave();

// A mine as a long game leaves it: the floor's last cells, `waitingCells` cells in whole layers below, a
// pile of loose pieces lying on the floor and a stack at the conveyor's foot; the other five mines fresh.
SaveObject DeepMineSave(int waitingCells);

// A mine whose floor stands whole with `loose` pieces lying on it in a stable pile, columns over the
// floor's drop bounds, each piece on the one under it (as a save from a game without the loose cap may
// hold them); the other five mines fresh.
SaveObject LoosePileSave(int loose);

// Six mines at the cell limit: each a whole floor and the rest of CellLimits::kMaxCells in whole layers
// below it, as a save that the G key took to its stop would hold them; the third is the current one.
SaveObject CellLimitSave();
