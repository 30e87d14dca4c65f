// libFuzzer target for the save reader: any input must be read or refused with a reason, never crash, and
// whatever is read must survive being written and read again.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "economy/SaveObjectCodec.h"
#include "nrbf/StreamReader.h"
#include "nrbf/StreamWriter.h"

namespace {

void Check(bool ok) {
    if (!ok) __builtin_trap();
}

// Reads members of classes without type information as Int32, so those records get exercised too.
std::optional<std::vector<nrbf::MemberType>> AllInt32(std::string_view, std::string_view,
                                                      const std::vector<std::string>& names) {
    return std::vector<nrbf::MemberType>(names.size(), nrbf::MemberType::Of(nrbf::PrimitiveType::Int32));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::span<const std::uint8_t> bytes(data, size);

    const save_codec::DecodeResult decoded = save_codec::Decode(bytes);
    Check(decoded.save.has_value() != !decoded.error.empty());
    // The fast way in takes only what Encode writes, and reads it as the general way does.
    if (const std::optional<SaveObject> direct = save_codec::DecodeAsWritten(bytes)) {
        const std::vector<std::uint8_t> written = save_codec::Encode(*direct);
        Check(std::equal(written.begin(), written.end(), bytes.begin(), bytes.end()));
        const save_codec::DecodeResult general = save_codec::DecodeGraph(bytes);
        Check(general.save.has_value() && save_codec::Encode(*general.save) == written);
    }
    if (decoded.save) {
        const std::vector<std::uint8_t> encoded = save_codec::Encode(*decoded.save);
        const save_codec::DecodeResult again = save_codec::Decode(encoded);
        Check(again.save.has_value() && save_codec::Encode(*again.save) == encoded);
    }

    // The format layer on its own: a graph it read writes back, and after one pass (which settles things
    // like over-long length prefixes) stays the same bytes.
    nrbf::ReadOptions options;
    options.memberTypes = AllInt32;
    const nrbf::ReadResult read = nrbf::Read(bytes, options);
    Check(read.graph.has_value() != !read.error.empty());
    if (read.graph) {
        const nrbf::WriteResult first = nrbf::Write(*read.graph);
        Check(first.error.empty());
        const nrbf::ReadResult reread = nrbf::Read(first.bytes, options);
        Check(reread.graph.has_value());
        Check(nrbf::Write(*reread.graph).bytes == first.bytes);
    }
    return 0;
}
