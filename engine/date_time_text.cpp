/*
 * Formats a moment through strftime in the current locale. The current time comes from the test
 * clock if one is set, else from the system, and the UTC variant goes through the same
 * FormatDateTime, so both drop the time at midnight.
 */
#include "date_time_text.h"

#include <chrono>

namespace kestrin {

namespace {

std::function<LocalDateTime()>& ClockOverride() {
    static std::function<LocalDateTime()> clock;
    return clock;
}

LocalDateTime SystemNow() {
    using namespace std::chrono;
    auto now = system_clock::now();
    std::time_t seconds = system_clock::to_time_t(now);
    LocalDateTime moment;
    localtime_r(&seconds, &moment.fields);
    auto sinceEpoch = now.time_since_epoch();
    moment.millisecond = static_cast<int>(duration_cast<milliseconds>(sinceEpoch).count() % 1000);
    // Before 1970 the remainder is negative: -250 becomes 750.
    if (moment.millisecond < 0) {
        moment.millisecond += 1000;
    }
    return moment;
}

std::string Format(const char* pattern, const std::tm& fields) {
    char text[256];
    // strftime returns 0 when the text does not fit, which gives an empty string.
    std::size_t length = std::strftime(text, sizeof text, pattern, &fields);
    return std::string(text, length);
}

}  // namespace

std::string FormatDateTime(const LocalDateTime& moment) {
    std::string text = Format("%x", moment.fields);
    bool midnight = moment.fields.tm_hour == 0 && moment.fields.tm_min == 0 &&
                    moment.fields.tm_sec == 0 && moment.millisecond == 0;
    if (!midnight) {
        text += ' ';
        text += Format("%X", moment.fields);
    }
    return text;
}

std::string CurrentDateTimeText() {
    auto& clock = ClockOverride();
    return FormatDateTime(clock ? clock() : SystemNow());
}

// The milliseconds stay 0, so a whole number of days, such as 86400, gives the date alone.
std::string UtcDateTimeText(std::int64_t secondsSinceEpoch) {
    LocalDateTime moment;
    const auto seconds = static_cast<std::time_t>(secondsSinceEpoch);
    gmtime_r(&seconds, &moment.fields);
    return FormatDateTime(moment);
}

void SetClockForTesting(std::function<LocalDateTime()> clock) {
    ClockOverride() = std::move(clock);
}

}  // namespace kestrin
