/*
 * Pins the mapping from errno values to I/O codes, from codes to German message texts, and the
 * rule for closing a text with a full stop.
 */
#include "platform/io_error.h"

#include <gtest/gtest.h>

#include <cerrno>

namespace kestrin {
namespace {

// Codes without a text of their own, such as 32, 103 and 112, fall back to E/A-Fehler and the
// number.
TEST(IoErrorMessage, GivesTheTextOfEveryCode) {
    const std::pair<int, const char*> table[] = {
        {2, "Datei nicht gefunden"},
        {3, "Ungültiger Dateiname"},
        {4, "Zu viele geöffnete Dateien"},
        {5, "Dateizugriff verweigert"},
        {100, "Versuch hinter dem Dateiende zu lesen"},
        {101, "Zu wenig Speicherplatz"},
        {106, "Ungültige numerische Eingabe"},
        {103, "E/A-Fehler 103"},
        {32, "E/A-Fehler 32"},
        {112, "E/A-Fehler 112"},
    };
    for (const auto& [code, text] : table) {
        EXPECT_EQ(IoErrorMessage(code), text) << code;
        EXPECT_EQ(IoError(code).Message(), text);
        EXPECT_EQ(IoError(code).Code(), code);
    }
}

TEST(WithFullStop, AppendsAStopAfterLettersAndDigitsOnly) {
    EXPECT_EQ(WithFullStop("Datei nicht gefunden"), "Datei nicht gefunden.");
    EXPECT_EQ(WithFullStop("E/A-Fehler 103"), "E/A-Fehler 103.");
    EXPECT_EQ(WithFullStop("Schluss."), "Schluss.");
    EXPECT_EQ(WithFullStop("Halt!"), "Halt!");
    EXPECT_EQ(WithFullStop("(x)"), "(x)");
    // The letter is two bytes in UTF-8, so a test of the final byte as ASCII would miss that it is
    // a letter.
    EXPECT_EQ(WithFullStop("ü"), "ü.");
    EXPECT_EQ(WithFullStop(""), "");
}

TEST(IoCodeFromErrno, MapsByMeaning) {
    EXPECT_EQ(IoCodeFromErrno(ENOENT), 2);
    EXPECT_EQ(IoCodeFromErrno(ENOTDIR), 3);
    EXPECT_EQ(IoCodeFromErrno(ENAMETOOLONG), 3);
    EXPECT_EQ(IoCodeFromErrno(EMFILE), 4);
    EXPECT_EQ(IoCodeFromErrno(EACCES), 5);
    EXPECT_EQ(IoCodeFromErrno(EISDIR), 5);
    EXPECT_EQ(IoCodeFromErrno(ENOSPC), 112);
    EXPECT_EQ(IoCodeFromErrno(EIO), 1117);
    // Unmapped values pass through unless they would borrow a meaning.
    EXPECT_EQ(IoCodeFromErrno(EINVAL), EINVAL);
    // EINTR is 4 on Linux, the code for too many open files, so passing it through would give the
    // wrong text; it becomes 1117 like EIO.
    EXPECT_EQ(IoCodeFromErrno(EINTR), 1117);
    EXPECT_EQ(IoCodeFromErrno(ECONNABORTED), 1117);
}

}  // namespace
}  // namespace kestrin
