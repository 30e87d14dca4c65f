// Test peer: runs the reference BinaryFormatter on save files so our codec can be checked against it.
//   write <in.txt> <out.comp3>    text dump -> save file
//   read <in.comp3>               save file -> text dump on stdout
//   bench <in.comp3> <iterations> average deserialize and serialize time of that file, in memory
// The dump format is described in tests/support/SaveDump.h; both sides must produce identical text.
using System;
using System.Collections.Generic;
using System.Diagnostics;
using System.Globalization;
using System.IO;
using System.Runtime.InteropServices;
using System.Runtime.Serialization.Formatters.Binary;
using System.Text;

static class SavePeer
{
    static int Main(string[] args)
    {
        try {
            if (args.Length == 3 && args[0] == "write") {
                SaveObject save = Parse(File.ReadAllText(args[1], Encoding.UTF8));
                using (var file = File.Create(args[2]))
                    new BinaryFormatter().Serialize(file, save);
                return 0;
            }
            if (args.Length == 2 && args[0] == "read") {
                object root;
                using (var file = File.OpenRead(args[1]))
                    root = new BinaryFormatter().Deserialize(file);
                var save = root as SaveObject;
                if (save == null)
                    throw new InvalidDataException("root is " + (root == null ? "null" : root.GetType().FullName));
                var stdout = Console.OpenStandardOutput();
                byte[] text = new UTF8Encoding(false).GetBytes(Dump(save));
                stdout.Write(text, 0, text.Length);
                stdout.Flush();
                return 0;
            }
            if (args.Length == 3 && args[0] == "bench") {
                Bench(File.ReadAllBytes(args[1]), int.Parse(args[2], CultureInfo.InvariantCulture));
                return 0;
            }
        } catch (Exception e) {
            Console.Error.WriteLine("SavePeer: " + e.GetType().Name + ": " + e.Message);
            return 1;
        }
        Console.Error.WriteLine("usage: SavePeer write <in.txt> <out.comp3> | read <in.comp3> | bench <in.comp3> <iterations>");
        return 2;
    }

    static void Bench(byte[] data, int iterations)
    {
        if (iterations < 1)
            throw new ArgumentException("iterations must be at least 1");
        // One untimed round first: JIT and the formatter's type caches would otherwise land in the first load.
        object save = new BinaryFormatter().Deserialize(new MemoryStream(data, false));
        new BinaryFormatter().Serialize(new MemoryStream(), save);

        var watch = Stopwatch.StartNew();
        for (int i = 0; i < iterations; i++)
            save = new BinaryFormatter().Deserialize(new MemoryStream(data, false));
        double loadMs = watch.Elapsed.TotalMilliseconds / iterations;

        watch.Restart();
        for (int i = 0; i < iterations; i++)
            new BinaryFormatter().Serialize(new MemoryStream(data.Length), save);
        double saveMs = watch.Elapsed.TotalMilliseconds / iterations;

        Console.WriteLine("load_ms=" + loadMs.ToString("0.####", CultureInfo.InvariantCulture) +
                          " save_ms=" + saveMs.ToString("0.####", CultureInfo.InvariantCulture));
    }

    // Reinterprets without arithmetic, so NaN payloads and signs are not touched on the way.
    [StructLayout(LayoutKind.Explicit)]
    struct FloatBits
    {
        [FieldOffset(0)] public float F;
        [FieldOffset(0)] public uint U;
    }

    static string Hex(float f)
    {
        var bits = new FloatBits();
        bits.F = f;
        return bits.U.ToString("x8", CultureInfo.InvariantCulture);
    }

    static string Int(int i)
    {
        return i.ToString(CultureInfo.InvariantCulture);
    }

    // ---- dump ----

    static string Dump(SaveObject save)
    {
        var o = new StringBuilder();
        o.Append("SaveObject\n");
        o.Append("Money ").Append(Int(save.Money)).Append('\n');
        o.Append("Level ").Append(Int(save.Level)).Append('\n');
        if (save.levels == null) {
            o.Append("levels null\n");
        } else {
            o.Append("levels ").Append(Int(save.levels.Length)).Append('\n');
            foreach (LevelData level in save.levels)
                DumpLevel(o, level);
        }
        o.Append("end\n");
        return o.ToString();
    }

    static void DumpLevel(StringBuilder o, LevelData l)
    {
        if (l == null) {
            o.Append("null\n");
            return;
        }
        o.Append("LevelData\n");
        o.Append("mergeLevel ").Append(Int(l.mergeLevel)).Append('\n');
        o.Append("incomeLevel ").Append(Int(l.incomeLevel)).Append('\n');
        o.Append("addMinerLevel ").Append(Int(l.addMinerLevel)).Append('\n');
        o.Append("trolleyLevel ").Append(Int(l.trolleyLevel)).Append('\n');
        o.Append("conveyorLevel ").Append(Int(l.conveyorLevel)).Append('\n');
        o.Append("minersCount ").Append(Int(l.minersCount)).Append('\n');
        o.Append("mineIndex ").Append(Int(l.mineIndex)).Append('\n');
        if (l.miners == null) {
            o.Append("miners null\n");
        } else {
            o.Append("miners ").Append(Int(l.miners.Length)).Append('\n');
            foreach (MinerData m in l.miners)
                o.Append(m == null ? "null" : "MinerData " + Int(m.level)).Append('\n');
        }
        o.Append("currentY ").Append(Hex(l.currentY)).Append('\n');
        o.Append("currentBackgroundY ").Append(Hex(l.currentBackgroundY)).Append('\n');
        o.Append("foregroundY ").Append(Hex(l.foregroundY)).Append('\n');
        o.Append("backgroundY ").Append(Hex(l.backgroundY)).Append('\n');
        o.Append("conveyorRailsPosition ").Append(Hex(l.conveyorRailsPosition)).Append('\n');
        o.Append("conveyorBucketsPosition ").Append(Hex(l.conveyorBucketsPosition)).Append('\n');
        o.Append("conveyorCheckPositionsY ").Append(Hex(l.conveyorCheckPositionsY)).Append('\n');
        o.Append("cameraPositionY ").Append(Hex(l.cameraPositionY)).Append('\n');
        o.Append("remainingCellsOnFloor ").Append(Int(l.remainingCellsOnFloor)).Append('\n');
        if (l.cells == null) {
            o.Append("cells null\n");
        } else {
            o.Append("cells ").Append(Int(l.cells.Count)).Append('\n');
            foreach (MineCellData c in l.cells) {
                if (c == null)
                    o.Append("null\n");
                else
                    o.Append("MineCellData ").Append(Hex(c.x)).Append(' ').Append(Hex(c.y)).Append(' ')
                        .Append(Hex(c.z)).Append(' ').Append(Int((int)c.PoolTag)).Append('\n');
            }
        }
        DumpPieces(o, "dropedResources", l.dropedResources);
        DumpPieces(o, "stackResources", l.stackResources);
    }

    static void DumpPieces(StringBuilder o, string name, List<MineResourceData> pieces)
    {
        if (pieces == null) {
            o.Append(name).Append(" null\n");
            return;
        }
        o.Append(name).Append(' ').Append(Int(pieces.Count)).Append('\n');
        foreach (MineResourceData p in pieces) {
            if (p == null)
                o.Append("null\n");
            else
                o.Append("MineResourceData ").Append(Hex(p.x)).Append(' ').Append(Hex(p.y)).Append(' ')
                    .Append(Hex(p.z)).Append(' ').Append(Int((int)p.PoolTag)).Append('\n');
        }
    }

    // ---- parse ----

    sealed class Lines
    {
        readonly string[] lines;
        int next;

        public Lines(string text)
        {
            if (!text.EndsWith("\n", StringComparison.Ordinal))
                throw new InvalidDataException("dump does not end with a newline");
            lines = text.Substring(0, text.Length - 1).Split('\n');
        }

        // The words after the keyword; the line must hold exactly that many.
        public string[] Take(string keyword, int values)
        {
            if (next == lines.Length)
                throw new InvalidDataException("dump ends before '" + keyword + "'");
            string[] words = lines[next].Split(' ');
            if (words[0] != keyword || words.Length != values + 1)
                throw new InvalidDataException("line " + (next + 1) + ": expected '" + keyword + "' with " +
                                               values + " values, got '" + lines[next] + "'");
            next++;
            var rest = new string[values];
            Array.Copy(words, 1, rest, 0, values);
            return rest;
        }

        public int Int(string keyword)
        {
            return ParseInt(Take(keyword, 1)[0]);
        }

        public float Float(string keyword)
        {
            return ParseFloat(Take(keyword, 1)[0]);
        }

        public int Count(string keyword)
        {
            int n = Int(keyword);
            if (n < 0)
                throw new InvalidDataException("negative count for '" + keyword + "'");
            return n;
        }

        public void End()
        {
            Take("end", 0);
            if (next != lines.Length)
                throw new InvalidDataException("text after 'end'");
        }
    }

    static int ParseInt(string s)
    {
        int value;
        if (!int.TryParse(s, NumberStyles.AllowLeadingSign, CultureInfo.InvariantCulture, out value) ||
            s.StartsWith("+", StringComparison.Ordinal))
            throw new InvalidDataException("not an Int32: '" + s + "'");
        return value;
    }

    static float ParseFloat(string s)
    {
        uint value;
        if (s.Length != 8 ||
            !uint.TryParse(s, NumberStyles.AllowHexSpecifier, CultureInfo.InvariantCulture, out value))
            throw new InvalidDataException("not 8 hex digits: '" + s + "'");
        var bits = new FloatBits();
        bits.U = value;
        return bits.F;
    }

    static SaveObject Parse(string text)
    {
        var input = new Lines(text);
        input.Take("SaveObject", 0);
        int money = input.Int("Money");
        int level = input.Int("Level");
        var levels = new LevelData[input.Count("levels")];
        for (int i = 0; i < levels.Length; i++)
            levels[i] = ParseLevel(input);
        input.End();
        return new SaveObject(levels, level, money);
    }

    static LevelData ParseLevel(Lines input)
    {
        input.Take("LevelData", 0);
        int merge = input.Int("mergeLevel");
        int income = input.Int("incomeLevel");
        int addMiner = input.Int("addMinerLevel");
        int trolley = input.Int("trolleyLevel");
        int conveyor = input.Int("conveyorLevel");
        int minersCount = input.Int("minersCount");
        int mineIndex = input.Int("mineIndex");
        var miners = new MinerData[input.Count("miners")];
        for (int i = 0; i < miners.Length; i++)
            miners[i] = new MinerData(ParseInt(input.Take("MinerData", 1)[0]));
        float currentY = input.Float("currentY");
        float currentBackgroundY = input.Float("currentBackgroundY");
        float foregroundY = input.Float("foregroundY");
        float backgroundY = input.Float("backgroundY");
        float rails = input.Float("conveyorRailsPosition");
        float buckets = input.Float("conveyorBucketsPosition");
        float checkPositions = input.Float("conveyorCheckPositionsY");
        float cameraY = input.Float("cameraPositionY");
        int remaining = input.Int("remainingCellsOnFloor");

        // Built with Add, as the game does: that fixes the capacities the formatter writes.
        var cells = new List<MineCellData>();
        int cellCount = input.Count("cells");
        for (int i = 0; i < cellCount; i++) {
            string[] v = input.Take("MineCellData", 4);
            var cell = new MineCellData();
            cell.x = ParseFloat(v[0]);
            cell.y = ParseFloat(v[1]);
            cell.z = ParseFloat(v[2]);
            cell.PoolTag = (PoolTag)ParseInt(v[3]);
            cells.Add(cell);
        }
        List<MineResourceData> droped = ParsePieces(input, "dropedResources");
        List<MineResourceData> stack = ParsePieces(input, "stackResources");
        return new LevelData(mineIndex, merge, addMiner, income, minersCount, trolley, conveyor, currentY,
                             currentBackgroundY, foregroundY, backgroundY, buckets, rails, checkPositions,
                             cameraY, remaining, miners, cells, droped, stack);
    }

    static List<MineResourceData> ParsePieces(Lines input, string name)
    {
        var pieces = new List<MineResourceData>();
        int count = input.Count(name);
        for (int i = 0; i < count; i++) {
            string[] v = input.Take("MineResourceData", 4);
            var piece = new MineResourceData();
            piece.x = ParseFloat(v[0]);
            piece.y = ParseFloat(v[1]);
            piece.z = ParseFloat(v[2]);
            piece.PoolTag = (PoolTag)ParseInt(v[3]);
            pieces.Add(piece);
        }
        return pieces;
    }
}
