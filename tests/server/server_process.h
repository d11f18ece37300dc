#pragma once

#include <sys/types.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace server::test {

// The real tiletray-server, started on a free loopback port and stopped by its pid.
class ServerProcess {
public:
    ServerProcess() = default;
    ~ServerProcess();
    ServerProcess(const ServerProcess&) = delete;
    ServerProcess& operator=(const ServerProcess&) = delete;

    // Starts it with `args` after --listen 127.0.0.1:0 and waits for its "listening on" line
    // (at most 30 s, for a server that never comes up); false with the reason in `error`.
    bool Start(const std::vector<std::string>& args, std::string& error);
    unsigned short Port() const { return port_; }
    const std::string& Address() const { return address_; }
    // SIGTERM, then its exit status (or -1 when it did not exit normally).
    int Stop();
    pid_t Pid() const { return pid_; }

private:
    pid_t pid_ = -1;
    int out_ = -1;
    unsigned short port_ = 0;
    std::string address_;
};

// Runs the binary with `args` to its end; its exit status and what it wrote to stderr.
int RunServer(const std::vector<std::string>& args, std::string& stderrText);

struct HttpResult {
    int status = 0;
    std::map<std::string, std::string> headers;  // lower-case names
    std::string body;
    bool closed = false;  // the server said it closes the connection
};

// A small blocking HTTP/1.1 client on one keep-alive connection, reopened when the server
// closed it. Reads time out after 10 s rather than hang a test.
class HttpClient {
public:
    explicit HttpClient(unsigned short port);
    ~HttpClient();

    HttpResult Send(const std::string& method, const std::string& target,
                    const std::string& body = "", const std::string& token = "",
                    const std::map<std::string, std::string>& headers = {});
    // Writes `raw` as it is and reads one response.
    HttpResult Raw(const std::string& raw);
    // How many connections it has opened so far.
    int Connections() const { return connections_; }

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
    int connections_ = 0;
};

}  // namespace server::test
