// Date-times as the record files keep them.
#include <gtest/gtest.h>

#include "platform/datetime.h"

namespace quorane {
namespace {

TEST(DateTimeTest, DaysInMonthOutsideTheYear) {
    // Months before January and after December count on into the neighbouring years (no reading
    // outside the month table, and February of the right year).
    EXPECT_EQ(daysInMonth(2024, 2), 29);
    EXPECT_EQ(daysInMonth(2023, 2), 28);
    EXPECT_EQ(daysInMonth(2023, 14), 29);   // February 2024
    EXPECT_EQ(daysInMonth(2024, 14), 28);   // February 2025
    EXPECT_EQ(daysInMonth(2024, 0), 31);    // December 2023
    EXPECT_EQ(daysInMonth(2025, -10), 29);  // February 2024
    EXPECT_EQ(daysInMonth(2024, 13), 31);
}

TEST(DateTimeTest, IsoTextRoundTrips) {
    const DateTime t = DateTime::fromCivil({2024, 3, 10, 9, 30, 15, 1234567});
    EXPECT_EQ(t.ticks, 638456598151234567);
    EXPECT_EQ(t.iso(), "2024-03-10T09:30:15.1234567");
    EXPECT_EQ(DateTime::parseIso(t.iso())->ticks, t.ticks);
    EXPECT_EQ(DateTime{}.iso(), "0001-01-01T00:00:00.0000000");
    EXPECT_FALSE(DateTime::parseIso("2023-02-29T00:00:00"));
}

}  // namespace
}  // namespace quorane
