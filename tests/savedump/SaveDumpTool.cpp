// Prints a save file as the plain text of support/SaveDump.h, for the command-line tests: they read the
// values the program wrote, and compare two saves exactly (floats as bit patterns).
//   savedump FILE
// Exit code 1, with the reason on stderr, when the file cannot be read or is no save.
#include <cstdio>

#include "economy/SaveObjectCodec.h"
#include "engine/platform/Files.h"
#include "support/SaveDump.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: savedump FILE\n");
        return 2;
    }
    const engine::files::ReadResult read = engine::files::ReadWholeFile(argv[1], 1u << 30);
    if (read.status != engine::files::ReadStatus::Ok) {
        std::fprintf(stderr, "savedump: cannot read %s: %s\n", argv[1], read.error.c_str());
        return 1;
    }
    const save_codec::DecodeResult decoded = save_codec::Decode(read.bytes);
    if (!decoded.save) {
        std::fprintf(stderr, "savedump: %s is no save: %s\n", argv[1], decoded.error.c_str());
        return 1;
    }
    std::fputs(DumpSave(*decoded.save).c_str(), stdout);
    return 0;
}
