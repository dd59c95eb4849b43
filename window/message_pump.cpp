#include "message_pump.h"

#include <QCoreApplication>

namespace kestrin::window {

MessagePump::MessagePump(PumpTiming timing) : timing_(timing) {
    if (timing_.CallsPerClockRead == 0) {
        timing_.CallsPerClockRead = 1;
    }
}

void MessagePump::Pump() {
    if (--callsUntilClockRead_ != 0) {
        return;
    }
    callsUntilClockRead_ = timing_.CallsPerClockRead;
    const auto now = std::chrono::steady_clock::now();
    if (now - lastPump_ < timing_.MinInterval) {
        return;
    }
    if (beforeEvents_) {
        beforeEvents_();
    }
    const auto prepared = std::chrono::steady_clock::now();
    QCoreApplication::processEvents();
    // Measured from the end, so that slow painting cannot eat the run's time;
    // but what came before the events is the run's own work and counts.
    lastPump_ = std::chrono::steady_clock::now() - (prepared - now);
}

}  // namespace kestrin::window
