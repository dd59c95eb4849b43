/*
 * Cuts the path down to a bare name as bytes, then changes letter case as UTF-16 through QString.
 */
#include "application_title.h"

#include <QString>

#include "platform/output_naming.h"

namespace kestrin::window {

std::string ApplicationTitle(const std::string& executablePath) {
    const std::size_t separator = kestrin::LastSeparator(executablePath);
    std::string name =
        separator == std::string::npos ? executablePath : executablePath.substr(separator + 1);
    name = name.substr(0, name.find('.'));

    // Lower case is a matter of characters, not bytes: QString knows both.
    const QString title = QString::fromStdString(name);
    // ".tool" is cut to nothing, and front() needs a character.
    if (title.isEmpty()) {
        return name;
    }
    // A surrogate pair is one character, so both halves stay out of toLower().
    const qsizetype firstLength = title.front().isHighSurrogate() ? 2 : 1;
    return (title.left(firstLength) + title.mid(firstLength).toLower()).toStdString();
}

}  // namespace kestrin::window
