// What the page calls in its module: a run of kestrin-convert over files in
// the module's memory, what the run did with each of them, and the table of
// kestrin-convert's options that the page builds its controls from.

#include <emscripten.h>
#include <fcntl.h>
#include <getopt.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "cli_feedback.h"
#include "command_line.h"

int kestrin_convert_main(int argc, char* argv[]);

namespace {

// The options as --help gives them: the help text is the one place where
// every option, its argument and its values are named, so options added to
// kestrin-convert come to the page without a change here.
struct OptionEntry {
    std::string Group;
    char Short = 0;
    std::string Long;
    std::string Argument;  // empty: a flag
    std::string Help;
    std::vector<std::string> Choices;
    std::string Default;
    int Minimum = 0;
    int Maximum = -1;  // below Minimum: no range
};

bool StartsWith(const std::string& text, const char* start) {
    return text.compare(0, std::strlen(start), start) == 0;
}

std::string Trimmed(const std::string& text) {
    const std::size_t first = text.find_first_not_of(' ');
    if (first == std::string::npos) {
        return {};
    }
    return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

// A parse of `arguments` and a dummy FILE; the usage error, or empty.
std::string ParseError(std::vector<std::string> arguments) {
    arguments.insert(arguments.begin(), "kestrin-convert");
    arguments.push_back("picture.png");
    std::vector<char*> argv;
    for (std::string& argument : arguments) {
        argv.push_back(argument.data());
    }
    argv.push_back(nullptr);
    optreset = 1;
    const auto line =
        kestrin::cli::ParseCommandLine(static_cast<int>(arguments.size()), argv.data());
    return line.action == kestrin::cli::CommandLine::Action::kUsageError ? line.usageError
                                                                         : std::string();
}

std::string Spelled(const OptionEntry& entry) {
    return entry.Long.empty() ? std::string("-") + entry.Short : "--" + entry.Long;
}

// Whether the parser takes `value` for the option: a refused value is quoted
// in its message, a combination that does not fit is not.
bool Accepts(const OptionEntry& entry, const std::string& value) {
    return ParseError({Spelled(entry), value}).find("'" + value + "'") == std::string::npos;
}

// "a, b or c" as a, b, c.
std::vector<std::string> Alternatives(const std::string& text) {
    std::vector<std::string> words;
    std::size_t start = 0;
    for (;;) {
        std::size_t comma = text.find(", ", start);
        std::size_t orWord = text.find(" or ", start);
        std::size_t end = std::min(comma, orWord);
        words.push_back(text.substr(start, end - start));
        if (end == std::string::npos) {
            break;
        }
        start = end + (end == comma ? 2 : 4);
    }
    return words;
}

// The values the parser names when it refuses one, where every one of them
// is taken; a range "from A to B"; and the default that the help marks.
// The list after a refused value's "': " (or its "': ...: "), or empty.
std::string NamedValues(const std::string& message, const std::string& refused) {
    const std::size_t quoted = message.find("'" + refused + "'");
    if (quoted == std::string::npos) {
        return {};
    }
    const std::size_t colon = message.find(": ", quoted);
    return colon == std::string::npos ? std::string() : message.substr(colon + 2);
}

// The values named when the option is refused; where it "needs --other A or
// B" first (--cf needs --lvgl), the values named beside each of those.
std::string ValuesNamed(const OptionEntry& entry, const std::string& refused) {
    const std::string message = ParseError({Spelled(entry), refused});
    const std::string list = NamedValues(message, refused);
    const std::string needs = Spelled(entry) + " needs --";
    if (!list.empty() || !StartsWith(message, needs.c_str())) {
        return list;
    }
    const std::string rest = message.substr(needs.size() - 2);
    const std::size_t space = rest.find(' ');
    if (space == std::string::npos) {
        return {};
    }
    const std::string other = rest.substr(0, space);
    std::vector<std::string> all;
    for (const std::string& context : Alternatives(rest.substr(space + 1))) {
        for (const std::string& value : Alternatives(
                 NamedValues(ParseError({other, context, Spelled(entry), refused}), refused))) {
            if (!value.empty() && std::find(all.begin(), all.end(), value) == all.end()) {
                all.push_back(value);
            }
        }
    }
    std::string joined;
    for (const std::string& value : all) {
        joined += (joined.empty() ? "" : ", ") + value;
    }
    return joined;
}

void Probe(OptionEntry& entry) {
    const std::string refused = "\x7f";
    const std::string list = ValuesNamed(entry, refused);
    if (!list.empty()) {
        int low = 0;
        int high = 0;
        if (std::sscanf(list.c_str(), "a number from %d to %d", &low, &high) == 2) {
            entry.Minimum = low;
            entry.Maximum = high;
        } else {
            std::vector<std::string> choices = Alternatives(list);
            bool all = true;
            for (const std::string& choice : choices) {
                all = all && !choice.empty() && choice.find(' ') == std::string::npos &&
                      Accepts(entry, choice);
            }
            if (all) {
                entry.Choices = choices;
            }
        }
    }
    // The default: the last value named before "[default]", or "[VALUE]" at
    // the end of the first line.
    const std::size_t mark = entry.Help.find("[default]");
    if (mark != std::string::npos) {
        std::size_t best = std::string::npos;
        for (const std::string& choice : entry.Choices) {
            for (std::size_t at = entry.Help.find(choice); at != std::string::npos && at < mark;
                 at = entry.Help.find(choice, at + 1)) {
                const bool whole =
                    (at == 0 || !std::isalnum(static_cast<unsigned char>(entry.Help[at - 1]))) &&
                    !std::isalnum(static_cast<unsigned char>(entry.Help[at + choice.size()]));
                if (whole && (best == std::string::npos || at > best)) {
                    best = at;
                    entry.Default = choice;
                }
            }
        }
    } else {
        const std::string first = entry.Help.substr(0, entry.Help.find('\n'));
        const std::size_t open = first.rfind(" [");
        if (open != std::string::npos && first.back() == ']') {
            entry.Default = first.substr(open + 2, first.size() - open - 3);
        }
    }
}

std::vector<OptionEntry> OptionTable() {
    std::vector<OptionEntry> table;
    std::string group;
    const std::string usage = kestrin::cli::kUsage;
    std::size_t start = 0;
    while (start < usage.size()) {
        std::size_t end = usage.find('\n', start);
        if (end == std::string::npos) {
            end = usage.size();
        }
        const std::string line = usage.substr(start, end - start);
        start = end + 1;
        if (!line.empty() && line[0] != ' ' && line.back() == ':') {
            group = line.substr(0, line.size() - 1);
            continue;
        }
        const std::string body = Trimmed(line);
        if (group.empty() || body.empty()) {
            continue;
        }
        if (body[0] != '-') {
            // A line of the option above, or a paragraph after the table.
            if (!table.empty() && line.size() > 20 &&
                line.compare(0, 20, std::string(20, ' ')) == 0) {
                table.back().Help += "\n" + body;
            } else {
                group.clear();
            }
            continue;
        }
        OptionEntry entry;
        entry.Group = group;
        std::string rest = body;
        if (rest.size() >= 2 && rest[1] != '-') {
            entry.Short = rest[1];
            rest = StartsWith(rest.substr(2), ", ") ? rest.substr(4) : Trimmed(rest.substr(2));
        }
        if (StartsWith(rest, "--")) {
            const std::size_t nameEnd = rest.find(' ');
            entry.Long = rest.substr(2, nameEnd - 2);
            rest = nameEnd == std::string::npos ? std::string() : rest.substr(nameEnd + 1);
        }
        // One space before an argument, two or more before the help.
        if (!rest.empty() && rest[0] != ' ') {
            const std::size_t argumentEnd = rest.find(' ');
            entry.Argument = rest.substr(0, argumentEnd);
            rest = argumentEnd == std::string::npos ? std::string() : rest.substr(argumentEnd);
        }
        entry.Help = Trimmed(rest);
        table.push_back(entry);
    }
    for (OptionEntry& entry : table) {
        if (!entry.Argument.empty()) {
            Probe(entry);
        }
    }
    return table;
}

std::string Json(const std::string& text) {
    std::string json = "\"";
    for (char c : text) {
        if (c == '"' || c == '\\') {
            json += '\\';
            json += c;
        } else if (c == '\n') {
            json += "\\n";
        } else if (static_cast<unsigned char>(c) < 0x20) {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\u%04x", c);
            json += escaped;
        } else {
            json += c;
        }
    }
    return json + '"';
}

}  // namespace

extern "C" {

// kestrin-convert with these arguments (argv[0] included), in the module's
// current folder. Its standard output and error go to the files
// /tmp/kestrin-stdout and /tmp/kestrin-stderr, which the page reads after the
// run: they are no terminal, as a pipe would not be. The program closes
// standard output at its end, as a command line program must; each run opens
// it anew.
EMSCRIPTEN_KEEPALIVE int kestrin_web_run(int argc, char** argv) {
    std::fflush(stderr);
    const int out = open("/tmp/kestrin-stdout", O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const int err = open("/tmp/kestrin-stderr", O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (out < 0 || err < 0) {
        return 2;
    }
    dup2(out, STDOUT_FILENO);
    dup2(err, STDERR_FILENO);
    close(out);
    close(err);
    std::clearerr(stdout);
    std::clearerr(stderr);
    // A run that stopped inside a cluster of short options leaves getopt in it.
    optreset = 1;
    const int status = kestrin_convert_main(argc, argv);
    std::fflush(stderr);
    return status;
}

// What the last run did with each input, as JSON: [{path, kind, width,
// height, frames, convertedWidth, convertedHeight, format, dataBytes,
// converted, reason}...], in the order of the inputs; empty when the run
// did not start.
EMSCRIPTEN_KEEPALIVE const char* kestrin_web_report() {
    static std::string json;
    json = "[";
    for (const kestrin::InputReport& input : kestrin::cli::LastRunReports()) {
        if (json.size() > 1) {
            json += ",\n";
        }
        json += "{\"path\":" + Json(input.Path) + ",\"kind\":" + Json(input.Kind) +
                ",\"width\":" + std::to_string(input.Width) +
                ",\"height\":" + std::to_string(input.Height) +
                ",\"frames\":" + std::to_string(input.Frames) +
                ",\"convertedWidth\":" + std::to_string(input.ConvertedWidth) +
                ",\"convertedHeight\":" + std::to_string(input.ConvertedHeight) +
                ",\"format\":" + Json(input.Format) +
                ",\"dataBytes\":" + std::to_string(input.DataBytes) +
                ",\"converted\":" + (input.Converted ? "true" : "false") +
                ",\"reason\":" + Json(input.Reason) + "}";
    }
    json += "]";
    return json.c_str();
}

// The option table as JSON: [{group, short, long, argument, help, choices,
// default, min, max}...], made once.
EMSCRIPTEN_KEEPALIVE const char* kestrin_web_options() {
    static const std::string json = [] {
        std::string text = "[";
        for (const OptionEntry& entry : OptionTable()) {
            if (text.size() > 1) {
                text += ",\n";
            }
            text += "{\"group\":" + Json(entry.Group) +
                    ",\"short\":" + Json(entry.Short ? std::string(1, entry.Short) : "") +
                    ",\"long\":" + Json(entry.Long) + ",\"argument\":" + Json(entry.Argument) +
                    ",\"help\":" + Json(entry.Help) + ",\"default\":" + Json(entry.Default) +
                    ",\"choices\":[";
            for (std::size_t i = 0; i < entry.Choices.size(); ++i) {
                text += (i ? "," : "") + Json(entry.Choices[i]);
            }
            text += "]";
            if (entry.Maximum >= entry.Minimum) {
                text += ",\"min\":" + std::to_string(entry.Minimum) +
                        ",\"max\":" + std::to_string(entry.Maximum);
            }
            text += "}";
        }
        return text + "]";
    }();
    return json.c_str();
}

}  // extern "C"
