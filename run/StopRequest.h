#pragma once

#include <QString>
#include <atomic>

/// A request to stop the run in progress at its next safe point (between its steps, before its
/// outputs are put in place): the run then ends as failed with the request's reason, its
/// temporary files removed and the previous outputs untouched. A signal handler asks through
/// requestBySignal, which only stores a number; a window asks through request with its reason.
class StopRequest {
public:
    /// Async-signal-safe: one lock-free atomic store.
    void requestBySignal(int signalNumber) noexcept { signal_.store(signalNumber, std::memory_order_relaxed); }
    /// From the program's own thread, with the reason the run records (such as "prekinjeno").
    void request(const QString& reason) {
        reason_ = reason;
        requested_.store(true);
    }
    bool requested() const noexcept { return signal_.load(std::memory_order_relaxed) != 0 || requested_.load(); }
    /// The signal that asked for the stop, 0 when none did.
    int signalNumber() const noexcept { return signal_.load(std::memory_order_relaxed); }
    /// What the run records: the signal's name ("SIGTERM") or the reason given.
    QString reason() const;
    /// Forgets the request (a new run starts without one).
    void clear() noexcept {
        signal_.store(0);
        requested_.store(false);
    }

private:
    static_assert(std::atomic<int>::is_always_lock_free, "a signal handler may only store to a lock-free atomic");
    std::atomic<int> signal_{0};
    std::atomic<bool> requested_{false};
    QString reason_;
};
