#include "scene/BalanceTables.h"

void ApplyBalanceTables(BalanceInspector& inspector) {
    // Prices double for the first seven levels and then grow by half to two thirds a level, about as fast
    // as income grows with the crew and the income level: the cheapest-first player buys something about
    // every minute through the first hour, and every ten minutes earn more than the ten before. The first
    // hire (30) takes well under a minute of play with one miner.
    inspector.addMinerPrice = {30,    60,    120,   240,   480,   960,   1900,   3800,   5800,   8600,
                               13000, 19000, 29000, 44000, 66000, 98000, 150000, 220000, 330000, 500000};
    inspector.mergePrice = {150,    300,     600,     1200,    2400,    4800,    9600,
                            19000,  33000,   55000,   94000,   160000,  270000,  460000,
                            790000, 1300000, 2300000, 3900000, 6600000, 11000000};
    inspector.conveyorUpgradePrice = {60,     110,    220,    410,    780,    1500,   2800,
                                      5400,   8300,   13000,  20000,  31000,  48000,  74000,
                                      120000, 180000, 280000, 430000, 670000, 1000000};
    inspector.minecartUpgradePrice = {55,     100,    200,    380,    720,    1400,  2600,
                                      4900,   7600,   12000,  18000,  28000,  44000, 68000,
                                      110000, 160000, 250000, 390000, 610000, 950000};
    inspector.incomePrice = {80,    150,   290,   550,    1000,   2000,   3800,   7200,   11000,   18000,
                             29000, 47000, 75000, 120000, 190000, 310000, 490000, 790000, 1300000, 2000000};
    inspector.incomeValue = {1.0f,  1.4f,  2.0f,  2.7f,  3.8f,   5.4f,   7.5f,   10.5f,  15.0f,  21.0f,
                             29.0f, 40.0f, 57.0f, 79.0f, 111.0f, 155.0f, 218.0f, 305.0f, 427.0f, 598.0f};
    // The transport carries what the crew digs from the first level on, or the loose pieces on the floor
    // and the pile at the conveyor's foot grow without end. A player who only hires and merges keeps the
    // first minecart and buckets: within the first hour such a crew digs up to about 14 units a second,
    // and the first minecart (a load a lap of about 4.5 s and 1 s to unload) and the first buckets (30
    // units in 1.2 s, then 0.2 s to the next) carry half again as much. Both grow about 12% a level, ahead
    // of the crew of a player who buys everything.
    inspector.mineCartSize = {80,  90,  100, 110, 130, 140, 160, 180, 200, 220,
                              250, 280, 310, 350, 390, 440, 490, 550, 620, 690};
    inspector.conveyorBucketSize = {30, 34,  38,  42,  47,  53,  59,  66,  74,  83,
                                    93, 100, 120, 130, 150, 160, 180, 210, 230, 260};
    inspector.cartUnloadTime = 1.0f;
    inspector.conveyorLoadTime = 1.2f;
}

std::vector<ResourceInMergeLevels> ResourcesInMergeTable() {
    // A hit asks for its miner's level + 1; miners range over levels 0 to 5.
    return {{1, 0, 0}, {2, 0, 0}, {2, 1, 0}, {3, 1, 0}, {3, 2, 1}, {4, 2, 2}};
}
