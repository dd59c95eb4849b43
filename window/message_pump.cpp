/*
 * Limits how often a run handles window events: a call counter spares the clock, and the elapsed
 * time spares the queue.
 */
#include "message_pump.h"

#include <QCoreApplication>

namespace kestrin::window {

MessagePump::MessagePump(PumpTiming timing) : timing_(timing) {
    // Zero would make the counter's next decrement wrap round to the largest unsigned value.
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
    const auto ahead = estimateBeforeEvents_ ? estimateBeforeEvents_()
                                             : std::chrono::steady_clock::duration::zero();
    // With a 4 ms interval, 3 ms elapsed plus a 1 ms estimate is enough.
    if (now - lastPump_ + ahead < timing_.MinInterval) {
        return;
    }
    if (beforeEvents_) {
        beforeEvents_();
    }
    QCoreApplication::processEvents();
    // Measured from the end, so that slow painting cannot eat the run's time.
    lastPump_ = std::chrono::steady_clock::now();
}

}  // namespace kestrin::window
