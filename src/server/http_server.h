#pragma once

#include <chrono>
#include <memory>
#include <string>

#include "server/service.h"
#include "server/static_files.h"

namespace server {

// HTTP/1.1 on Boost.Beast: an acceptor and sessions on one io_context run by `threads` threads,
// keep-alive, a body over kMaxBodyBytes answered 413 without reading it, every read and write
// under a timeout. The API's paths go to the service, any other GET to the web build's files.
class HttpServer {
public:
    struct Settings {
        std::string host = "127.0.0.1";
        unsigned short port = 8787;
        int threads = 1;
        // A request must arrive, and a response leave, within this; an idle keep-alive
        // connection closes after it.
        std::chrono::milliseconds timeout{30000};
    };

    HttpServer(Service& service, const StaticFiles* web, Settings settings);
    ~HttpServer();

    // Binds and listens on exactly the host and port asked for; false with `error` when it
    // cannot.
    bool Listen(std::string& error);
    // "127.0.0.1:8787": the port taken, also when 0 asked for any.
    std::string Address() const;
    // Serves until Stop, SIGINT or SIGTERM; returns once every thread has ended.
    void Run();
    // From any thread.
    void Stop();

    struct Impl;

private:
    std::unique_ptr<Impl> impl_;
};

}  // namespace server
