// Record files on disk: writing and reading, damaged files kept aside, the JSON form and `quorane records`.
#include <gtest/gtest.h>

#include <fstream>
#include <limits>
#include <sstream>

#include "backends/common/posix_files.h"
#include "core/records/nrbf_serializer.h"
#include "core/records/record_file.h"
#include "core/records/records_cli.h"
#include "record_test_support.h"

namespace quorane {
namespace {

using records_test::hexStream;
using records_test::MemoryLog;
using records_test::ScratchDir;

class RecordFileTest : public ::testing::Test {
protected:
    // The order of the members matters: `files` takes its folder from `dir`, so `dir` has to be
    // built first, and as members are destroyed in reverse it also outlives `files`.
    ScratchDir dir;
    backend::PosixFiles files{dir.path()};
    NrbfSerializer serializer;
    MemoryLog log;

    std::string path(const std::string& name) const { return dir.path() + "/" + name; }
    // The ASSERT inside leaves only this helper when it fails. The calling test is marked as
    // failed but runs on, without the file it wanted.
    void put(const std::string& name, const platform::Bytes& bytes) {
        ASSERT_TRUE(files.writeAll(path(name), bytes).ok());
    }
};

TEST_F(RecordFileTest, WritesAndReadsARecord) {
    const MomentPray pray{3, TimeSpan::fromMinutes(95), TimeSpan::fromMinutes(40), DateTime::local(2024, 5, 1, 21, 15)};
    ASSERT_TRUE(writeRecord(files, serializer, path("Oracao.dat"), pray).ok());
    auto back = readRecordAs<MomentPray>(files, serializer, log, path("Oracao.dat"));
    ASSERT_TRUE(back.ok()) << back.error();
    EXPECT_EQ(*back, pray);
    // A good file must leave no trace besides itself: no log line, and in the folder just the one
    // name, so neither a temporary file from the writing nor a copy set aside by the reading.
    EXPECT_TRUE(log.lines.empty());
    EXPECT_EQ(dir.names(), std::vector<std::string>{"Oracao.dat"});
}

TEST_F(RecordFileTest, ADamagedFileIsKeptAsideAndLogged) {
    auto bytes = hexStream("golden_lista_notas.hex");
    // Half of a valid stream, the state an interrupted write could leave. The codec tests show
    // that a cut at any length is an error.
    bytes.resize(bytes.size() / 2);
    put("Notas.dat", bytes);
    auto r = readRecord(files, serializer, log, path("Notas.dat"));
    EXPECT_FALSE(r.ok());
    EXPECT_FALSE(files.exists(path("Notas.dat")));
    const auto names = dir.names();
    // An ASSERT, since the lines below use names[0], which does not exist if the reader deleted
    // the file instead of renaming it.
    ASSERT_EQ(names.size(), 1u);
    // rfind with position 0 can match only at the start, so this asks whether the name begins with
    // the prefix. What follows the prefix is left open, because it changes from run to run.
    EXPECT_EQ(names[0].rfind("Notas.dat.damaged-", 0), 0u) << names[0];
    EXPECT_EQ(files.readAll(path(names[0])).value(), bytes);  // untouched, for whoever wants to recover it
    ASSERT_EQ(log.lines.size(), 1u);
    // The log line has to carry the new name, or nobody could tell from the log where the file
    // went.
    EXPECT_NE(log.lines[0].find(names[0]), std::string::npos) << log.lines[0];

    // A second damaged file, within the same second, does not replace the first one kept aside.
    put("Notas.dat", {1, 2, 3});
    EXPECT_FALSE(readRecord(files, serializer, log, path("Notas.dat")).ok());
    EXPECT_EQ(dir.names().size(), 2u);
    // Compares the contents as well as the count of names, since a POSIX rename replaces an
    // existing target without an error. The second file must have been given a name of its own.
    EXPECT_EQ(files.readAll(path(names[0])).value(), bytes);
}

// Files whose reading fails for one path, as a disk with a bad sector or a file without read permission.
class UnreadableFile final : public platform::Files {
public:
    // Holds a reference to `inner` and copies only the path, so the wrapped object must outlive
    // this one. In the test below it is the fixture's `files`.
    UnreadableFile(platform::Files& inner, std::string path) : inner_(inner), path_(std::move(path)) {}
    std::string dataPath() const override { return inner_.dataPath(); }
    // Still answers true for the failing path. That is the point of the class: the file is there
    // but cannot be read, which a reader must not take for a file that does not exist yet.
    bool exists(const std::string& p) const override { return inner_.exists(p); }
    bool dirExists(const std::string& p) const override { return inner_.dirExists(p); }
    Result<void> createDir(const std::string& p) override { return inner_.createDir(p); }
    Result<platform::Bytes> readAll(const std::string& p) const override {
        // Only an exact match of the path fails, so a file reads normally again once it has
        // another name, and other files in the folder are not touched by the failure.
        if (p == path_) return Error{"cannot read " + p + ": Input/output error"};
        return inner_.readAll(p);
    }
    Result<void> writeAll(const std::string& p, std::span<const std::uint8_t> b) override {
        return inner_.writeAll(p, b);
    }
    Result<void> remove(const std::string& p) override { return inner_.remove(p); }
    // Renaming goes through even for the failing path, as it needs no access to the contents. This
    // is what lets the reader set aside a file it could not open.
    Result<void> rename(const std::string& a, const std::string& b) override { return inner_.rename(a, b); }
    std::vector<std::string> listFiles(const std::string& d) const override { return inner_.listFiles(d); }

private:
    platform::Files& inner_;
    std::string path_;
};

TEST_F(RecordFileTest, AFileThatCannotBeReadIsKeptAsideBeforeTheNextSave) {
    const auto bytes = hexStream("golden_lista_notas.hex");
    put("Notas.dat", bytes);
    UnreadableFile failing(files, path("Notas.dat"));
    EXPECT_FALSE(readRecordAs<ListaNotas>(failing, serializer, log, path("Notas.dat")).ok());
    // The screen goes on empty and saves anew; the user's file waits aside, untouched.
    ASSERT_TRUE(writeRecord(files, serializer, path("Notas.dat"), ListaNotas{std::vector<Note>{}}).ok());
    const auto names = dir.names();
    ASSERT_EQ(names.size(), 2u);
    // Relies on names() listing in order: "Notas.dat" is a prefix of the name set aside and so
    // comes before it. Index 0 is the new save and index 1 the old file.
    EXPECT_EQ(names[1].rfind("Notas.dat.damaged-", 0), 0u) << names[1];
    EXPECT_EQ(files.readAll(path(names[1])).value(), bytes);
    ASSERT_EQ(log.lines.size(), 1u);
    EXPECT_NE(log.lines[0].find("cannot be opened"), std::string::npos) << log.lines[0];
    EXPECT_NE(log.lines[0].find(names[1]), std::string::npos) << log.lines[0];
}

TEST_F(RecordFileTest, AFileOfAnotherRecordClassIsKeptAside) {
    put("Jejum.dat", hexStream("golden_geral.hex"));
    // The stream decodes without trouble, only as a Geral. The wrong class is found after that,
    // when the caller's type is compared, and the file is then treated like a damaged one so that
    // a later save cannot overwrite it. The error names the class that was found.
    auto r = readRecordAs<JejumManager>(files, serializer, log, path("Jejum.dat"));
    ASSERT_FALSE(r.ok());
    EXPECT_NE(r.error().find("Geral"), std::string::npos) << r.error();
    EXPECT_FALSE(files.exists(path("Jejum.dat")));
    EXPECT_EQ(log.lines.size(), 1u);
}

TEST_F(RecordFileTest, InspectingHasNoSideEffects) {
    // A missing file is an answer here, not an error: the object says only that it does not exist.
    EXPECT_EQ(recordFileJson(files, serializer, path("Livro.dat")), nlohmann::json({{"exists", false}}));
    put("Livro.dat", {0, 1, 2});
    auto j = recordFileJson(files, serializer, path("Livro.dat"));
    EXPECT_EQ(j["exists"], true);
    EXPECT_TRUE(j.contains("error"));
    // The same three bytes given to readRecord would have been moved aside. Inspecting must leave
    // them under their name, and it takes no log either.
    EXPECT_TRUE(files.exists(path("Livro.dat")));
    put("Manager.dat", hexStream("golden_geral.hex"));
    j = recordFileJson(files, serializer, path("Manager.dat"));
    EXPECT_EQ(j["$class"], "Geral");
    EXPECT_EQ(j["Transitions"], true);
}

// --- JSON -------------------------------------------------------------------------------------------------

TEST(RecordJsonTest, TheJsonForm) {
    // Fixes the order of the keys, $class first and then the fields, also for the nested
    // RelogioOracao. A string never set prints as null inside its list, and dates carry seven
    // digits of fraction, one for each step down to 100 ns.
    const RelogioList clock{RelogioOracao{8, DateTime::local(2024, 6, 1),
                                          std::vector<OptString>{"Oração", std::nullopt},
                                          std::vector<bool>{true, false}}};
    EXPECT_EQ(recordOrderedJson(clock).dump(),
              R"({"$class":"RelogioList","Proposito":{"$class":"RelogioOracao","intervalo":8,)"
              R"("data":"2024-06-01T00:00:00.0000000","nomes":["Oração",null],"check":[true,false]}})");
    // Time spans print as plain tick counts, so 90 minutes is 54000000000 and a negative span
    // keeps its sign. A date of zero ticks prints as the first day of the year 1.
    const MomentPray pray{1, TimeSpan{54000000000}, TimeSpan{-3}, DateTime{}};
    EXPECT_EQ(
        recordOrderedJson(pray).dump(),
        R"({"$class":"MomentPray","total":1,"horas":54000000000,"record":-3,"last":"0001-01-01T00:00:00.0000000"})");
    EXPECT_EQ(recordOrderedJson(ListaNotas{}).dump(), R"({"$class":"ListaNotas","notas":null})");
    // Bytes that are not UTF-8 show as U+FFFD, so that any JSON writer takes the result.
    EXPECT_EQ(
        recordJson(ListaNotas{std::vector<Note>{{std::string("a\xff"), std::nullopt, 0, {}}}})["notas"][0]["titulo"],
        "a\xEF\xBF\xBD");
}

TEST(RecordJsonTest, TheStreamedFormIsTheDocumentsForm) {
    // Chosen for the places where a hand-written JSON output could part from the library's:
    // quotes, backslashes and control characters, bytes that are not UTF-8, null against empty
    // lists, and the ends of the integer ranges. -2147483647 - 1 is the smallest Int32, written so
    // that each part fits an int.
    const std::vector<AnyRecord> records = {
        ListaNotas{},
        ListaNotas{std::vector<Note>{}},
        ListaNotas{std::vector<Note>{{std::string("Aspas \" barra \\ \n\t\x01\x7f ç \xff\xc3"), std::nullopt, -3, {}},
                                     {"[...]", "", 2147483647, DateTime::local(2024, 2, 29, 23, 59, 59)}}},
        RelogioList{RelogioOracao{8, DateTime::local(2024, 6, 1), std::vector<OptString>{"Oração", std::nullopt},
                                  std::vector<bool>{true, false}}},
        MomentPray{1, TimeSpan{-54000000000}, TimeSpan{std::numeric_limits<std::int64_t>::max()}, DateTime{}},
        Read{std::vector<std::int32_t>{-2147483647 - 1, 0, 7}},
    };
    for (const auto& r : records) {
        std::ostringstream out;
        ASSERT_TRUE(writeRecordJson(r, out, 1 << 20).ok());
        // The streamed text must be what the library prints with an indent of 2, plus one closing
        // newline, so that either way of writing gives the same file.
        EXPECT_EQ(out.str(), recordOrderedJson(r).dump(2) + "\n");
    }
    // Held to its limit: a larger form is an error, not an endless output.
    const ListaNotas many{std::vector<Note>(100000, Note{"título", "texto", 1, {}})};
    std::ostringstream out;
    auto written = writeRecordJson(many, out, 1 << 20);
    ASSERT_FALSE(written.ok());
    // The stream may already hold the beginning of the form when the error comes, so a caller has
    // to look at the result and not at the output. What was written must still stay within the
    // limit.
    EXPECT_LE(out.str().size(), std::size_t(1) << 20);
}

TEST(RecordJsonTest, RoundTripsEveryRecordClass) {
    const std::vector<AnyRecord> records = {
        JejumManager{DateTime::local(2024, 1, 2, 7), DateTime::local(2024, 1, 3, 7), 24, 2, 36},
        MomentMed{2, TimeSpan{1}, DateTime::local(2024, 1, 2, 7, 0, 0), TimeSpan{2}},
        ListaNotas{std::vector<Note>{{"t", std::nullopt, 3, DateTime::local(2024, 2, 29, 23, 59, 59)}}},
        Lista{std::vector<Nomes>{{"Ana", "", std::nullopt, 7, DateTime{}}}},
        ListaMetas{std::vector<Goals>{{"Orar", std::nullopt, "01022024", true, 1, DateTime::local(2024, 2, 1)}}},
        RelogioList{},
        Geral{DateTime::local(2024, 3, 10), true},
        Read{std::vector<std::int32_t>{1, 2, 3}},
    };
    for (const auto& r : records) {
        const auto j = recordJson(r);
        // The text goes through the plain json type, which sorts its keys, so for Geral the reader
        // meets Transitions before ViewStory. Reading must therefore find fields by name and not
        // by position.
        auto back = recordFromJson(nlohmann::json::parse(recordOrderedJson(r).dump()));
        ASSERT_TRUE(back.ok()) << j.dump() << ": " << back.error();
        EXPECT_EQ(*back, r) << j.dump();
        EXPECT_EQ(recordJson(*back), j);
    }
    // The earliest date is all zero, kind included; other dates are local.
    auto g = recordFromJson(recordJson(Geral{DateTime{}, false}));
    EXPECT_EQ(std::get<Geral>(*g).ViewStory.kind, DateTimeKind::Unspecified);
    g = recordFromJson(recordJson(Geral{DateTime::local(2024, 3, 10), false}));
    EXPECT_EQ(std::get<Geral>(*g).ViewStory.kind, DateTimeKind::Local);
}

TEST(RecordJsonTest, RefusesJsonThatIsNoRecord) {
    // Left without its braces, so that a case can close it as it stands, which leaves Transitions
    // out, or go on with further fields first.
    const std::string geral = R"("$class":"Geral","ViewStory":"2024-03-10T00:00:00.0000000")";
    // Each text is paired with a word its error must contain. Elements count from 0, so in
    // [1,2147483648] it is element 1 that goes one past the largest Int32. Nothing is converted or
    // overlooked: 1 is no boolean, 1.5 no integer, February has no day 30, a date needs its time
    // and takes no Z, and an unknown field is an error.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"[]", "object"},
        {R"({"ViewStory":"2024-03-10T00:00:00","Transitions":true})", "$class"},
        {R"({"$class":"Note","titulo":null,"texto":null,"idColor":0,"data":"2024-03-10T00:00:00"})", "no record class"},
        {"{" + geral + "}", "Transitions"},
        {"{" + geral + R"(,"Transitions":true,"extra":1})", "extra"},
        {"{" + geral + R"(,"Transitions":1})", "Transitions"},
        {R"({"$class":"Geral","ViewStory":"2024-03-10","Transitions":true})", "ViewStory"},
        {R"({"$class":"Geral","ViewStory":"2024-02-30T00:00:00","Transitions":true})", "ViewStory"},
        {R"({"$class":"Geral","ViewStory":"2024-03-10T00:00:00Z","Transitions":true})", "ViewStory"},
        {R"({"$class":"Read","lista":[1,2147483648]})", "element 1"},
        {R"({"$class":"Read","lista":[1.5]})", "element 0"},
        {R"({"$class":"Read","lista":{}})", "lista"},
        {R"({"$class":"ListaNotas","notas":[{"$class":"Nomes"}]})", "notas: element 0"},
        {R"({"$class":"ListaNotas","notas":[{"titulo":null,"texto":null,"idColor":0,"data":"2024-03-10T00:00:00"}]})",
         "$class"},
        {R"({"$class":"MomentPray","total":1,"horas":1.5,"record":0,"last":"2024-03-10T00:00:00"})", "horas"},
        {R"({"$class":"RelogioList","Proposito":null})", "Proposito"},
    };
    for (const auto& [text, why] : cases) {
        auto r = recordFromJson(nlohmann::json::parse(text));
        ASSERT_FALSE(r.ok()) << text;
        // Checking the word keeps a case honest: a text refused for some other reason, such as a
        // slip in the test itself, would not pass.
        EXPECT_NE(r.error().find(why), std::string::npos) << text << ": " << r.error();
    }
}

// --- quorane records --------------------------------------------------------------------------------------

class RecordsCommandTest : public RecordFileTest {
protected:
    std::ostringstream out, err;
    int run(std::vector<std::string> args, const std::string& input = "") {
        // The streams are members shared by all runs of a test, so each run empties them first. A
        // test that needs an earlier output must copy it before it calls run again.
        out.str("");
        err.str("");
        std::istringstream in(input);
        return runRecordsCommand(args, files, in, out, err);
    }
};

TEST_F(RecordsCommandTest, DumpsAndEncodes) {
    put("relogio.dat", hexStream("golden_relogio.hex"));
    ASSERT_EQ(run({"dump", path("relogio.dat")}), 0) << err.str();
    const std::string json = out.str();
    EXPECT_EQ(nlohmann::json::parse(json)["Proposito"]["nomes"], nlohmann::json({"Oração", nullptr, "Paz"}));
    // Compares the first place of the quoted $class with the first quote of the whole text. They
    // are equal only if $class is the very first key, which parsing the text would not show, as
    // the plain json type sorts its keys.
    EXPECT_EQ(json.find("\"$class\""), json.find('"'));  // the class comes first, then the fields in order

    ASSERT_EQ(run({"encode", path("copy.dat")}, json), 0) << err.str();
    EXPECT_EQ(files.readAll(path("copy.dat")).value(), hexStream("golden_relogio.hex"));
}

// The marks on verses dump with every field of each mark, and the dump encodes back to the same bytes.
TEST_F(RecordsCommandTest, DumpsTheMarks) {
    put("Marcadores.dat", hexStream("golden_lista_marcadores.hex"));
    ASSERT_EQ(run({"dump", path("Marcadores.dat")}), 0) << err.str();
    const auto json = nlohmann::json::parse(out.str());
    EXPECT_EQ(json["$class"], "ListaMarcadores");
    ASSERT_EQ(json["marcadores"].size(), 2u);
    EXPECT_EQ(json["marcadores"][0]["nomeBiblia"], "Almeida");
    EXPECT_EQ(json["marcadores"][0]["versiculo"], 16);
    EXPECT_EQ(json["marcadores"][0]["ate"], 18);
    EXPECT_EQ(json["marcadores"][0]["cor"], 2);
    EXPECT_EQ(json["marcadores"][1]["texto"], nullptr);
    // Passing out.str() is fine although run empties `out`: str() returns a copy, made before the
    // call starts and alive until it ends.
    ASSERT_EQ(run({"encode", path("copy.dat")}, out.str()), 0) << err.str();
    EXPECT_EQ(files.readAll(path("copy.dat")).value(), hexStream("golden_lista_marcadores.hex"));
}

TEST_F(RecordsCommandTest, ExplainsWhatItCannotDo) {
    put("Notas.dat", {0, 1, 0, 0, 0});
    put("relogio.dat", hexStream("crafted_relogio_shared_string.hex"));
    struct Case {
        std::vector<std::string> args;
        std::string input;
        int status;
        std::string message;
    };
    // The statuses follow one rule: 2 for a command line that is not understood, with the usage
    // shown, and 1 for a proper command that could not be carried out. {"$class":"Geral"} is valid
    // JSON but lacks the fields of the class, so it fails a step later than the lone brace.
    const std::vector<Case> cases = {
        {{}, "", 2, "usage"},
        {{"dump"}, "", 2, "usage"},
        {{"show", path("Notas.dat")}, "", 2, "usage"},
        {{"dump", path("missing.dat")}, "", 1, "does not exist"},
        {{"dump", path("Notas.dat")}, "", 1, "not a readable record file"},
        {{"dump", path("relogio.dat")}, "", 1, "far more data than it holds"},
        {{"encode", path("new.dat")}, "{", 1, "not JSON"},
        {{"encode", path("new.dat")}, R"({"$class":"Geral"})", 1, "does not describe a record"},
        {{"encode", dir.path() + "/no/such/folder/x.dat"}, R"({"$class":"Read","lista":null})", 1, "cannot write"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(run(c.args, c.input), c.status) << c.message;
        EXPECT_NE(err.str().find(c.message), std::string::npos) << err.str();
    }
    // Both cases that name new.dat fail on their input, so no file may appear: the record has to
    // be complete before the writing starts, or a bad input could replace a good file.
    EXPECT_FALSE(files.exists(path("new.dat")));
    EXPECT_TRUE(files.exists(path("Notas.dat")));  // dumping never moves a file
}

}  // namespace
}  // namespace quorane
