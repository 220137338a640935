// The prayer and fasting totals at the edges of what their fields hold: they stop at the largest value,
// and a legacy prayed time that is not a finite number adds nothing.
#include <gtest/gtest.h>

#include <climits>

#include "../core/app_script.h"
#include "../records/record_test_support.h"

namespace quorane {
namespace {

using namespace quorane::testing;

// Writes a record with chosen totals into a fresh data folder, lets a script drive the app through
// one prayer or one fast, then reads the record back from disk. The tables hold the stored values
// beside the expected ones, so a new edge case is a new row. A fast adds a fixed 16 hours, while
// the length of a prayer session is taken from the saved record itself.
constexpr std::int64_t kMaxTicks = INT64_MAX;

template <class T>
T readBack(const DataFolder& data, const std::string& name) {
    // Reads with a file store and serializer of its own, so the value comes from disk and not from
    // the app's memory. A failed read is reported and gives a default T, so the caller can go on
    // without touching a missing value.
    backend::PosixFiles files(data.path());
    NrbfSerializer serializer;
    records_test::MemoryLog log;
    auto saved = readRecordAs<T>(files, serializer, log, data.path() + name);
    EXPECT_TRUE(saved.ok()) << saved.error();
    return saved ? *saved : T{};
}

struct PrayCase {
    const char* name;
    std::int32_t storedTotal;
    std::int64_t storedTicks;
    const char* legacy;  // script lines that set the earlier version's keys
    std::int32_t total;  // expected; the session's own length is added to `horas` below
    std::int64_t ticks;  // expected `horas` before the session, or kMaxTicks when it saturates
};

class PrayTotals : public ::testing::TestWithParam<PrayCase> {};

TEST_P(PrayTotals, SaveSaturatesAndIgnoresNonFiniteLegacyTime) {
    const PrayCase& c = GetParam();
    DataFolder data;
    MomentPray stored;
    stored.total = c.storedTotal;
    stored.horas = TimeSpan{c.storedTicks};
    stored.last = DateTime::local(2025, 3, 9, 21, 0, 0);
    data.write("/Oracao.dat", stored);
    // The legacy lines stand before `start`, so the old keys are there when the app comes up. The
    // newline that opens the raw string ends the last of them.
    AppRun r = runApp(std::string("fps 16\n") + c.legacy + R"(
start
wait 3.5
call CarregaCena "Santuario"
wait 2
call SelectMusic @Tracks/2
wait 10
call Finish
)",
                      data.path());
    ASSERT_EQ(r.status, 0) << r.last();
    const auto saved = readBack<MomentPray>(data, "/Oracao.dat");
    EXPECT_EQ(saved.total, c.total);
    // No earlier record is stored, so the session just finished sets it and the field gives that
    // session's length.
    const std::int64_t session = saved.record.ticks;
    // The script prays for 10 seconds; this bound shows that a session was really counted.
    EXPECT_GT(session, 9 * kTicksPerSecond);
    // A saturated case is compared with the limit itself, as adding the session to it here would
    // overflow in the test.
    EXPECT_EQ(saved.horas.ticks, c.ticks == kMaxTicks ? kMaxTicks : c.ticks + session);
}

// Ordinary adds 30 stored and 90 legacy minutes to 120, and one prayer to 4. 1e30 minutes is
// finite, so it saturates, whereas infinity leaves the 5 stored minutes as they were.
INSTANTIATE_TEST_SUITE_P(
    Cases, PrayTotals,
    ::testing::Values(
        PrayCase{"Ordinary", 4, 30 * kTicksPerMinute, "setting float MinutoOração 90", 5, 120 * kTicksPerMinute},
        PrayCase{"CountAtTheLimit", INT32_MAX, 0, "", INT32_MAX, 0},
        PrayCase{"LegacyCountPastTheLimit", INT32_MAX - 3, 0, "setting int QtdOracoes 2147483647", INT32_MAX, 0},
        PrayCase{"TimeAtTheLimit", 1, kMaxTicks - kTicksPerSecond, "", 2, kMaxTicks},
        PrayCase{"LegacyTimeInfinite", 1, 5 * kTicksPerMinute, "setting float MinutoOração inf", 2,
                 5 * kTicksPerMinute},
        PrayCase{"LegacyTimeNotANumber", 1, 5 * kTicksPerMinute, "setting float MinutoOração nan", 2,
                 5 * kTicksPerMinute},
        PrayCase{"LegacyTimeBeyondTicks", 1, 5 * kTicksPerMinute, "setting float MinutoOração 1e30", 2, kMaxTicks}),
    [](const auto& info) { return std::string(info.param.name); });

struct FastCase {
    const char* name;
    std::int32_t storedCount, storedHours;
    std::int32_t count, hours;
};

class FastTotals : public ::testing::TestWithParam<FastCase> {};

TEST_P(FastTotals, SaveSaturates) {
    const FastCase& c = GetParam();
    DataFolder data;
    JejumManager stored;
    stored.Inicio = DateTime::local(2025, 3, 1, 8, 0, 0);
    stored.Termino = DateTime::local(2025, 3, 1, 20, 0, 0);
    // Differs from the new fast's 16 hours, so adding the old length by mistake would show: 40 +
    // 16 is 56, not 52.
    stored.horas = 12;
    stored.totalJejum = c.storedCount;
    stored.totalHoras = c.storedHours;
    data.write("/Jejum.dat", stored);
    // The clock is set days after the stored fast ended. The script also checks that the hour
    // field holds 16, the number the expected totals rest on.
    AppRun r = runApp(R"(now 2025-03-10T08:00:00
start
wait 3.6
call CarregaCena "AlertaJejum"
wait 1
call IniciarJejum
expect field hour /value 16
)",
                      data.path());
    ASSERT_EQ(r.status, 0) << r.last();
    const auto saved = readBack<JejumManager>(data, "/Jejum.dat");
    EXPECT_EQ(saved.totalJejum, c.count);
    EXPECT_EQ(saved.totalHoras, c.hours);
}

// INT32_MAX - 5 plus 16 would pass the limit by 11, so the hours stop there while the count still
// goes from 10 to 11.
INSTANTIATE_TEST_SUITE_P(Cases, FastTotals,
                         ::testing::Values(FastCase{"Ordinary", 3, 40, 4, 56},
                                           FastCase{"CountAtTheLimit", INT32_MAX, 100, INT32_MAX, 116},
                                           FastCase{"HoursNearTheLimit", 10, INT32_MAX - 5, 11, INT32_MAX}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace quorane
