#pragma once
// Record classes -> the bytes of a stream, made by the encoder of record_encoder.cpp and the units beside it.
#include <array>
#include <cstring>
#include <limits>
#include <memory>

#include "core/records/nrbf_format.h"
#include "core/records/record_file.h"
#include "core/records/record_stream_types.h"

namespace quorane::record_encoding {

using namespace records;

// Record classes -> the bytes of a stream, straight: the same bytes as the serializer writes for the graph
// the Builder makes (the same ids, in the same order: strings written where first met, objects and arrays
// queued and written once the one that refers to them is done), with no graph in between. The bytes go
// out in pieces of a buffer that is filled again and again.
class Encoder {
public:
    explicit Encoder(const RecordSink& sink) : sink_(sink), buffer_(new std::uint8_t[kPiece]) {}

    template <class T>
    Result<void> run(const T& root) {
        u8(nrbf::kHeader);
        i32(1);  // the root object
        i32(-1);
        i32(1);
        i32(0);
        u8(nrbf::kBinaryLibrary);
        i32(kLibraryId);
        lps(kRecordLibrary);
        record(root, 1);
        for (std::size_t q = 0; q < queue_.size() && ok(); ++q) queue_[q].write(*this, queue_[q].item, queue_[q].id);
        u8(nrbf::kMessageEnd);
        flush();
        if (!error_.empty()) return Error{error_};
        return {};
    }

private:
    static constexpr std::size_t kPiece = 256 * 1024;
    static constexpr std::int32_t kLibraryId = 2;  // the record classes' library, the only one

    struct Queued {
        void (*write)(Encoder&, const void*, std::int32_t);
        const void* item;
        std::int32_t id;
    };

    const RecordSink& sink_;
    std::unique_ptr<std::uint8_t[]> buffer_;
    std::size_t used_ = 0;
    std::string error_;
    std::vector<Queued> queue_;
    std::int32_t nextId_ = 3;
    // The object that carried each class's metadata, by the address of a key of the class.
    std::vector<std::pair<const void*, std::int32_t>> classes_;

    bool ok() const { return error_.empty(); }
    void fail(std::string what) {
        if (error_.empty()) error_ = std::move(what);
    }

    void flush() {
        if (used_ == 0) return;
        if (ok())
            if (auto written = sink_({buffer_.get(), used_}); !written) fail(written.error());
        used_ = 0;
    }
    // Room for `n` more bytes (n <= kPiece).
    std::uint8_t* room(std::size_t n) {
        if (used_ + n > kPiece) flush();
        std::uint8_t* at = buffer_.get() + used_;
        used_ += n;
        return at;
    }
    void u8(std::uint8_t v) { *room(1) = v; }
    template <class U>
    void le(U v) {
        std::uint8_t* at = room(sizeof(U));
        for (std::size_t i = 0; i < sizeof(U); ++i) at[i] = std::uint8_t(std::uint64_t(v) >> (8 * i));
    }
    void i32(std::int32_t v) { le(std::uint32_t(v)); }
    void lps(std::string_view text) {
        std::uint8_t* at = room(5);
        std::uint32_t n = std::uint32_t(text.size());
        std::size_t k = 0;
        while (n >= 0x80) {
            at[k++] = std::uint8_t(n | 0x80);
            n >>= 7;
        }
        at[k++] = std::uint8_t(n);
        used_ -= 5 - k;
        bytes(text.data(), text.size());
    }
    void bytes(const char* data, std::size_t n) {
        if (n > kPiece / 4) {  // a long text goes out as it is
            flush();
            if (ok())
                if (auto written = sink_({reinterpret_cast<const std::uint8_t*>(data), n}); !written)
                    fail(written.error());
            return;
        }
        std::memcpy(room(n), data, n);
    }
    void string(const std::string& text) {
        u8(nrbf::kBinaryObjectString);
        i32(nextId_++);
        lps(text);
    }
    void typeExtra(const TypeInfo& t) {
        switch (t.type) {
            case BinaryType::Primitive:
            case BinaryType::PrimitiveArray:
                u8(std::uint8_t(t.primitive));
                break;
            case BinaryType::SystemClass:
                lps(t.className);
                break;
            case BinaryType::Class:
                lps(t.className);
                i32(kLibraryId);
                break;
            default:
                break;
        }
    }
    // The record that starts an object of a class: its metadata the first time, a reference to it after.
    bool knownClass(const void* key, std::int32_t id) {
        for (const auto& [k, meta] : classes_)
            if (k == key) {
                u8(nrbf::kClassWithId);
                i32(id);
                i32(meta);
                return true;
            }
        classes_.emplace_back(key, id);
        return false;
    }
    void metadata(nrbf::RecordType kind, std::int32_t id, std::string_view name,
                  const std::vector<std::string>& members, const std::vector<TypeInfo>& types) {
        u8(kind);
        i32(id);
        lps(name);
        i32(std::int32_t(members.size()));
        for (const std::string& m : members) lps(m);
        for (const TypeInfo& t : types) u8(std::uint8_t(t.type));
        for (const TypeInfo& t : types) typeExtra(t);
    }

    // An object or array written once the current one is done: its id now, a reference here.
    template <class X, void (Encoder::*Write)(const X&, std::int32_t)>
    void later(const X& item) {
        const std::int32_t id = nextId_++;
        queue_.push_back(
            {[](Encoder& e, const void* p, std::int32_t i) { (e.*Write)(*static_cast<const X*>(p), i); }, &item, id});
        u8(nrbf::kMemberReference);
        i32(id);
    }

    template <class T>
    void record(const T& r, std::int32_t id) {
        if (!knownClass(Schema<T>::name, id)) {
            std::vector<std::string> names;
            std::vector<TypeInfo> types;
            records::forEachField<T>([&](const auto& f) {
                names.emplace_back(f.name);
                types.push_back(memberType<typename std::decay_t<decltype(f)>::Type>());
            });
            metadata(nrbf::kClassWithMembersAndTypes, id, Schema<T>::name, names, types);
            i32(kLibraryId);
        }
        records::forEachField<T>([&](const auto& f) { member(r.*f.member, f.name); });
    }
    template <class T>
    void queuedRecord(const T& r, std::int32_t id) {
        record(r, id);
    }

    template <class M>
    void member(const M& m, const char* name) {
        if constexpr (std::is_same_v<M, std::int32_t>) {
            le(std::uint32_t(m));
        } else if constexpr (std::is_same_v<M, bool>) {
            u8(m ? 1 : 0);
        } else if constexpr (std::is_same_v<M, DateTime>) {
            if (m.ticks < 0 || m.ticks > kMaxTicks || std::uint8_t(m.kind) > 2) {
                fail(fieldError(name, "a date-time out of the range of the format"));
                le(std::uint64_t(0));
            } else {
                le(std::uint64_t(m.ticks) | std::uint64_t(m.kind) << 62);
            }
        } else if constexpr (std::is_same_v<M, TimeSpan>) {
            le(std::uint64_t(m.ticks));
        } else if constexpr (std::is_same_v<M, OptString>) {
            if (m)
                string(*m);
            else
                u8(nrbf::kObjectNull);
        } else if constexpr (IsList<M>::value) {
            using E = typename IsList<M>::Element;
            if (!m) {
                u8(nrbf::kObjectNull);
            } else if (m->size() > std::size_t(std::numeric_limits<std::int32_t>::max())) {
                fail(fieldError(name, "too many elements"));
                u8(nrbf::kObjectNull);
            } else {
                later<std::vector<E>, &Encoder::list<E>>(*m);
            }
        } else {
            later<M, &Encoder::queuedRecord<M>>(m);
        }
    }

    template <class E>
    void list(const std::vector<E>& items, std::int32_t id) {
        static const char key = 0;  // one per element type
        if (!knownClass(&key, id)) {
            static const std::vector<std::string> names = {"_items", "_size", "_version"};
            const std::vector<TypeInfo> types = {itemsType<E>(), memberType<std::int32_t>(),
                                                 memberType<std::int32_t>()};
            metadata(nrbf::kSystemClassWithMembersAndTypes, id, listClassName<E>(), names, types);
        }
        later<std::vector<E>, &Encoder::array<E>>(items);
        // `_version` counts the changes of a list; a list built by adding its elements one by one has made
        // as many changes as it has elements.
        i32(std::int32_t(items.size()));
        i32(std::int32_t(items.size()));
    }

    template <class E>
    void array(const std::vector<E>& items, std::int32_t id) {
        const auto n = std::int32_t(items.size());
        if constexpr (std::is_same_v<E, std::int32_t> || std::is_same_v<E, bool>) {
            u8(nrbf::kArraySinglePrimitive);
            i32(id);
            i32(n);
            u8(std::uint8_t(elementType<E>().primitive));
            for (const E& e : items) member(e, "");
        } else if constexpr (std::is_same_v<E, OptString>) {
            u8(nrbf::kArraySingleString);
            i32(id);
            i32(n);
            std::uint32_t nulls = 0;
            for (const OptString& e : items) {
                if (!e) {
                    ++nulls;
                    continue;
                }
                nullRun(nulls);
                string(*e);
            }
            nullRun(nulls);
        } else {
            u8(nrbf::kBinaryArray);
            i32(id);
            u8(0);  // single-dimensional
            i32(1);
            i32(n);
            const TypeInfo t = elementType<E>();
            u8(std::uint8_t(t.type));
            typeExtra(t);
            for (const E& e : items) later<E, &Encoder::queuedRecord<E>>(e);
        }
    }
    void nullRun(std::uint32_t& nulls) {
        if (nulls == 1) {
            u8(nrbf::kObjectNull);
        } else if (nulls > 1 && nulls < 256) {
            u8(nrbf::kObjectNullMultiple256);
            u8(std::uint8_t(nulls));
        } else if (nulls >= 256) {
            u8(nrbf::kObjectNullMultiple);
            i32(std::int32_t(nulls));
        }
        nulls = 0;
    }
};

// Encodes one root record into `sink`.
template <class T>
Result<void> encodeRoot(const T& root, const RecordSink& sink) {
    return Encoder(sink).run(root);
}

// The roots are made in units of their own, a few to a unit (record_encoder_totals.cpp, record_encoder_notes.cpp,
// record_encoder_lists.cpp), so that a change recompiles quickly.
extern template Result<void> encodeRoot(const JejumManager&, const RecordSink&);
extern template Result<void> encodeRoot(const MomentPray&, const RecordSink&);
extern template Result<void> encodeRoot(const MomentMed&, const RecordSink&);
extern template Result<void> encodeRoot(const RelogioList&, const RecordSink&);
extern template Result<void> encodeRoot(const Geral&, const RecordSink&);
extern template Result<void> encodeRoot(const Read&, const RecordSink&);
extern template Result<void> encodeRoot(const ListaNotas&, const RecordSink&);
extern template Result<void> encodeRoot(const Lista&, const RecordSink&);
extern template Result<void> encodeRoot(const ListaMetas&, const RecordSink&);
extern template Result<void> encodeRoot(const ListaMarcadores&, const RecordSink&);
extern template Result<void> encodeRoot(const Historico&, const RecordSink&);

}  // namespace quorane::record_encoding
