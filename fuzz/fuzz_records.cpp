// libFuzzer target: any bytes given to the record reader. Beyond "no crash, no hang, no runaway memory"
// (the sanitizers and libFuzzer's limits watch those), it checks that whatever reads is written again and
// reads back the same.
#include <cstdint>
#include <cstdlib>

#include "core/records/nrbf_serializer.h"
#include "core/records/record_file.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    quorane::NrbfSerializer serializer;
    auto graph = serializer.deserialize({data, size});
    if (!graph) return 0;

    // A graph that was read can be written (unless the writer refuses what it cannot express), and then read.
    if (auto bytes = serializer.serialize(*graph); bytes && !serializer.deserialize(*bytes)) std::abort();

    auto record = quorane::recordFromGraph(std::move(*graph));
    if (!record) return 0;
    auto encoded = quorane::encodeRecord(serializer, *record);
    if (!encoded) std::abort();
    auto decoded = quorane::decodeRecord(serializer, *encoded);
    if (!decoded || !(*decoded == *record)) std::abort();
    auto again = quorane::encodeRecord(serializer, *decoded);
    if (!again || *again != *encoded) std::abort();
    (void)quorane::recordJson(*record).dump();
    return 0;
}
