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
    /// From any one thread (the window's), with the reason the run records (such as "prekinjeno").
    /// The first request holds: its reason is never rewritten while the run may read it.
    void request(const QString& reason) {
        if (requested_.load()) return;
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

/// Thrown at a safe point of a run that was asked to stop. Deliberately not a std::exception: the
/// steps show the failing statement for every std::exception they see, and a stop is no failure.
struct RunStopped {
    QString reason;
};
