#pragma once
// The JSON form of records written to a stream, by the writer of record_json_writer.cpp and the units beside it.
#include <charconv>
#include <ostream>
#include <string_view>

#include "core/records/record_json_form.h"
#include "core/records/record_file.h"
#include "core/records/record_schema.h"

namespace quorane::record_json_writing {

using records::IsList;
using records::Schema;
using records::utf8Length;

// The JSON form written as it is made, laid out as nlohmann's dump(2) lays it out, through a buffer that
// goes to the stream in blocks. Output beyond `limit` bytes stops the writing.
class JsonWriter {
public:
    JsonWriter(std::ostream& out, std::uint64_t limit) : out_(out), limit_(limit) { buf_.reserve(kBlock + 256); }

    template <class T>
    bool record(const T& r, int depth) {
        put("{\n");
        indent(depth + 1);
        put("\"$class\": \"");
        put(Schema<T>::name);
        put("\"");
        records::forEachField<T>([&](const auto& f) {
            put(",\n");
            indent(depth + 1);
            put("\"");
            put(f.name);
            put("\": ");
            value(r.*f.member, depth + 1);
        });
        put("\n");
        indent(depth);
        put("}");
        return flushIfFull();
    }

    bool finish() {
        put("\n");
        written_ += buf_.size();
        if (written_ > limit_) return false;
        out_.write(buf_.data(), std::streamsize(buf_.size()));
        buf_.clear();
        return bool(out_);
    }
    bool overLimit() const { return written_ + buf_.size() > limit_; }

private:
    static constexpr std::size_t kBlock = 1 << 16;
    std::ostream& out_;
    std::uint64_t limit_;
    std::uint64_t written_ = 0;
    std::string buf_;
    bool stopped_ = false;

    void put(std::string_view s) { buf_.append(s); }
    void indent(int depth) { buf_.append(std::size_t(2 * depth), ' '); }
    bool flushIfFull() {
        if (stopped_) return false;
        if (buf_.size() < kBlock) return true;
        written_ += buf_.size();
        if (written_ > limit_ || !out_.write(buf_.data(), std::streamsize(buf_.size()))) {
            stopped_ = true;
            return false;
        }
        buf_.clear();
        return true;
    }

    void number(std::int64_t v) {
        char digits[24];
        const auto end = std::to_chars(digits, digits + sizeof digits, v).ptr;
        buf_.append(digits, std::size_t(end - digits));
    }

    // As DateTime::iso() writes it, "YYYY-MM-DDTHH:MM:SS.fffffff", without going through printf.
    void iso(const DateTime& d) {
        const CivilTime c = d.civil();
        char b[] = "\"0000-00-00T00:00:00.0000000\"";
        auto put = [&](int at, std::int64_t v, int width) {
            for (int i = width - 1; i >= 0; --i, v /= 10) b[at + i] = char('0' + v % 10);
        };
        put(1, c.year, 4);
        put(6, c.month, 2);
        put(9, c.day, 2);
        put(12, c.hour, 2);
        put(15, c.minute, 2);
        put(18, c.second, 2);
        put(21, c.subTicks, 7);
        buf_.append(b, sizeof b - 1);
    }

    // A JSON string: escapes as nlohmann writes them, bytes that are not UTF-8 as U+FFFD.
    void text(const std::string& s) {
        static const char hex[] = "0123456789abcdef";
        const auto* p = reinterpret_cast<const unsigned char*>(s.data());
        const auto* end = p + s.size();
        const auto* run = p;  // start of the bytes that go out as they are
        auto flush = [&] { buf_.append(reinterpret_cast<const char*>(run), std::size_t(p - run)); };
        buf_ += '"';
        while (p < end) {
            const unsigned char c = *p;
            if (c >= 0x20 && c < 0x80 && c != '"' && c != '\\') {
                ++p;
                continue;
            }
            if (c >= 0x80) {
                if (const int n = utf8Length(p, end)) {
                    p += n;
                    continue;
                }
            }
            flush();
            switch (c) {
                case '"': buf_ += "\\\""; break;
                case '\\': buf_ += "\\\\"; break;
                case '\b': buf_ += "\\b"; break;
                case '\f': buf_ += "\\f"; break;
                case '\n': buf_ += "\\n"; break;
                case '\r': buf_ += "\\r"; break;
                case '\t': buf_ += "\\t"; break;
                default:
                    if (c >= 0x80) {
                        buf_ += "\xEF\xBF\xBD";
                    } else {
                        buf_ += "\\u00";
                        buf_ += hex[c >> 4];
                        buf_ += hex[c & 15];
                    }
            }
            run = ++p;
        }
        flush();
        buf_ += '"';
    }

    template <class M>
    void value(const M& m, int depth) {
        if constexpr (std::is_same_v<M, bool>) {
            put(m ? "true" : "false");
        } else if constexpr (std::is_same_v<M, std::int32_t>) {
            number(m);
        } else if constexpr (std::is_same_v<M, DateTime>) {
            iso(m);
        } else if constexpr (std::is_same_v<M, TimeSpan>) {
            number(m.ticks);
        } else if constexpr (std::is_same_v<M, OptString>) {
            if (m) text(*m);
            else put("null");
        } else if constexpr (IsList<M>::value) {
            if (!m) return put("null");
            if (m->empty()) return put("[]");
            put("[\n");
            bool first = true;
            for (const auto& e : *m) {
                if (!first) put(",\n");
                first = false;
                indent(depth + 1);
                value<typename IsList<M>::Element>(e, depth + 1);
                if (!flushIfFull()) return;
            }
            put("\n");
            indent(depth);
            put("]");
        } else {
            record(m, depth);
        }
    }
};

// Writes one root record.
template <class T>
bool writeRoot(JsonWriter& writer, const T& root) {
    return writer.record(root, 0);
}

// The roots that hold lists of records are made in a unit of their own (record_json_writer_lists.cpp), so that a change
// recompiles quickly.
extern template bool writeRoot(JsonWriter&, const ListaNotas&);
extern template bool writeRoot(JsonWriter&, const Lista&);
extern template bool writeRoot(JsonWriter&, const ListaMetas&);
extern template bool writeRoot(JsonWriter&, const ListaMarcadores&);
extern template bool writeRoot(JsonWriter&, const Historico&);

}  // namespace quorane::record_json_writing
