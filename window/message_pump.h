#pragma once

#include <chrono>
#include <functional>

namespace kestrin::window {

// How often a run lets the window handle its pending messages. A run asks
// after every pixel it reads, far more often than the window needs and far
// more often than handling the queue is cheap, so the pump only acts once
// MinInterval has passed since it last did; and since even the clock costs a
// little, it reads the clock only every CallsPerClockRead calls.
struct PumpTiming {
    std::chrono::steady_clock::duration MinInterval = std::chrono::milliseconds(4);
    unsigned CallsPerClockRead = 64;

    // Every call handles the queue: for tests that act in the middle of a run.
    static PumpTiming EveryCall() { return {std::chrono::steady_clock::duration::zero(), 1}; }
};

class MessagePump {
  public:
    explicit MessagePump(PumpTiming timing = {});

    // Processes the window's pending events when the timing allows it.
    void Pump();

    // Runs at every pump that processes events, just before it does, so that
    // what the window paints and what the operator answers is up to date.
    // `estimate` tells how long it would take now; that time counts toward the
    // interval, so the events wait no longer for it however much has piled up.
    void SetBeforeEvents(std::function<void()> action,
                         std::function<std::chrono::steady_clock::duration()> estimate) {
        beforeEvents_ = std::move(action);
        estimateBeforeEvents_ = std::move(estimate);
    }

  private:
    PumpTiming timing_;
    std::function<void()> beforeEvents_;
    std::function<std::chrono::steady_clock::duration()> estimateBeforeEvents_;
    unsigned callsUntilClockRead_ = 1;
    std::chrono::steady_clock::time_point lastPump_{};
};

}  // namespace kestrin::window
