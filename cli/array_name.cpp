/*
 * Decides whether a string can name a generated array, by three tests in order: the first
 * character, then every character, then a lookup of the whole name in a table of reserved words. A
 * name must pass all three. The tests read only their argument and constant data, so no call
 * depends on an earlier one.
 */
#include "array_name.h"

#include <algorithm>
#include <iterator>
#include <string_view>

namespace kestrin::cli {

namespace {

// The keywords of C23 and C++23, the alternative operator spellings of C++,
// and the two names that every header declaration already uses.
constexpr std::string_view kReservedNames[] = {
    "_Alignas",
    "_Alignof",
    "_Atomic",
    "_BitInt",
    "_Bool",
    "_Complex",
    "_Decimal128",
    "_Decimal32",
    "_Decimal64",
    "_Generic",
    "_Imaginary",
    "_Noreturn",
    "_Static_assert",
    "_Thread_local",
    "PROGMEM",
    "alignas",
    "alignof",
    "and",
    "and_eq",
    "asm",
    "auto",
    "bitand",
    "bitor",
    "bool",
    "break",
    "byte",
    "case",
    "catch",
    "char",
    "char16_t",
    "char32_t",
    "char8_t",
    "class",
    "co_await",
    "co_return",
    "co_yield",
    "compl",
    "concept",
    "const",
    "const_cast",
    "consteval",
    "constexpr",
    "constinit",
    "continue",
    "decltype",
    "default",
    "delete",
    "do",
    "double",
    "dynamic_cast",
    "else",
    "enum",
    "explicit",
    "export",
    "extern",
    "false",
    "float",
    "for",
    "friend",
    "goto",
    "if",
    "inline",
    "int",
    "long",
    "mutable",
    "namespace",
    "new",
    "noexcept",
    "not",
    "not_eq",
    "nullptr",
    "operator",
    "or",
    "or_eq",
    "private",
    "protected",
    "public",
    "register",
    "reinterpret_cast",
    "requires",
    "restrict",
    "return",
    "short",
    "signed",
    "sizeof",
    "static",
    "static_assert",
    "static_cast",
    "struct",
    "switch",
    "template",
    "this",
    "thread_local",
    "throw",
    "true",
    "try",
    "typedef",
    "typeid",
    "typename",
    "typeof",
    "typeof_unqual",
    "union",
    "unsigned",
    "using",
    "virtual",
    "void",
    "volatile",
    "wchar_t",
    "while",
    "xor",
    "xor_eq",
};

// The ranges are compared by hand, so the answer does not change with the locale, and the bytes of
// a non-ASCII UTF-8 letter are refused whether char is signed or not.
bool IsLetterOrUnderscore(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_';
}

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

}  // namespace

bool IsValidArrayName(const std::string& name) {
    // The empty test has to come first, since front() on an empty string is undefined. Digits
    // count only from the second character on: "logo2" passes, "2logo" stops here.
    if (name.empty() || !IsLetterOrUnderscore(name.front())) {
        return false;
    }
    if (!std::all_of(name.begin(), name.end(),
                     [](char c) { return IsLetterOrUnderscore(c) || IsDigit(c); })) {
        return false;
    }
    // The match is exact and case-sensitive, so "int" is refused and "Int" passes. The search is
    // linear, so the table's order does not matter.
    return std::find(std::begin(kReservedNames), std::end(kReservedNames), name) ==
           std::end(kReservedNames);
}

}  // namespace kestrin::cli
