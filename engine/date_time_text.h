#pragma once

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

// Replaces the clock behind CurrentDateTimeText, so that tests can fix the
// moment; an empty function restores the system clock.
void SetClockForTesting(std::function<LocalDateTime()> clock);

}  // namespace kestrin
