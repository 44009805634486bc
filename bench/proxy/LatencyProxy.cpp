// A loopback proxy that holds every message for a fixed delay in each direction, so that a
// benchmark shows what a network between the program and its database server costs.
//
//   latency-proxy --target-port P [--delay-us 500] [--lifetime-seconds 3600]
//
// It listens on 127.0.0.1 (a free port, printed as "PORT n" on its standard output) and forwards
// every connection to 127.0.0.1:P; whatever one side sends reaches the other side no earlier than
// the delay after it was read. Loopback only, at most 16 connections and 8 MB held per direction
// (a full direction stops reading until it drains). It stops by itself when its standard input
// closes (the benchmark that started it ended, however it ended) or after its lifetime.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kMaxConnections = 16;
constexpr std::size_t kMaxHeldBytes = 8u << 20;

/// One direction of one connection: a reader stamps each message with its due time, a writer
/// sends it when due. The queue is bounded; the writer's end closes the other socket's sending side.
class Direction {
public:
    Direction(int from, int to, Clock::duration delay) : from_(from), to_(to), delay_(delay) {}

    void read() {
        std::vector<char> buffer(64 * 1024);
        for (;;) {
            const ssize_t n = ::recv(from_, buffer.data(), buffer.size(), 0);
            std::unique_lock lock(mutex_);
            if (n <= 0) {
                ended_ = true;
                changed_.notify_all();
                return;
            }
            changed_.wait(lock, [&] { return held_ < kMaxHeldBytes || failed_; });
            if (failed_) return;
            queue_.push_back({Clock::now() + delay_, std::string(buffer.data(), static_cast<std::size_t>(n))});
            held_ += static_cast<std::size_t>(n);
            changed_.notify_all();
        }
    }

    void write() {
        for (;;) {
            Message m;
            {
                std::unique_lock lock(mutex_);
                changed_.wait(lock, [&] { return !queue_.empty() || ended_; });
                if (queue_.empty()) break;
                m = std::move(queue_.front());
                queue_.pop_front();
            }
            std::this_thread::sleep_until(m.due);
            std::size_t sent = 0;
            while (sent < m.bytes.size()) {
                const ssize_t n = ::send(to_, m.bytes.data() + sent, m.bytes.size() - sent, MSG_NOSIGNAL);
                if (n <= 0) {
                    std::lock_guard lock(mutex_);
                    failed_ = true;
                    changed_.notify_all();
                    ::shutdown(from_, SHUT_RDWR);
                    return;
                }
                sent += static_cast<std::size_t>(n);
            }
            std::lock_guard lock(mutex_);
            held_ -= m.bytes.size();
            changed_.notify_all();
        }
        ::shutdown(to_, SHUT_WR);
    }

private:
    struct Message {
        Clock::time_point due;
        std::string bytes;
    };
    int from_;
    int to_;
    Clock::duration delay_;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<Message> queue_;
    std::size_t held_ = 0;
    bool ended_ = false;
    bool failed_ = false;
};

std::atomic<int> g_connections{0};

void serve(int client, int targetPort, Clock::duration delay) {
    const int server = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(targetPort));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (server < 0 || ::connect(server, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        if (server >= 0) ::close(server);
        ::close(client);
        --g_connections;
        return;
    }
    const int one = 1;
    ::setsockopt(client, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    ::setsockopt(server, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    Direction up(client, server, delay), down(server, client, delay);
    std::thread threads[] = {std::thread([&] { up.read(); }), std::thread([&] { up.write(); }),
                             std::thread([&] { down.read(); }), std::thread([&] { down.write(); })};
    for (std::thread& t : threads) t.join();
    ::close(client);
    ::close(server);
    --g_connections;
}

long argument(int argc, char** argv, const char* name, long fallback) {
    for (int i = 1; i + 1 < argc; ++i)
        if (std::strcmp(argv[i], name) == 0) return std::strtol(argv[i + 1], nullptr, 10);
    return fallback;
}

} // namespace

int main(int argc, char** argv) {
    const long targetPort = argument(argc, argv, "--target-port", 0);
    const long delayUs = argument(argc, argv, "--delay-us", 500);
    const long lifetime = argument(argc, argv, "--lifetime-seconds", 3600);
    if (targetPort <= 0 || targetPort > 65535 || delayUs < 0 || lifetime <= 0) {
        std::fprintf(stderr, "usage: latency-proxy --target-port P [--delay-us 500] [--lifetime-seconds 3600]\n");
        return 2;
    }
    const int listener = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = 0;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (listener < 0 || ::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(listener, kMaxConnections) != 0 ||
        ::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        std::perror("latency-proxy");
        return 1;
    }
    std::printf("PORT %d\n", ntohs(address.sin_port));
    std::fflush(stdout);

    // Ends the process when standard input closes or the lifetime is over.
    std::thread([] {
        char c;
        while (::read(STDIN_FILENO, &c, 1) > 0) {}
        std::_Exit(0);
    }).detach();
    std::thread([lifetime] {
        std::this_thread::sleep_for(std::chrono::seconds(lifetime));
        std::_Exit(0);
    }).detach();

    const auto delay = std::chrono::microseconds(delayUs);
    for (;;) {
        const int client = ::accept(listener, nullptr, nullptr);
        if (client < 0) continue;
        if (g_connections >= kMaxConnections) {
            ::close(client);
            continue;
        }
        ++g_connections;
        std::thread(serve, client, static_cast<int>(targetPort), delay).detach();
    }
}
