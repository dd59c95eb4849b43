/*
 * Checks the date and time text of fixed moments, passed to the formatter or supplied by a
 * replaced clock; both the locale and the clock outlast a test, so each test sets the locale and
 * the last one resets the clock.
 */
#include "date_time_text.h"

#include <gtest/gtest.h>

#include <clocale>

namespace kestrin {
namespace {

// tm counts years from 1900 and months from 0, so May 2024 is stored as 124 and 4.
LocalDateTime Moment(int year, int month, int day, int hour, int minute, int second, int ms) {
    LocalDateTime moment;
    moment.fields.tm_year = year - 1900;
    moment.fields.tm_mon = month - 1;
    moment.fields.tm_mday = day;
    moment.fields.tm_hour = hour;
    moment.fields.tm_min = minute;
    moment.fields.tm_sec = second;
    moment.millisecond = ms;
    return moment;
}

TEST(DateTimeText, DateAndTimeInTheLocaleForm) {
    std::setlocale(LC_ALL, "C");
    EXPECT_EQ(FormatDateTime(Moment(2024, 5, 7, 9, 41, 27, 0)), "05/07/24 09:41:27");
}

TEST(DateTimeText, ExactMidnightShowsTheDateAlone) {
    std::setlocale(LC_ALL, "C");
    EXPECT_EQ(FormatDateTime(Moment(2024, 5, 7, 0, 0, 0, 0)), "05/07/24");
    // One millisecond past midnight is enough to bring the time back, though it prints as zeros.
    EXPECT_EQ(FormatDateTime(Moment(2024, 5, 7, 0, 0, 0, 1)), "05/07/24 00:00:00");
    EXPECT_EQ(FormatDateTime(Moment(2024, 5, 7, 0, 0, 1, 0)), "05/07/24 00:00:01");
}

TEST(DateTimeText, TheClockCanBeFixed) {
    std::setlocale(LC_ALL, "C");
    SetClockForTesting([] { return Moment(2024, 5, 7, 9, 41, 27, 500); });
    EXPECT_EQ(CurrentDateTimeText(), "05/07/24 09:41:27");
    SetClockForTesting({});
    EXPECT_NE(CurrentDateTimeText(), "05/07/24 09:41:27");
}

}  // namespace
}  // namespace kestrin
