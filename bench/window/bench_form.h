#pragma once

#include <string>

#include "KestrinMediaUnit1.h"
#include "event_probe.h"

namespace kestrin::bench {

// The window, noting the moment a run logs "Files closed".
class BenchForm : public TForm1 {
  public:
    using TForm1::TForm1;
    void AppendLog(const std::string& text) override {
        TForm1::AppendLog(text);
        if (text == "Files closed") {
            FilesClosed = Clock::now();
        }
    }
    Clock::time_point FilesClosed{};
};

}  // namespace kestrin::bench
