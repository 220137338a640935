#include "core/records/records_cli.h"

#include <istream>
#include <ostream>

#include "core/records/nrbf_format.h"
#include "core/records/nrbf_serializer.h"
#include "core/records/record_file.h"
#include "platform/bounded_json.h"

namespace quorane {

int runRecordsCommand(const std::vector<std::string>& args, platform::Files& files, std::istream& in, std::ostream& out,
                      std::ostream& err) {
    const bool dump = args.size() == 2 && args[0] == "dump";
    const bool encode = args.size() == 2 && args[0] == "encode";
    if (!dump && !encode) {
        err << "usage: quorane records dump FILE\n"
               "       quorane records encode FILE < JSON\n";
        return 2;
    }
    const std::string& path = args[1];
    NrbfSerializer serializer;

    if (dump) {
        if (!files.exists(path)) {
            err << "quorane records: " << path << " does not exist\n";
            return 1;
        }
        auto bytes = files.readAll(path);
        if (!bytes) {
            err << "quorane records: cannot read " << path << ": " << bytes.error() << "\n";
            return 1;
        }
        auto record = decodeRecord(*bytes);
        if (!record) {
            err << "quorane records: " << path << " is not a readable record file: " << record.error() << "\n";
            return 1;
        }
        const std::uint64_t inputSize = bytes->size();
        bytes->clear();
        bytes->shrink_to_fit();
        // The JSON streams out as it is made; it is held to the decoder's budget for the file, so that no
        // small file can make it write without end.
        auto written = writeRecordJson(*record, out, nrbf::memoryBudget(inputSize));
        if (!written) {
            err << "quorane records: cannot dump " << path << ": " << written.error() << "\n";
            return 1;
        }
        return 0;
    }

    // The input is read up to one byte over the bound, so that a larger one is told and never held whole.
    // The bound is that of a large record file's JSON (a diary of 100,000 notes is some 40 MB of it).
    platform::JsonBounds bounds;
    bounds.maxBytes = 128u * 1024u * 1024u;
    std::string text;
    char chunk[64 * 1024];
    while (text.size() <= bounds.maxBytes && in.read(chunk, sizeof chunk).gcount() > 0)
        text.append(chunk, static_cast<std::size_t>(in.gcount()));
    auto parsed = platform::parseBoundedJson(text, bounds);
    if (!parsed) {
        err << "quorane records: the input is not JSON a record can come from: " << parsed.error() << "\n";
        return 1;
    }
    nlohmann::json json = std::move(*parsed);
    auto record = recordFromJson(json);
    if (!record) {
        err << "quorane records: the JSON does not describe a record: " << record.error() << "\n";
        return 1;
    }
    auto written = writeRecord(files, serializer, path, *record);
    if (!written) {
        err << "quorane records: cannot write " << path << ": " << written.error() << "\n";
        return 1;
    }
    return 0;
}

}  // namespace quorane
