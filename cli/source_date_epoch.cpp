/*
 * Builds the number digit by digit and gives no value at the first character that is not a digit,
 * signs and blanks included.
 */
#include "source_date_epoch.h"

#include "platform/date_time_text.h"

namespace kestrin::cli {

std::optional<std::int64_t> ParseSourceDateEpoch(const std::string& text) {
    if (text.empty()) {
        return std::nullopt;
    }
    std::int64_t seconds = 0;
    for (char c : text) {
        if (c < '0' || c > '9') {
            return std::nullopt;
        }
        seconds = seconds * 10 + (c - '0');
        // Tested at each digit, so a long string is refused before the sum can overflow.
        if (seconds > kLastUtcSecond) {
            return std::nullopt;
        }
    }
    return seconds;
}

}  // namespace kestrin::cli
