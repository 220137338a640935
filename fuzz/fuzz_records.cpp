// libFuzzer target: any bytes given to the record reader. Beyond "no crash, no hang, no runaway memory"
// (the sanitizers and libFuzzer's limits watch those), it checks that whatever reads is written again and
// reads back the same.
#include <cstdint>
#include <cstdlib>
#include <sstream>

#include "core/records/nrbf_serializer.h"
#include "core/records/record_file.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    quorane::NrbfSerializer serializer;
    // A graph that was read can be written (unless the writer refuses what it cannot express), and then read.
    if (auto graph = serializer.deserialize({data, size})) {
        if (auto bytes = serializer.serialize(*graph); bytes && !serializer.deserialize(*bytes)) std::abort();
    }

    auto record = quorane::decodeRecord({data, size});
    if (!record) return 0;
    auto encoded = quorane::encodeRecord(serializer, *record);
    if (!encoded) std::abort();
    auto decoded = quorane::decodeRecord(*encoded);
    if (!decoded || !(*decoded == *record)) std::abort();
    auto again = quorane::encodeRecord(serializer, *decoded);
    if (!again || *again != *encoded) std::abort();
    std::ostringstream json;
    (void)quorane::writeRecordJson(*record, json, 64 * size + (1 << 20));
    return 0;
}
