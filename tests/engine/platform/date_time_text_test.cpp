#include "platform/date_time_text.h"

#include <gtest/gtest.h>

#include <clocale>

#ifdef _WIN32
#include <windows.h>
#endif

namespace kestrin {
namespace {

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

// The calendar of a UTC moment, at the edges of days, months, leap years
// and the range; Windows' own gmtime would stop at the year 3000.
TEST(DateTimeText, UtcMomentsFromSecondsSinceTheEpoch) {
    std::setlocale(LC_ALL, "C");
    const std::pair<std::int64_t, const char*> moments[] = {
        {0, "01/01/70"},
        {59, "01/01/70 00:00:59"},
        {951782399, "02/28/00 23:59:59"},
        {951782400, "02/29/00"},
        {1700000000, "11/14/23 22:13:20"},
        {1715074887, "05/07/24 09:41:27"},
        {32503680000, "01/01/00"},  // the year 3000
        {kLastUtcSecond, "12/31/99 23:59:59"},
    };
    for (const auto& [seconds, text] : moments) {
        EXPECT_EQ(UtcDateTimeText(seconds), text) << seconds;
    }
}

#ifdef _WIN32
std::string Utf8(const wchar_t* text) {
    char utf8[256] = {};
    ::WideCharToMultiByte(CP_UTF8, 0, text, -1, utf8, sizeof utf8, nullptr, nullptr);
    return utf8;
}

// The text follows the regional formats of the locale the program runs in:
// for "", the user's own settings, overrides included. The system's own
// formatting of the same moment is the measure.
TEST(DateTimeText, FollowsTheRegionalFormatsAsTheSystemWritesThem) {
    const std::pair<const char*, const wchar_t*> locales[] = {
        {"", LOCALE_NAME_USER_DEFAULT},
        {"German_Germany.1252", L"de-DE"},
        {"Korean_Korea.949", L"ko-KR"},
    };
    const SYSTEMTIME moment{2024, 5, 2, 7, 9, 41, 27, 0};
    for (const auto& [crtName, systemName] : locales) {
        SCOPED_TRACE(crtName);
        ASSERT_NE(std::setlocale(LC_ALL, crtName), nullptr);
        wchar_t date[100] = {};
        wchar_t time[100] = {};
        ::GetDateFormatEx(systemName, DATE_SHORTDATE, &moment, nullptr, date, 100, nullptr);
        ::GetTimeFormatEx(systemName, 0, &moment, nullptr, time, 100);
        EXPECT_EQ(FormatDateTime(Moment(2024, 5, 7, 9, 41, 27, 0)), Utf8(date) + " " + Utf8(time));
        EXPECT_EQ(FormatDateTime(Moment(2024, 5, 7, 0, 0, 0, 0)), Utf8(date));
    }
    std::setlocale(LC_ALL, "C");
}
#endif

}  // namespace
}  // namespace kestrin
