// The save record classes in the shape the game's save file names them, for the reference serializer.
// Class names, field names, field order and the assembly name (Assembly-CSharp) all end up in the stream,
// so they must match what the game reads and writes.
using System;
using System.Collections.Generic;

public enum PoolTag
{
    Resource,
    MineCell,
    Rail,
    Bucket,
    Grass,
    Dirt,
    Stone,
    Coal,
    DirtBack,
    StoneBack,
    CoalBack,
    Transform,
    DestroyedCell,
    RoundedCell,
    Foreground1,
    Foreground2,
    Background1,
    Background2,
    Resource2,
    Resource3,
}

[Serializable]
public class LevelData
{
    public int mergeLevel;
    public int incomeLevel;
    public int addMinerLevel;
    public int trolleyLevel;
    public int conveyorLevel;
    public int minersCount;
    public int mineIndex;
    public MinerData[] miners;
    public float currentY;
    public float currentBackgroundY;
    public float foregroundY;
    public float backgroundY;
    public float conveyorRailsPosition;
    public float conveyorBucketsPosition;
    public float conveyorCheckPositionsY;
    public float cameraPositionY;
    public int remainingCellsOnFloor;
    public List<MineCellData> cells;
    public List<MineResourceData> dropedResources;
    public List<MineResourceData> stackResources;

    // Parameter order differs from the field order: addMiner before incomeLevel, buckets before rails.
    public LevelData(int index, int merge, int addMiner, int incomeLevel, int minersCount, int trolley,
                     int conveyor, float currentY, float currentBackgroundY, float foregroundY,
                     float backgroundY, float conveyorBucketsPos, float conveyorRailsPos,
                     float conveyorCheckPosY, float cameraY, int remainingCellsCount, MinerData[] datas,
                     List<MineCellData> cells, List<MineResourceData> dropedRes,
                     List<MineResourceData> stackres)
    {
        mineIndex = index;
        mergeLevel = merge;
        addMinerLevel = addMiner;
        this.incomeLevel = incomeLevel;
        this.minersCount = minersCount;
        trolleyLevel = trolley;
        conveyorLevel = conveyor;
        this.currentY = currentY;
        this.currentBackgroundY = currentBackgroundY;
        this.foregroundY = foregroundY;
        this.backgroundY = backgroundY;
        conveyorBucketsPosition = conveyorBucketsPos;
        conveyorRailsPosition = conveyorRailsPos;
        conveyorCheckPositionsY = conveyorCheckPosY;
        cameraPositionY = cameraY;
        remainingCellsOnFloor = remainingCellsCount;
        miners = datas;
        this.cells = cells;
        dropedResources = dropedRes;
        stackResources = stackres;
    }

    // Shares the arrays and lists with the source, as the game's copy does.
    public LevelData(LevelData other)
    {
        mergeLevel = other.mergeLevel;
        incomeLevel = other.incomeLevel;
        addMinerLevel = other.addMinerLevel;
        trolleyLevel = other.trolleyLevel;
        conveyorLevel = other.conveyorLevel;
        minersCount = other.minersCount;
        mineIndex = other.mineIndex;
        miners = other.miners;
        currentY = other.currentY;
        currentBackgroundY = other.currentBackgroundY;
        foregroundY = other.foregroundY;
        backgroundY = other.backgroundY;
        conveyorRailsPosition = other.conveyorRailsPosition;
        conveyorBucketsPosition = other.conveyorBucketsPosition;
        conveyorCheckPositionsY = other.conveyorCheckPositionsY;
        cameraPositionY = other.cameraPositionY;
        remainingCellsOnFloor = other.remainingCellsOnFloor;
        cells = other.cells;
        dropedResources = other.dropedResources;
        stackResources = other.stackResources;
    }
}

[Serializable]
public class MineCellData
{
    public float x;
    public float y;
    public float z;
    public PoolTag PoolTag;
}

[Serializable]
public class MinerData
{
    public int level;

    public MinerData(int level)
    {
        this.level = level;
    }
}

[Serializable]
public class MineResourceData
{
    public float x;
    public float y;
    public float z;
    public PoolTag PoolTag;
}

[Serializable]
public class SaveObject
{
    public int Money;
    public int Level;
    public LevelData[] levels;

    public SaveObject()
    {
    }

    public SaveObject(LevelData[] saveLevels, int level, int money)
    {
        levels = saveLevels;
        Level = level;
        Money = money;
    }
}
