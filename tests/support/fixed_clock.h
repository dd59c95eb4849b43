#pragma once

#include "platform/date_time_text.h"

namespace kestrin::testing {

// The moment the expected files were made at: 7 May 2024, 09:41:27.
inline LocalDateTime FixedMoment() {
    LocalDateTime moment;
    moment.fields.tm_year = 2024 - 1900;
    moment.fields.tm_mon = 4;
    moment.fields.tm_mday = 7;
    moment.fields.tm_hour = 9;
    moment.fields.tm_min = 41;
    moment.fields.tm_sec = 27;
    return moment;
}

}  // namespace kestrin::testing
