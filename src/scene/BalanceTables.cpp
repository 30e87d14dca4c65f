#include "scene/BalanceTables.h"

void ApplyBalanceTables(BalanceInspector& inspector) {
    // Prices grow about 2x per level (hire 1.75x, so the crew fills first) and income per unit about 1.4x:
    // each purchase pays for itself within a few minutes of the income it adds. The first hire (30) takes
    // well under a minute of play with one miner.
    inspector.addMinerPrice = {30,     120,    260,    520,     1000,    1900,   3500,
                               6400,   11500,  20500,  36000,   63000,   110000, 190000,
                               330000, 570000, 980000, 1700000, 2900000, 5000000};
    inspector.mergePrice = {200,     450,      1000,     2200,     4800,      10000,    21000,
                            44000,   90000,    185000,   380000,   780000,    1600000,  3250000,
                            6600000, 13400000, 27000000, 55000000, 110000000, 225000000};
    inspector.conveyorUpgradePrice = {80,      170,     350,     720,     1450,     2900,    5800,
                                      11500,   22500,   44000,   86000,   168000,   330000,  640000,
                                      1250000, 2450000, 4800000, 9400000, 18400000, 36000000};
    inspector.minecartUpgradePrice = {60,      130,     270,     560,      1150,     2350,    4800,
                                      9800,    20000,   40500,   82000,    166000,   335000,  680000,
                                      1380000, 2800000, 5650000, 11400000, 23000000, 46500000};
    inspector.incomePrice = {100,     230,     500,      1100,     2400,     5200,     11000,
                             23500,   50000,   106000,   225000,   475000,   1000000,  2100000,
                             4400000, 9200000, 19300000, 40500000, 85000000, 178000000};
    inspector.incomeValue = {1.0f,  1.5f,  2.2f,  3.2f,   4.6f,   6.6f,   9.5f,   13.5f,  19.0f,  27.0f,
                             38.0f, 54.0f, 76.0f, 107.0f, 150.0f, 210.0f, 295.0f, 415.0f, 580.0f, 810.0f};
    // The transport must carry what the crew digs, or the pile at the conveyor's foot and the loose pieces
    // on the floor grow without end: the buckets grow about 1.25x a level and the minecart (a load a lap of
    // about 7 s) faster, as the crew's pieces per second do with hires and merges. A bucket fills in
    // 1.5 s, so the first conveyor (4 a bucket) carries about twice what one miner digs.
    inspector.mineCartSize = {8,   12,  17,  23,  30,  38,  48,  60,  75,  92,
                              112, 136, 165, 200, 240, 290, 350, 420, 500, 600};
    inspector.conveyorBucketSize = {4,  5,  7,  9,  12,  15,  19,  24,  30,  38,
                                    47, 58, 72, 88, 108, 130, 155, 185, 220, 260};
    inspector.conveyorLoadTime = 1.5f;
}

std::vector<ResourceInMergeLevels> ResourcesInMergeTable() {
    // A hit asks for its miner's level + 1; miners range over levels 0 to 5.
    return {{1, 0, 0}, {2, 0, 0}, {2, 1, 0}, {3, 1, 0}, {3, 2, 1}, {4, 2, 2}};
}
