#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace kestrin::cli {

// The value of SOURCE_DATE_EPOCH: seconds since 1970-01-01 00:00:00 UTC,
// written as decimal digits and nothing else. Anything else, or a moment
// after the year 9999, gives no value.
std::optional<std::int64_t> ParseSourceDateEpoch(const std::string& text);

}  // namespace kestrin::cli
