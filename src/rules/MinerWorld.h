#pragma once

#include <cstddef>
#include <vector>

#include "economy/ResourceInMergeLevels.h"

// What a miner's work asks of the world it digs in: the scene answers with its cells, rays and pieces, the
// offline fast-forward with its floor of landing spots. Asked only as things happen (a claim, a hit, a
// swing's end), never every frame.
class MinerWorld {
  public:
    // The miner looks for work: it claims the nearest free cell of the floor and the stand point beside it.
    virtual void ClaimCell() = 0;
    // The pieces a hit throws by merge level, entry 0 for level 1 (the balance table): read at a hit.
    virtual const std::vector<ResourceInMergeLevels>& PiecesPerHit() const = 0;
    // Loose pieces in the mine: flying, lying and on their way to the minecart.
    virtual std::size_t LoosePieces() const = 0;
    // The hit lands: the claimed cell takes `damage`.
    virtual void HitCell(int damage) = 0;
    // One piece of kind 0, 1 or 2 flies from the claimed cell to the floor.
    virtual void ThrowPiece(int kind) = 0;
    // The hit and its pieces are done.
    virtual void HitThrown() = 0;
    // The claimed cell's hit points.
    virtual int CellHP() const = 0;
    // The swing ended on a cell that still stands: the next one starts.
    virtual void NextSwing() = 0;
    // The swing ended on a cell without hit points: it breaks and the miner lets it go.
    virtual void BreakCell() = 0;

  protected:
    ~MinerWorld() = default;
};
