#include "cli_feedback.h"

#include "conversion_run.h"

namespace kestrin {

void CliFeedback::AppendLog(const std::string& text) {
    if (text == kConversionFinishedLine) {
        ++finishedInputs_;
    }
    if (!quiet_) {
        std::fwrite(text.data(), 1, text.size(), stdout);
        std::fputc('\n', stdout);
    }
}

void CliFeedback::ShowError(const std::string& text, const std::string& caption) {
    std::fflush(stdout);
    std::fprintf(stderr, "%s: %s\n", caption.c_str(), text.c_str());
}

}  // namespace kestrin
