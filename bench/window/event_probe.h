// Events posted to the window's thread from another thread, each stamped with
// the moment it was posted, so that a benchmark can tell how long the window
// kept them waiting.

#pragma once

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QObject>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

namespace kestrin::bench {

using Clock = std::chrono::steady_clock;

inline double Milliseconds(Clock::duration span) {
    return std::chrono::duration<double, std::milli>(span).count();
}

// An event stamped with the moment it was posted.
class StampedEvent : public QEvent {
  public:
    static QEvent::Type Kind() {
        static const auto kind = static_cast<QEvent::Type>(QEvent::registerEventType());
        return kind;
    }
    StampedEvent() : QEvent(Kind()), Posted(Clock::now()) {}
    const Clock::time_point Posted;
};

// Notes, for every stamped event, when it was posted and when handled.
class Probe : public QObject {
  public:
    struct Delivery {
        Clock::time_point Posted;
        Clock::time_point Handled;
    };

    bool event(QEvent* event) override {
        if (event->type() != StampedEvent::Kind()) {
            return QObject::event(event);
        }
        const auto& stamped = static_cast<const StampedEvent&>(*event);
        std::lock_guard<std::mutex> lock(mutex_);
        deliveries_.push_back({stamped.Posted, Clock::now()});
        return true;
    }

    std::vector<Delivery> Take() {
        std::lock_guard<std::mutex> lock(mutex_);
        return std::exchange(deliveries_, {});
    }

  private:
    std::mutex mutex_;
    std::vector<Delivery> deliveries_;
};

// The longest wait of an event posted within [from, to].
inline double LongestWait(const std::vector<Probe::Delivery>& deliveries, Clock::time_point from,
                          Clock::time_point to) {
    double longest = 0;
    for (const Probe::Delivery& delivery : deliveries) {
        if (delivery.Posted >= from && delivery.Posted <= to) {
            longest = std::max(longest, Milliseconds(delivery.Handled - delivery.Posted));
        }
    }
    return longest;
}

// Posts a stamped event to the probe every millisecond while it lives.
class Poster {
  public:
    explicit Poster(Probe& probe)
        : thread_([this, &probe] {
              while (posting_) {
                  QCoreApplication::postEvent(&probe, new StampedEvent);
                  std::this_thread::sleep_for(std::chrono::milliseconds(1));
              }
          }) {}
    ~Poster() {
        posting_ = false;
        thread_.join();
    }
    Poster(const Poster&) = delete;
    Poster& operator=(const Poster&) = delete;

  private:
    std::atomic<bool> posting_{true};
    std::thread thread_;
};

// Lets the window handle what is pending for a while, so that a measurement
// starts from a settled window.
inline void Settle(int milliseconds) {
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < milliseconds) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
}

}  // namespace kestrin::bench
