/*
 * Turns a moment into text in the locale's date and time forms. CurrentDateTimeText takes its
 * moment from the replaceable clock or, when that is empty, from the system clock; UtcDateTimeText
 * works out the calendar fields itself. Both end in FormatDateTime, so its midnight rule holds for
 * either path. The replaceable clock is one object for the whole process and has no lock, so it
 * must not be set while another thread asks for the current moment.
 */
#include "platform/date_time_text.h"

#include <chrono>

#ifdef _WIN32
#include <windows.h>

#include <cwchar>
#endif

namespace kestrin {

namespace {

// Built on first use, so a caller that runs during static initialisation still finds a
// constructed, empty function.
std::function<LocalDateTime()>& ClockOverride() {
    static std::function<LocalDateTime()> clock;
    return clock;
}

LocalDateTime SystemNow() {
    using namespace std::chrono;
    auto now = system_clock::now();
    std::time_t seconds = system_clock::to_time_t(now);
    LocalDateTime moment;
#ifdef _WIN32
    localtime_s(&moment.fields, &seconds);
#else
    localtime_r(&seconds, &moment.fields);
#endif
    auto sinceEpoch = now.time_since_epoch();
    moment.millisecond = static_cast<int>(duration_cast<milliseconds>(sinceEpoch).count() % 1000);
    // The remainder takes the sign of the count, so a moment before 1970 can give -250, which
    // becomes 750 here.
    if (moment.millisecond < 0) {
        moment.millisecond += 1000;
    }
    return moment;
}

#ifdef _WIN32
// The run-time library's narrow strftime gives the ANSI code page; the wide
// one, turned into UTF-8, gives the same bytes as a UTF-8 locale elsewhere.
std::string Format(const wchar_t* pattern, const std::tm& fields) {
    wchar_t text[256];
    // The limit is in wide characters, not bytes; text that does not fit gives 0 and so an empty
    // string.
    std::size_t length = std::wcsftime(text, sizeof text / sizeof text[0], pattern, &fields);
    if (length == 0) {
        return {};
    }
    const int wide = static_cast<int>(length);
    // This call only measures. The explicit length keeps the terminator out of the count, so utf8
    // gets exactly the text's bytes.
    int size = ::WideCharToMultiByte(CP_UTF8, 0, text, wide, nullptr, 0, nullptr, nullptr);
    std::string utf8(static_cast<std::size_t>(size > 0 ? size : 0), '\0');
    ::WideCharToMultiByte(CP_UTF8, 0, text, wide, utf8.data(), size, nullptr, nullptr);
    return utf8;
}
constexpr const wchar_t* kShortDate = L"%x";
constexpr const wchar_t* kLongTime = L"%X";
#else
std::string Format(const char* pattern, const std::tm& fields) {
    char text[256];
    std::size_t length = std::strftime(text, sizeof text, pattern, &fields);
    return std::string(text, length);
}
constexpr const char* kShortDate = "%x";
constexpr const char* kLongTime = "%X";
#endif

}  // namespace

std::string FormatDateTime(const LocalDateTime& moment) {
    std::string text = Format(kShortDate, moment.fields);
    // Milliseconds count too: one millisecond past midnight still shows the time.
    bool midnight = moment.fields.tm_hour == 0 && moment.fields.tm_min == 0 &&
                    moment.fields.tm_sec == 0 && moment.millisecond == 0;
    if (!midnight) {
        text += ' ';
        text += Format(kLongTime, moment.fields);
    }
    return text;
}

std::string CurrentDateTimeText() {
    auto& clock = ClockOverride();
    return FormatDateTime(clock ? clock() : SystemNow());
}

// The calendar fields of a UTC moment, computed rather than asked of the C
// library: Windows' gmtime stops at the year 3000.
std::string UtcDateTimeText(std::int64_t secondsSinceEpoch) {
    using namespace std::chrono;
    const sys_days day = floor<days>(sys_seconds{seconds{secondsSinceEpoch}});
    const year_month_day date{day};
    const auto secondOfDay =
        secondsSinceEpoch - duration_cast<seconds>(day.time_since_epoch()).count();
    LocalDateTime moment;
    // std::tm counts years from 1900 and months from 0, so January 2024 is stored as 124 and 0.
    moment.fields.tm_year = static_cast<int>(date.year()) - 1900;
    moment.fields.tm_mon = static_cast<int>(static_cast<unsigned>(date.month())) - 1;
    moment.fields.tm_mday = static_cast<int>(static_cast<unsigned>(date.day()));
    // For 90061 seconds the day is 1970-01-02 and 3661 seconds remain, which gives 01:01:01. For
    // 86400 nothing remains, so only the date is shown.
    moment.fields.tm_hour = static_cast<int>(secondOfDay / 3600);
    moment.fields.tm_min = static_cast<int>(secondOfDay / 60 % 60);
    moment.fields.tm_sec = static_cast<int>(secondOfDay % 60);
    moment.fields.tm_wday = static_cast<int>(weekday{day}.c_encoding());
    moment.fields.tm_yday = (day - sys_days{date.year() / January / 1}).count();
    return FormatDateTime(moment);
}

void SetClockForTesting(std::function<LocalDateTime()> clock) {
    ClockOverride() = std::move(clock);
}

}  // namespace kestrin
