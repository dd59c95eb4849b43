#pragma once

#include <cstdint>
#include <ctime>
#include <functional>
#include <string>

namespace kestrin {

struct LocalDateTime {
    std::tm fields{};     // local calendar time, as localtime_r gives it
    int millisecond = 0;  // 0 to 999
};

// The date in the locale's short form (%x), then, unless the moment is
// exactly midnight, a blank and the time in its long form (%X).
std::string FormatDateTime(const LocalDateTime& moment);

// The current local moment, formatted as above.
std::string CurrentDateTimeText();

// The moment `secondsSinceEpoch` after 1970-01-01 00:00:00 UTC, shown in UTC
// and formatted as above. Valid from 0 to kLastUtcSecond.
std::string UtcDateTimeText(std::int64_t secondsSinceEpoch);

// 9999-12-31 23:59:59 UTC: later years would not keep the format's width.
inline constexpr std::int64_t kLastUtcSecond = 253402300799;

// Replaces the clock behind CurrentDateTimeText, so that tests can fix the
// moment; an empty function restores the system clock.
void SetClockForTesting(std::function<LocalDateTime()> clock);

}  // namespace kestrin
