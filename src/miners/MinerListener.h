#pragma once

class Miner;

// What a miner tells the crew it works for: its hits and broken cells (for reports), and its return from a
// merge run as the one that levelled up. The roster listens; a miner needs to know nothing more of it.
class MinerListener {
  public:
    virtual void OnMinerHit() = 0;
    virtual void OnMinerBrokeCell() = 0;
    // `keeper` has reached the meeting point and is one level up.
    virtual void OnMergeRunEnded(Miner& keeper) = 0;

  protected:
    ~MinerListener() = default;
};
