// Encoding and decoding the diary file ("/Notas.dat") with 100,000 notes: MB/s of file bytes both ways,
// and the peak heap the operation needs beyond its input and output (counter "peak_MB").
// Goals: decoding at least 1 GB/s for typical notes and 500 MB/s for terse ones; encoding at least 500 MB/s.
//   Arg 0: typical notes (a short title, a body of one or two paragraphs, every tenth body null).
//   Arg 1: terse notes (a few words each), where the per-note work weighs most.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <new>
#include <string>

#include "core/records/nrbf_serializer.h"
#include "core/records/record_file.h"

// Heap accounting for the peak figure: every allocation carries its size in front of it. The benchmarks run
// on one thread, so plain counters do.
namespace {
std::size_t liveBytes = 0;
std::size_t peakBytes = 0;
constexpr std::size_t kHeader = alignof(std::max_align_t);

void* counted(std::size_t n) {
    auto* p = static_cast<unsigned char*>(std::malloc(n + kHeader));
    if (!p) throw std::bad_alloc();
    *reinterpret_cast<std::size_t*>(p) = n;
    liveBytes += n;
    if (liveBytes > peakBytes) peakBytes = liveBytes;
    return p + kHeader;
}
void uncounted(void* q) {
    if (!q) return;
    auto* p = static_cast<unsigned char*>(q) - kHeader;
    liveBytes -= *reinterpret_cast<std::size_t*>(p);
    std::free(p);
}
}  // namespace

void* operator new(std::size_t n) {
    return counted(n);
}
void* operator new[](std::size_t n) {
    return counted(n);
}
void operator delete(void* p) noexcept {
    uncounted(p);
}
void operator delete[](void* p) noexcept {
    uncounted(p);
}
void operator delete(void* p, std::size_t) noexcept {
    uncounted(p);
}
void operator delete[](void* p, std::size_t) noexcept {
    uncounted(p);
}

namespace {

using namespace quorane;

ListaNotas diary(bool terse, int count = 100000) {
    static const char* const bodies[] = {
        "Hoje agradeci pela saúde da minha família e pedi sabedoria para as decisões do trabalho. ",
        "Li o Salmo 23 pela manhã e senti paz ao lembrar que o Senhor é o meu pastor e nada me faltará. ",
        "Orei pelos amigos que estão passando por dificuldades e pela recuperação da tia Ana. ",
        "Quero ser mais paciente com as pessoas ao meu redor e ouvir antes de falar. ",
    };
    ListaNotas lista;
    lista.notas.emplace();
    lista.notas->reserve(std::size_t(count));
    DateTime when = DateTime::local(2021, 1, 1, 7, 30);
    for (int i = 0; i < count; ++i) {
        Note n;
        n.titulo =
            terse ? "Nota " + std::to_string(i) : "Gratidão, dia " + std::to_string(i % 365 + 1) + " — oração da manhã";
        if (i % 10 != 9) {
            std::string body = terse ? "Obrigado, Senhor." : std::string(bodies[i % 4]) + bodies[(i / 4) % 4];
            if (!terse && i % 3 == 0) body += bodies[(i / 16) % 4];
            n.texto = std::move(body);
        }
        n.idColor = i % 6;
        n.data = when;
        when = when.addHours(9.5);
        lista.notas->push_back(std::move(n));
    }
    return lista;
}

const AnyRecord& record(bool terse) {
    static const AnyRecord typical = diary(false);
    static const AnyRecord shortNotes = diary(true);
    return terse ? shortNotes : typical;
}

const platform::Bytes& file(bool terse) {
    static NrbfSerializer serializer;
    static const platform::Bytes typical = *encodeRecord(serializer, record(false));
    static const platform::Bytes shortNotes = *encodeRecord(serializer, record(true));
    return terse ? shortNotes : typical;
}

void report(benchmark::State& state, std::size_t bytes, std::size_t baseline) {
    state.SetBytesProcessed(std::int64_t(state.iterations() * bytes));
    state.counters["file_MB"] = double(bytes) / 1e6;
    state.counters["peak_MB"] = double(peakBytes - baseline) / 1e6;
}

void BM_EncodeNotes(benchmark::State& state) {
    const bool terse = state.range(0) != 0;
    const AnyRecord& r = record(terse);
    const std::size_t size = file(terse).size();
    NrbfSerializer serializer;
    const std::size_t baseline = liveBytes;
    peakBytes = baseline;
    for (auto _ : state) {
        auto bytes = encodeRecord(serializer, r);
        benchmark::DoNotOptimize(bytes);
    }
    report(state, size, baseline);
}

void BM_DecodeNotes(benchmark::State& state) {
    const bool terse = state.range(0) != 0;
    const platform::Bytes& bytes = file(terse);
    NrbfSerializer serializer;
    const std::size_t baseline = liveBytes;
    peakBytes = baseline;
    for (auto _ : state) {
        auto r = decodeRecord(serializer, bytes);
        if (!r) state.SkipWithError(r.error().c_str());
        benchmark::DoNotOptimize(r);
    }
    report(state, bytes.size(), baseline);
}

// Encoding diaries of typical notes of about 1, 10 and 100 MB (the first argument): a large file should write
// at the speed of a small one. Second argument 0: the pieces handed on as they are made, as a save hands them
// to the file's write stream (here counted and dropped); 1: the bytes whole, in one buffer.
void BM_EncodeSize(benchmark::State& state) {
    constexpr double kNoteBytes = 265;  // a typical note's share of the file
    const AnyRecord r = diary(false, int(double(state.range(0)) * 1e6 / kNoteBytes));
    const bool whole = state.range(1) != 0;
    NrbfSerializer serializer;
    const std::size_t size = encodeRecord(serializer, r)->size();
    const std::size_t baseline = liveBytes;
    peakBytes = baseline;
    for (auto _ : state) {
        if (whole) {
            auto bytes = encodeRecord(serializer, r);
            benchmark::DoNotOptimize(bytes);
        } else {
            std::size_t written = 0;
            auto done = encodeRecord(r, [&written](std::span<const std::uint8_t> piece) -> Result<void> {
                benchmark::DoNotOptimize(piece.data());
                written += piece.size();
                return {};
            });
            if (!done || written != size) state.SkipWithError("the encoding failed");
        }
    }
    report(state, size, baseline);
}

// The same bytes read by the serializer into an object graph, for comparison with the record decoder.
void BM_DeserializeGraph(benchmark::State& state) {
    const platform::Bytes& bytes = file(state.range(0) != 0);
    NrbfSerializer serializer;
    const std::size_t baseline = liveBytes;
    peakBytes = baseline;
    for (auto _ : state) {
        auto g = serializer.deserialize(bytes);
        benchmark::DoNotOptimize(g);
    }
    report(state, bytes.size(), baseline);
}

}  // namespace

BENCHMARK(BM_EncodeNotes)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EncodeSize)->ArgsProduct({{1, 10, 100}, {0, 1}})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DecodeNotes)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DeserializeGraph)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
