// The record codec: the exact bytes the app writes, the forms of other producers it reads, the edge cases of
// the record types, and damaged or hostile streams.
#include <gtest/gtest.h>

#include <algorithm>
#include <limits>

#include "core/records/nrbf_serializer.h"
#include "core/records/record_file.h"
#include "record_test_support.h"

namespace quorane {
namespace {

using records_test::hexStream;

// Builds the time to the second with DateTime::local, then adds `sub` straight to the ticks, which
// count 100 ns each. firstNote passes 1234567, so its time is 9:30:15 plus 0.1234567 s. A loss of
// precision below the second would therefore show in any test that compares that note.
DateTime localAt(int y, int mo, int d, int h = 0, int mi = 0, int s = 0, std::int64_t sub = 0) {
    DateTime t = DateTime::local(y, mo, d, h, mi, s);
    t.ticks += sub;
    return t;
}

Note firstNote() {
    return {"Minha primeira nota", "Obrigado, Senhor, por este dia.", 2, localAt(2024, 3, 10, 9, 30, 15, 1234567)};
}

// One expected record with the stream it belongs to. `file` is a file name for hexStream in the
// golden and foreign lists, but WritesStraightTheBytesOfTheObjectGraph also puts plain
// descriptions there and uses them only as trace labels.
struct StreamCase {
    const char* file;
    AnyRecord record;
};

// The records whose encoding must equal the named hex files byte for byte, so a value changed here
// needs the same change in its file. The time spans are ticks: 54000000000 is 90 minutes and
// 27000000000 is 45. The lists mix set strings, nulls, zero dates and non-ASCII text, so that each
// form is held to exact bytes.
std::vector<StreamCase> goldenCases() {
    return {
        {"golden_geral.hex", Geral{localAt(2024, 3, 10), true}},
        {"golden_moment_med.hex", MomentMed{12, TimeSpan{54000000000}, localAt(2024, 3, 10), TimeSpan{27000000000}}},
        {"golden_read_empty.hex", Read{std::vector<std::int32_t>{}}},
        {"golden_lista_notas.hex",
         ListaNotas{std::vector<Note>{firstNote(), {"[...]", std::nullopt, 0, localAt(2023, 12, 25, 18, 45)}}}},
        {"golden_lista.hex",
         Lista{std::vector<Nomes>{{"Ana", std::nullopt, std::nullopt, 3, localAt(2024, 3, 10, 9, 30, 15)},
                                  {"Bia", "Saúde", "150320241207", 0, DateTime{}}}}},
        {"golden_lista_metas.hex",
         ListaMetas{
             std::vector<Goals>{{"Estudar a bíblia", std::nullopt, std::nullopt, false, 0, DateTime{}},
                                {"Ler os salmos", "Um por dia", "010120250000", true, 4, localAt(2025, 1, 2, 21)}}}},
        {"golden_relogio.hex",
         RelogioList{RelogioOracao{8, localAt(2024, 6, 1), std::vector<OptString>{"Oração", std::nullopt, "Paz"},
                                   std::vector<bool>{true, false, true}}}},
        {"golden_lista_marcadores.hex",
         ListaMarcadores{std::vector<Marcador>{
             {"Almeida|pt", "Almeida", 43, 3, 16, 18, 1, 2, localAt(2025, 3, 10, 8, 30),
              "Porque Deus amou o mundo de tal maneira que deu o seu Filho unigênito."},
             {"Almeida|pt", "Almeida", 19, 23, 1, 1, 0, 0, localAt(2025, 1, 2, 21, 5), std::nullopt}}}},
    };
}

std::vector<StreamCase> foreignCases() {
    // The fasting record below uses these same ticks for both its dates and varies only the kind,
    // so nothing but the kind tells Inicio from Termino.
    const std::int64_t jan2 = DateTime::local(2024, 1, 2, 7).ticks;
    return {
        {"foreign_notas.hex", ListaNotas{std::vector<Note>{firstNote(),
                                                           {"[...]", "Paz", 1, localAt(2023, 12, 25, 18, 45)},
                                                           {"[...]", std::nullopt, 0, localAt(2024, 6, 1)}}}},
        {"foreign_jejum.hex",
         JejumManager{DateTime{jan2, DateTimeKind::Utc}, DateTime{jan2, DateTimeKind::Local}, 24, 5, 80}},
        {"foreign_lista.hex", Lista{std::vector<Nomes>{{"Maria", "Saúde", std::nullopt, 3, localAt(2024, 6, 1)},
                                                       {"João", "Saúde", "10032024301", 0, DateTime{}}}}},
        {"foreign_relogio.hex",
         RelogioList{RelogioOracao{8, localAt(2024, 6, 1), std::vector<OptString>{"Paz", "Paz", std::nullopt},
                                   std::vector<bool>{false, true, true}}}},
        {"foreign_read.hex", Read{std::vector<std::int32_t>{2, 5, 11}}},
        {"foreign_marcadores.hex",
         ListaMarcadores{std::vector<Marcador>{
             {"Nova Versão|pt", "Nova Versão", 19, 23, 1, 1, 1, 5,
              DateTime{DateTime::local(2024, 12, 25, 10).ticks, DateTimeKind::Utc},
              "O Senhor é o meu pastor; nada me faltará."},
             {"Nova Versão|pt", "Nova Versão", 1, 1, 1, 3, 0, 0, localAt(2024, 6, 1, 7), std::nullopt}}}},
    };
}

class RecordCodecTest : public ::testing::Test {
protected:
    NrbfSerializer serializer;

    // Hands back the Result unopened, since many tests here expect the failure itself.
    Result<AnyRecord> decode(const platform::Bytes& bytes) { return decodeRecord(serializer, bytes); }
    // Uses EXPECT rather than ASSERT because a function that returns a value cannot hold a gtest
    // ASSERT. After a failed encoding it returns no bytes, and the test goes on with an empty
    // stream, which decode refuses.
    platform::Bytes encode(const AnyRecord& r) {
        auto bytes = encodeRecord(serializer, r);
        EXPECT_TRUE(bytes.ok()) << bytes.error();
        return bytes ? *bytes : platform::Bytes{};
    }
};

TEST_F(RecordCodecTest, WritesTheGoldenBytes) {
    for (const auto& c : goldenCases()) {
        SCOPED_TRACE(c.file);
        const auto golden = hexStream(c.file);
        // Both directions are held to the file rather than to each other: a writer and a reader
        // that shared the same mistake would still agree in a plain round trip, but not with the
        // stored bytes.
        EXPECT_EQ(encode(c.record), golden);
        auto back = decode(golden);
        ASSERT_TRUE(back.ok()) << back.error();
        EXPECT_EQ(*back, c.record);
        EXPECT_EQ(encode(*back), golden);  // date-time kinds included
    }
}

// The bytes made straight from the records are those the serializer writes for their object graph, whatever
// the size: runs of nulls of every length, a list that fills many pieces, a text longer than a piece's share.
TEST_F(RecordCodecTest, WritesStraightTheBytesOfTheObjectGraph) {
    std::vector<OptString> purposes;
    // The lengths sit around the limits of the format's null records: a single null has a record
    // of its own, a run of up to 255 can carry its count in one byte, and 256 needs the four-byte
    // count. The string after each run ends it, so that neighbouring runs do not melt into one.
    for (int run : {1, 2, 255, 256, 300}) {
        purposes.insert(purposes.end(), std::size_t(run), std::nullopt);
        purposes.emplace_back("Paz " + std::to_string(run));
    }
    // A run that ends the list, with no string after it: a writer that sends out its pending nulls
    // only when the next string comes would lose these three.
    purposes.insert(purposes.end(), 3, std::nullopt);
    std::vector<Note> notes;
    // The remainders vary the notes while keeping them valid: i % 7 gives a null text to notes 0,
    // 7, 14 and so on, i % 6 gives colours 0 to 5, 1 + i % 28 gives days that every month has, and
    // i % 24 gives hours 0 to 23.
    for (int i = 0; i < 20000; ++i)
        notes.push_back({"Nota " + std::to_string(i), i % 7 ? OptString("Obrigado, Senhor.") : std::nullopt, i % 6,
                         localAt(2024, 1, 1 + i % 28, i % 24)});
    // One string of 300,000 bytes in the middle of short ones. Its length prefix takes three
    // bytes, since two bytes of seven bits each reach only 16,383.
    notes[5].texto = std::string(300000, 'a');
    std::vector<StreamCase> cases = goldenCases();
    cases.push_back({"clock with runs of nulls",
                     RelogioList{RelogioOracao{8, localAt(2024, 6, 1), purposes, std::vector<bool>(40, true)}}});
    cases.push_back({"a large diary", ListaNotas{notes}});
    cases.push_back({"null lists", ListaNotas{std::nullopt}});
    cases.push_back({"prayer", MomentPray{3, TimeSpan{1}, TimeSpan{2}, localAt(2024, 2, 2)}});
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        // The reference bytes come by the longer road: the record becomes an object graph, and the
        // serializer writes that graph. The call with the sink below gets the record alone, so the
        // comparison sets two ways of writing against each other.
        auto graph = recordToGraph(c.record);
        ASSERT_TRUE(graph.ok());
        auto expected = serializer.serialize(*graph);
        ASSERT_TRUE(expected.ok());
        platform::Bytes joined;
        std::size_t pieces = 0;
        // The pieces are joined in the order they arrive, with no offsets, so the comparison also
        // proves that they come in stream order without gaps or overlaps. Each one is copied
        // during the call, so the test does not count on the span staying valid afterwards.
        auto written = encodeRecord(c.record, [&](std::span<const std::uint8_t> piece) -> Result<void> {
            joined.insert(joined.end(), piece.begin(), piece.end());
            ++pieces;
            return {};
        });
        ASSERT_TRUE(written.ok()) << written.error();
        EXPECT_TRUE(joined == *expected);
        // Small records may well fit in a single piece. For a stream above a million bytes, at
        // least four pieces are required, which shows that the encoder passes its output on as it
        // goes instead of gathering it all first.
        if (joined.size() > 1000000) {
            EXPECT_GT(pieces, 3u);
        }
    }
}

TEST_F(RecordCodecTest, AFailingSinkStopsTheEncoding) {
    // The list must be long enough to need more than one piece. With a short one the sink would be
    // called once in any case, and the count of calls below would prove nothing.
    std::vector<Note> notes(20000, firstNote());
    int calls = 0;
    auto written = encodeRecord(ListaNotas{notes}, [&](std::span<const std::uint8_t>) -> Result<void> {
        ++calls;
        return Error{"disk full"};
    });
    ASSERT_FALSE(written.ok());
    // The sink's own error has to come out unchanged, so that the caller learns the real cause,
    // and a single call shows that nothing more is offered once the sink has refused.
    EXPECT_EQ(written.error(), "disk full");
    EXPECT_EQ(calls, 1);
}

TEST_F(RecordCodecTest, ReadsTheFormsOfOtherProducers) {
    for (const auto& c : foreignCases()) {
        SCOPED_TRACE(c.file);
        auto back = decode(hexStream(c.file));
        ASSERT_TRUE(back.ok()) << back.error();
        EXPECT_EQ(*back, c.record);
        // What is read is written again in the app's own form and reads back the same.
        auto again = decode(encode(*back));
        ASSERT_TRUE(again.ok()) << again.error();
        EXPECT_EQ(*again, c.record);
    }
}

TEST_F(RecordCodecTest, KeepsTheKindOfEveryDateTime) {
    auto back = decode(hexStream("foreign_jejum.hex"));
    ASSERT_TRUE(back.ok()) << back.error();
    const auto& fast = std::get<JejumManager>(*back);
    EXPECT_EQ(fast.Inicio.kind, DateTimeKind::Utc);
    EXPECT_EQ(fast.Termino.kind, DateTimeKind::Local);  // stored as kind 3, the ambiguous local hour

    // The ticks stay the same through the loop and only the kind changes. The kind is compared by
    // itself, so the check does not depend on whether the equality of two records looks at it.
    for (DateTimeKind kind : {DateTimeKind::Unspecified, DateTimeKind::Utc, DateTimeKind::Local}) {
        Geral g{DateTime{DateTime::local(2024, 1, 2, 7).ticks, kind}, false};
        auto r = decode(encode(g));
        ASSERT_TRUE(r.ok()) << r.error();
        EXPECT_EQ(std::get<Geral>(*r).ViewStory.kind, kind);
    }
}

TEST_F(RecordCodecTest, NullAndEmptyStayApart) {
    // A list never assigned stays null; an empty one stays empty. A string never set stays null; an
    // empty one stays empty.
    const std::vector<AnyRecord> records = {
        ListaNotas{},
        ListaNotas{std::vector<Note>{}},
        Lista{std::vector<Nomes>{{"Ana", std::nullopt, std::nullopt, 0, {}}, {"", "", "", 1, {}}}},
        ListaMetas{std::vector<Goals>{{"Ler a Bíblia", std::nullopt, std::nullopt, true, 2, localAt(2024, 2, 29)}, {}}},
        RelogioList{},
        RelogioList{RelogioOracao{3, {}, std::vector<OptString>{std::nullopt, "", "x"}, std::vector<bool>{}}},
        Read{},
        Read{std::vector<std::int32_t>{0, 1, -5, 2147483647}},
        JejumManager{},
        MomentPray{1, TimeSpan{-1}, TimeSpan{std::numeric_limits<std::int64_t>::max()}, {}},
    };
    for (const auto& r : records) {
        // These records have no file to be named by, so their JSON form labels a failure. It shows
        // null and empty apart, which is the difference under test.
        SCOPED_TRACE(recordJson(r).dump());
        auto back = decode(encode(r));
        ASSERT_TRUE(back.ok()) << back.error();
        EXPECT_EQ(*back, r);
    }
}

TEST_F(RecordCodecTest, RefusesWhatTheFormatCannotHold) {
    // The two nearest dates outside the range: -1 is one tick before 0001-01-01, and
    // 3155378976000000000 is the first tick of the year 10000, one more than the largest value a
    // .NET DateTime holds. The encoder must return an error for both rather than write a date that
    // cannot be read back.
    EXPECT_FALSE(encodeRecord(serializer, Geral{DateTime{-1, DateTimeKind::Local}, false}).ok());
    EXPECT_FALSE(encodeRecord(serializer, Geral{DateTime{3155378976000000000, DateTimeKind::Local}, false}).ok());
}

// --- Damaged and hostile streams ------------------------------------------------------------------------

std::vector<platform::Bytes> allStreams() {
    std::vector<platform::Bytes> out;
    for (const auto& c : goldenCases()) out.push_back(hexStream(c.file));
    for (const auto& c : foreignCases()) out.push_back(hexStream(c.file));
    return out;
}

TEST_F(RecordCodecTest, EveryTruncationIsAnError) {
    for (const auto& bytes : allStreams()) {
        // Runs from the empty stream to the one that lacks only its last byte. The last cut
        // matters most: all the data of the record is already there, and the reader must still
        // insist on the message end.
        for (std::size_t n = 0; n < bytes.size(); ++n) {
            const platform::Bytes cut(bytes.begin(), bytes.begin() + std::ptrdiff_t(n));
            EXPECT_FALSE(decode(cut).ok()) << "cut at " << n << " of " << bytes.size();
        }
    }
}

TEST_F(RecordCodecTest, FlippedBytesNeverCrash) {
    // Each result is either a record or an error; the sanitizer build catches anything worse.
    std::size_t decoded = 0, refused = 0;
    for (const auto& bytes : allStreams()) {
        for (std::size_t i = 0; i < bytes.size(); ++i) {
            // The masks change the lowest bit, the highest bit and all eight. A byte 0x09 becomes
            // 0x08, 0x89 and 0xf6: a neighbouring value, one with the top bit set, and one far
            // away. Each flip starts from a new copy, so a stream differs from its original in one
            // byte only.
            for (std::uint8_t mask : {0x01, 0x80, 0xff}) {
                platform::Bytes b = bytes;
                b[i] ^= mask;
                auto r = decode(b);
                (r.ok() ? decoded : refused)++;
                // Whatever decodes can be written again.
                if (r.ok()) {
                    // Ties the reader to the limits of the writer. A flip in a date can push its
                    // ticks out of range, and RefusesWhatTheFormatCannotHold shows that the
                    // encoder rejects such a date, so the reader has to reject it first.
                    EXPECT_TRUE(encodeRecord(serializer, *r).ok());
                }
            }
        }
    }
    // Without these two checks the loop would also pass with a reader that refuses every stream,
    // or with one that accepts them all.
    EXPECT_GT(refused, 0u);
    EXPECT_GT(decoded, 0u);  // flips inside string bytes or values still decode
}

// A stream whose header and library are well-formed, then `body`, then the message end.
platform::Bytes withBody(std::initializer_list<std::uint8_t> body) {
    platform::Bytes b = {0x00, 1, 0, 0, 0, 0xff, 0xff, 0xff, 0xff, 1, 0, 0, 0, 0, 0, 0, 0, 0x0c, 2, 0, 0, 0, 1, 'L'};
    b.insert(b.end(), body);
    b.push_back(0x0b);
    return b;
}

TEST_F(RecordCodecTest, HugeClaimedLengthsAreRefused) {
    struct Case {
        const char* what;
        platform::Bytes bytes;
    };
    // Counts are four bytes, low byte first: 0xff 0xff 0xff 0x7f is 2147483647, and with 0xff last
    // the signed value is -1. String lengths take seven bits from each byte, so four times 0xff
    // and then 0x07 gives 2147483647 as well. The streams hold only a few bytes behind such
    // claims, so a count has to be weighed against what is left before memory is reserved for it.
    const std::vector<Case> cases = {
        {"a string of 2 GB", withBody({0x06, 1, 0, 0, 0, 0xff, 0xff, 0xff, 0xff, 0x07, 'x'})},
        {"a string length of six bytes", withBody({0x06, 1, 0, 0, 0, 0xff, 0xff, 0xff, 0xff, 0xff, 0x01})},
        {"a primitive array of 2^31-1 Int64", withBody({0x0f, 1, 0, 0, 0, 0xff, 0xff, 0xff, 0x7f, 0x09, 1, 2, 3})},
        {"an object array of 2^31-1 elements", withBody({0x10, 1, 0, 0, 0, 0xff, 0xff, 0xff, 0x7f, 0x0a})},
        {"a class of 2^31-1 members", withBody({0x03, 1, 0, 0, 0, 1, 'C', 0xff, 0xff, 0xff, 0x7f, 1, 'a'})},
        {"a rank-2 array of 2^31-1 squared",
         withBody({0x07, 1, 0, 0, 0, 2, 2, 0, 0, 0, 0xff, 0xff, 0xff, 0x7f, 0xff, 0xff, 0xff, 0x7f, 2})},
        {"a negative array length", withBody({0x11, 1, 0, 0, 0, 0xff, 0xff, 0xff, 0xff})},
        // 2^31-1 nulls in five bytes, then a string: storing the nulls before it would take gigabytes.
        {"a null run before an element",
         withBody({0x10, 1, 0, 0, 0, 0xff, 0xff, 0xff, 0x7f, 0x0e, 0xfe, 0xff, 0xff, 0x7f, 0x06, 2, 0, 0, 0, 0})},
        {"a null run past the end of the array", withBody({0x10, 1, 0, 0, 0, 2, 0, 0, 0, 0x0d, 3})},
        {"a class of a library never defined", withBody({0x05, 1, 0, 0, 0, 1, 'C', 0, 0, 0, 0, 9, 0, 0, 0})},
        {"a reference to an object never defined", withBody({0x10, 1, 0, 0, 0, 1, 0, 0, 0, 0x09, 7, 0, 0, 0})},
        {"an object defined twice", withBody({0x06, 1, 0, 0, 0, 0, 0x06, 1, 0, 0, 0, 0})},
        {"a class record reusing unknown metadata", withBody({0x01, 1, 0, 0, 0, 5, 0, 0, 0})},
    };
    // Both readers walk the whole stream first, so both refuse it, whatever the root.
    for (const auto& c : cases) {
        EXPECT_FALSE(serializer.deserialize(c.bytes).ok()) << c.what;
        EXPECT_FALSE(decode(c.bytes).ok()) << c.what;
    }
}

TEST_F(RecordCodecTest, DeepNestingIsRefused) {
    // Object arrays each holding the next one inline, 100,000 deep.
    platform::Bytes b = withBody({});
    // withBody has already closed the stream, so its message end is taken off to let the arrays
    // follow. The loop's end puts it back, after the single element that closes the innermost
    // array.
    b.pop_back();
    // Each level takes nine bytes: the record type, its id and a length of 1. The id goes out low
    // byte first, 100000 as a0 86 01 00. Every level has a different id, because a repeated one
    // would be refused as an object defined twice and the depth would never be tested.
    for (std::uint32_t id = 1; id <= 100000; ++id) {
        b.push_back(0x10);
        for (int k = 0; k < 4; ++k) b.push_back(std::uint8_t(id >> (8 * k)));
        b.insert(b.end(), {1, 0, 0, 0});
    }
    b.push_back(0x0a);
    b.push_back(0x0b);
    // The text is checked, not just the failure, because the stream is otherwise well-formed and
    // the depth must be the reason. A reader that called itself once per level without a limit
    // could run out of stack here.
    for (auto r : {serializer.deserialize(b).error(), decode(b).error()})
        EXPECT_NE(r.find("nested too deeply"), std::string::npos) << r;
}

TEST_F(RecordCodecTest, StreamsThatAreNoRecordAreErrors) {
    struct Case {
        const char* what;
        platform::Bytes bytes;
    };
    const std::vector<Case> cases = {
        {"empty", {}},
        {"text", {'{', '"', 'a', '"', ':', '1', '}'}},
        {"a root string", withBody({0x06, 1, 0, 0, 0, 1, 'x'})},
        // A well-formed object of a class the app does not have.
        {"a foreign class", withBody({0x05, 1, 0, 0, 0, 3, 'F', 'o', 'o', 0, 0, 0, 0, 2, 0, 0, 0})},
        // A Geral without its Transitions member.
        {"a missing member",
         withBody({0x05, 1,   0,   0,   0,   5, 'G',  'e', 'r', 'a', 'l', 1, 0, 0, 0, 9, 'V', 'i', 'e', 'w',
                   'S',  't', 'o', 'r', 'y', 0, 0x0d, 2,   0,   0,   0,   0, 0, 0, 0, 0, 0,   0,   0})},
        // A Geral whose ViewStory is an Int32.
        {"a member of the wrong type",
         withBody({0x05, 1,   0,   0,   0,   5,   'G', 'e', 'r', 'a', 'l', 2,   0,   0,   0,   9,   'V',
                   'i',  'e', 'w', 'S', 't', 'o', 'r', 'y', 11,  'T', 'r', 'a', 'n', 's', 'i', 't', 'i',
                   'o',  'n', 's', 0,   0,   8,   1,   2,   0,   0,   0,   7,   0,   0,   0,   1})},
    };
    for (const auto& c : cases) {
        // Only decode is asked, unlike in the tests above: several of these streams are sound as
        // streams, and what must fail is the step that matches their root object with one of the
        // app's record classes and its typed members.
        auto r = decode(c.bytes);
        EXPECT_FALSE(r.ok()) << c.what;
    }
}

TEST_F(RecordCodecTest, AListLongerThanItsArrayIsAnError) {
    auto bytes = hexStream("foreign_read.hex");
    // _size is the MemberPrimitiveTyped Int32 3 just after the reference to the array: make it 5.
    const platform::Bytes size3 = {0x08, 0x08, 0x03, 0, 0, 0};
    // Searching for the pattern spares the test a fixed offset. The assertion after it stops the
    // test if the file no longer holds these bytes, before the iterator is written through.
    auto at = std::search(bytes.begin(), bytes.end(), size3.begin(), size3.end());
    ASSERT_NE(at, bytes.end());
    // Index 2 is the low byte of the Int32, after the two type bytes, so 3 becomes 5 and the
    // stream keeps its length and structure. Only the rule that a list's size must fit its array
    // is left to refuse it.
    at[2] = 5;
    auto r = decode(bytes);
    ASSERT_FALSE(r.ok());
    EXPECT_NE(r.error().find("larger than its array"), std::string::npos) << r.error();
}

TEST_F(RecordCodecTest, CraftedStreamsStayWithinTheBudget) {
    // Small files that claim or repeat far more than they hold: each reads what it really holds, or is
    // refused; none makes the reader allocate by a count it claims.
    const Note shared{"Partilhada", "Texto", 2, localAt(2024, 3, 10, 9, 30, 15, 1234567)};
    const Note third{"Partilhada", std::nullopt, 0, localAt(2023, 12, 25, 18, 45)};
    struct Case {
        const char* file;
        std::optional<AnyRecord> record;  // none: refused
    };
    const std::vector<Case> cases = {
        {"crafted_notas_null_run.hex", ListaNotas{std::vector<Note>{}}},
        {"crafted_notas_shared_note.hex", ListaNotas{std::vector<Note>{shared, shared, third}}},
        {"crafted_relogio_null_run.hex", std::nullopt},
        {"crafted_relogio_shared_string.hex", std::nullopt},
        {"crafted_notas_wide_note.hex", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        auto r = decode(hexStream(c.file));
        if (c.record) {
            ASSERT_TRUE(r.ok()) << r.error();
            EXPECT_EQ(*r, *c.record);
        } else {
            ASSERT_FALSE(r.ok());
            // The message must be the one about the amount of data. Any other error would mean
            // that the stream was refused for some different damage and never reached the limit.
            EXPECT_NE(r.error().find("far more data than it holds"), std::string::npos) << r.error();
        }
    }
}

}  // namespace
}  // namespace quorane
