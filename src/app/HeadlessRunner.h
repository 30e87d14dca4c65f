#pragma once

#include <cstdint>
#include <optional>

#include "economy/AwayTime.h"
#include "progress/OfflineGrant.h"

#include <array>
#include <string>
#include <vector>

#include "app/Options.h"
#include "scene/Session.h"

// Runs the game without a window: fixed 1/60 s steps from a fixed seed, so every run is reproducible.
struct HeadlessReport {
    std::optional<AwayTime> away;       // the time away judged at start (--away)
    std::optional<OfflineGrant> grant;  // what it granted
    bool ran = false;  // false when the run could not begin (a timeline that cannot be written)
    long long frames = 0;
    std::uint64_t stateHash = 0;  // the game as it was after the last frame (scene/StateHash.h)
    double simulatedSeconds = 0;
    double wallSeconds = 0;
    int money = 0;
    float depth = 0;
    int floorsTaken = 0;         // layers the depth has come down since the mine was fresh
    long long cellsWaiting = 0;  // generated cells not yet part of a floor
    long long loosePieces = 0;   // pieces flying to or lying on the floor
    int mergeLevel = 0, incomeLevel = 0, addMinerLevel = 0, trolleyLevel = 0, conveyorLevel = 0;
    int minersCount = 0;           // the crew's size at quit (what works, not the record's count)
    bool saved = false;            // the save at quit was written
    std::vector<int> minerLevels;  // the crew at quit, in roster order
    long long cellsBroken = 0;     // by the crew, in this run
    long long hits = 0;
    // The pieces' road since start-up: thrown by cells, taken by the minecart, dropped on the conveyor's
    // stack, paid for in a bucket; and the money they brought.
    long long piecesThrown = 0, piecesCollected = 0, piecesStacked = 0, piecesPaid = 0, income = 0;
    long long incomeWithheld = 0;  // of that income, what the full wallet did not take
    bool checked = false;          // --check ran
    std::string checkFailure;      // empty when every frame passed

    int moneyAtStart = 0;    // after start-up, before the first frame
    float cameraHeight = 0;  // the camera's target height, as saved
    int floorCells = 0;      // cells of the floor not yet broken
    long long stack = 0;     // pieces in the conveyor's stack
    // What the save at quit holds: the minecart's load and a piece flying into a bucket go on the stack.
    long long savedLoose = 0, savedStack = 0;
    // The simulated minute of every level bought in this run, by kind in the order of UpgradeButtonType
    // (hire, minecart, conveyor, merge, income).
    std::array<std::vector<double>, 5> purchaseMinutes;
    bool botPlayed = false;  // --bot
    long long botTaps = 0;
    int botPurchases = 0;
    long long botPaid = 0;
    std::string timelineError;  // empty unless --timeline could not be written
    std::string stoppedBy;      // the signal that ended the run early ("SIGTERM"), or empty

    // The thread CPU time of each frame's scene step (ThreadCpuClock), in microseconds, and what the physics
    // step of the costliest frame worked on.
    double frameMeanMicros = 0, frameP99Micros = 0, frameWorstMicros = 0;
    long long worstFrame = 0;  // its number, 1 the first frame
    int worstSimulated = 0, worstMoving = 0, worstColliders = 0;
    // Resident memory (MiB) sampled at simulated minutes 1 and 10 and at the last whole minute (with
    // --report, where the system tells it; negative when not sampled), and the peak: the most of the
    // process's peak at quit and every sample.
    double residentMinuteOne = -1, residentMinuteTen = -1, residentLastMinute = -1, residentPeak = -1;
    int lastMinute = 0;

    std::string ToText() const;
};

// `setup` says how the game is built beyond the options (the save clock, a claim of a time away); the seed
// is the options'.
HeadlessReport RunHeadless(const Options& options, SessionSetup setup = {});
