#pragma once

// A stand-in for the control-surface script: a TCP server on 127.0.0.1 at a free port
// that serves every connection on a thread of its own with a function the test gives.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace tc::test
{

/** A port nothing listens on (bound and released at once). */
inline int freePort()
{
    const int fd = ::socket (AF_INET, SOCK_STREAM, 0);
    sockaddr_in a {};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl (INADDR_LOOPBACK);
    ::bind (fd, (sockaddr*) &a, sizeof a);
    socklen_t len = sizeof a;
    ::getsockname (fd, (sockaddr*) &a, &len);
    ::close (fd);
    return ntohs (a.sin_port);
}

class StandInPeer
{
public:
    /** What the peer does with one connection; the connection closes when it returns. */
    using Serve = std::function<void (int fd, StandInPeer& peer)>;

    explicit StandInPeer (Serve serveConnection) : serve (std::move (serveConnection))
    {
        std::signal (SIGPIPE, SIG_IGN);
        listener = ::socket (AF_INET, SOCK_STREAM, 0);
        const int yes = 1;
        ::setsockopt (listener, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
        sockaddr_in a {};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl (INADDR_LOOPBACK);
        ::bind (listener, (sockaddr*) &a, sizeof a);
        ::listen (listener, 16);
        socklen_t len = sizeof a;
        ::getsockname (listener, (sockaddr*) &a, &len);
        boundPort = ntohs (a.sin_port);
        acceptor = std::thread ([this] { acceptLoop(); });
    }

    ~StandInPeer()
    {
        stop = true;
        acceptor.join();
        for (auto& t : handlers)
            t.join();
        ::close (listener);
    }

    StandInPeer (const StandInPeer&) = delete;
    StandInPeer& operator= (const StandInPeer&) = delete;

    int port() const { return boundPort; }
    int connections() const { return accepted.load(); }
    bool stopping() const { return stop.load(); }

    /** Sleeps up to `ms`, waking early when the peer is being destroyed. */
    void pause (int ms) const
    {
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds (ms);
        while (! stop && std::chrono::steady_clock::now() < end)
            std::this_thread::sleep_for (std::chrono::milliseconds (5));
    }

    /** The request up to and including its line feed (what arrived when the client
        closed or 5 s passed without one). */
    std::string readRequest (int fd) const
    {
        std::string got;
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds (5);
        char buf[65536];
        while (! stop && std::chrono::steady_clock::now() < end && got.find ('\n') == std::string::npos)
        {
            pollfd p { fd, POLLIN, 0 };
            if (::poll (&p, 1, 20) <= 0)
                continue;
            const auto n = ::recv (fd, buf, sizeof buf, 0);
            if (n <= 0)
                break;
            got.append (buf, (size_t) n);
        }
        return got;
    }

    static void send (int fd, const std::string& bytes)
    {
        size_t done = 0;
        while (done < bytes.size())
        {
            const auto n = ::send (fd, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
            if (n <= 0)
                return;
            done += (size_t) n;
        }
    }

    /** The requests seen so far, one per connection that sent any. */
    std::vector<std::string> requests() const
    {
        const std::lock_guard<std::mutex> g (lock);
        return seen;
    }

    void record (const std::string& request)
    {
        const std::lock_guard<std::mutex> g (lock);
        seen.push_back (request);
    }

private:
    void acceptLoop()
    {
        while (! stop)
        {
            pollfd p { listener, POLLIN, 0 };
            if (::poll (&p, 1, 20) <= 0)
                continue;
            const int fd = ::accept (listener, nullptr, nullptr);
            if (fd < 0)
                continue;
            ++accepted;
            handlers.emplace_back ([this, fd] {
                serve (fd, *this);
                ::close (fd);
            });
        }
    }

    Serve serve;
    int listener = -1;
    int boundPort = 0;
    std::atomic<bool> stop { false };
    std::atomic<int> accepted { 0 };
    std::thread acceptor;
    std::vector<std::thread> handlers;
    mutable std::mutex lock;
    std::vector<std::string> seen;
};

} // namespace tc::test
