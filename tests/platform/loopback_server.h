/*
 * Runs a small HTTP server on a background thread, so that client tests need no outside network.
 * The constructor is listening before it returns, so the address can be used at once. The thread
 * then takes connections one after another: it reads a request, records it under the mutex, asks
 * the callback for the reply, sends it and closes. The destructor stops and joins the thread
 * before it closes the listening socket.
 */
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace tests {

// A web server on 127.0.0.1 for tests of a web client: it takes one request a connection,
// hands its head and body to `answer`, writes back what that returns (the whole answer: status
// line, headers and body) and closes. An empty answer closes without a word.
class LoopbackServer {
public:
    struct Request {
        std::string head;
        std::string body;
    };
    using Answer = std::function<std::string(const Request&)>;

    explicit LoopbackServer(Answer answer) : answer_(std::move(answer)) {
        listener_ = ::socket(AF_INET, SOCK_STREAM, 0);
        int yes = 1;
        ::setsockopt(listener_, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        // Port 0 lets the system pick a free port, which getsockname reads back below.
        address.sin_port = 0;
        ::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address);
        ::listen(listener_, 16);
        socklen_t length = sizeof address;
        ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length);
        port_ = ntohs(address.sin_port);
        thread_ = std::thread([this] { Serve(); });
    }
    ~LoopbackServer() {
        // An idle thread sees the flag within one 20 ms poll; one that is busy with a connection
        // finishes it first.
        stop_ = true;
        thread_.join();
        ::close(listener_);
    }

    std::string Url() const { return "http://127.0.0.1:" + std::to_string(port_); }
    // Returns a copy, so the caller can read it while the thread goes on appending.
    std::vector<Request> Requests() {
        std::lock_guard<std::mutex> lock(mutex_);
        return requests_;
    }

    // Each extra header must bring its own line end, as the blank line follows directly. A body of
    // "hi" gives Content-Length: 2.
    static std::string Reply(int status, const std::string& body, const std::string& headers = "") {
        return "HTTP/1.1 " + std::to_string(status) +
               " X\r\nContent-Length: " + std::to_string(body.size()) +
               "\r\nConnection: close\r\n" + headers + "\r\n" + body;
    }

private:
    void Serve() {
        while (!stop_) {
            pollfd p{listener_, POLLIN, 0};
            if (::poll(&p, 1, 20) <= 0)
                continue;
            const int client = ::accept(listener_, nullptr, nullptr);
            if (client < 0)
                continue;
            Request request = Read(client);
            {
                // The lock is released before the callback runs, so the callback may call
                // Requests. Recording first means that a client holding its reply finds its
                // request listed.
                std::lock_guard<std::mutex> lock(mutex_);
                requests_.push_back(request);
            }
            const std::string reply = answer_(request);
            // One send may take only part of the reply. MSG_NOSIGNAL turns a client that hung up
            // into an error instead of a SIGPIPE.
            for (size_t sent = 0; sent < reply.size();) {
                const ssize_t n =
                    ::send(client, reply.data() + sent, reply.size() - sent, MSG_NOSIGNAL);
                if (n <= 0)
                    break;
                sent += size_t(n);
            }
            ::close(client);
        }
    }
    static Request Read(int client) {
        std::string data;
        char buffer[4096];
        size_t headEnd = std::string::npos;
        size_t wanted = 0;
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (std::chrono::steady_clock::now() < until) {
            pollfd p{client, POLLIN, 0};
            if (::poll(&p, 1, 50) <= 0)
                continue;
            const ssize_t n = ::recv(client, buffer, sizeof buffer, 0);
            if (n <= 0)
                break;
            data.append(buffer, size_t(n));
            if (headEnd == std::string::npos) {
                headEnd = data.find("\r\n\r\n");
                if (headEnd != std::string::npos) {
                    const size_t at = data.find("Content-Length: ");
                    // A match past the head belongs to the body and is ignored. Without the
                    // header, the request ends with its head.
                    if (at != std::string::npos && at < headEnd)
                        wanted = std::stoul(data.substr(at + 16));
                }
            }
            // With a 60-byte head and a 10-byte body, the request is complete at 74 bytes.
            if (headEnd != std::string::npos && data.size() >= headEnd + 4 + wanted)
                break;
        }
        if (headEnd == std::string::npos)
            return {data, ""};
        return {data.substr(0, headEnd), data.substr(headEnd + 4)};
    }

    Answer answer_;
    int listener_ = -1;
    int port_ = 0;
    std::atomic<bool> stop_{false};
    std::mutex mutex_;
    std::vector<Request> requests_;
    std::thread thread_;
};

}  // namespace tests
