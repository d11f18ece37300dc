#include "server/server_process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <boost/asio/connect.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <chrono>
#include <thread>

namespace server::test {
namespace {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
using tcp = asio::ip::tcp;

std::vector<char*> Argv(const std::string& binary, std::vector<std::string>& args) {
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(binary.c_str()));
    for (std::string& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    return argv;
}

}  // namespace

ServerProcess::~ServerProcess() {
    if (pid_ > 0) {
        kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
    }
    if (out_ >= 0)
        close(out_);
}

bool ServerProcess::Start(const std::vector<std::string>& args, std::string& error) {
    std::vector<std::string> all = {"--listen", "127.0.0.1:0"};
    all.insert(all.end(), args.begin(), args.end());
    const std::string binary = TILETRAY_SERVER_BINARY;
    std::vector<char*> argv = Argv(binary, all);
    int pipeFds[2];
    if (pipe(pipeFds) != 0) {
        error = "no pipe";
        return false;
    }
    pid_ = fork();
    if (pid_ == 0) {
        dup2(pipeFds[1], STDOUT_FILENO);
        close(pipeFds[0]);
        close(pipeFds[1]);
        execv(binary.c_str(), argv.data());
        _exit(127);
    }
    close(pipeFds[1]);
    out_ = pipeFds[0];
    std::string seen;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    const std::string wanted = "listening on ";
    while (std::chrono::steady_clock::now() < deadline) {
        pollfd p{out_, POLLIN, 0};
        if (poll(&p, 1, 1000) <= 0)
            continue;
        char buffer[256];
        const ssize_t n = read(out_, buffer, sizeof buffer);
        if (n <= 0) {
            error = "the server ended before it listened";
            return false;
        }
        seen.append(buffer, size_t(n));
        const size_t at = seen.find(wanted);
        const size_t end = at == std::string::npos ? at : seen.find('\n', at);
        if (end != std::string::npos) {
            address_ = seen.substr(at + wanted.size(), end - at - wanted.size());
            port_ =
                static_cast<unsigned short>(std::stoi(address_.substr(address_.rfind(':') + 1)));
            return true;
        }
    }
    error = "no \"listening on\" line within 30 s; it printed: " + seen;
    return false;
}

int ServerProcess::Stop() {
    if (pid_ <= 0)
        return -1;
    kill(pid_, SIGTERM);
    int status = 0;
    // A server that does not stop is killed after a while, and the test fails on its status.
    for (int i = 0; i < 400; ++i) {
        if (waitpid(pid_, &status, WNOHANG) == pid_) {
            pid_ = -1;
            return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
    pid_ = -1;
    return -2;
}

int RunServer(const std::vector<std::string>& args, std::string& stderrText) {
    std::vector<std::string> all = args;
    const std::string binary = TILETRAY_SERVER_BINARY;
    std::vector<char*> argv = Argv(binary, all);
    int pipeFds[2];
    if (pipe(pipeFds) != 0)
        return -1;
    const pid_t pid = fork();
    if (pid == 0) {
        const int null = open("/dev/null", O_WRONLY);
        dup2(null, STDOUT_FILENO);
        dup2(pipeFds[1], STDERR_FILENO);
        close(pipeFds[0]);
        close(pipeFds[1]);
        execv(binary.c_str(), argv.data());
        _exit(127);
    }
    close(pipeFds[1]);
    char buffer[512];
    ssize_t n;
    while ((n = read(pipeFds[0], buffer, sizeof buffer)) > 0)
        stderrText.append(buffer, size_t(n));
    close(pipeFds[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

struct HttpClient::Impl {
    explicit Impl(unsigned short port) : port(port), socket(ioc) {}

    void Open() {
        beast::error_code ec;
        socket.close(ec);
        socket = tcp::socket(ioc);
        socket.connect(tcp::endpoint(asio::ip::make_address("127.0.0.1"), port));
        timeval limit{10, 0};
        setsockopt(socket.native_handle(), SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
        setsockopt(socket.native_handle(), SOL_SOCKET, SO_SNDTIMEO, &limit, sizeof limit);
        buffer.clear();
        open = true;
    }

    HttpResult Read(bool head = false) {
        http::response_parser<http::string_body> parser;
        parser.body_limit(64u << 20);
        // The answer to a HEAD has a length but no body.
        parser.skip(head);
        beast::error_code ec;
        http::read(socket, buffer, parser, ec);
        HttpResult r;
        if (ec) {
            r.status = -1;
            r.body = ec.message();
            open = false;
            return r;
        }
        const auto& res = parser.get();
        r.status = int(res.result_int());
        for (const auto& field : res) {
            std::string name(field.name_string());
            for (char& c : name)
                c = char(std::tolower(static_cast<unsigned char>(c)));
            r.headers[name] = std::string(field.value());
        }
        r.body = res.body();
        r.closed = !res.keep_alive();
        if (r.closed)
            open = false;
        return r;
    }

    unsigned short port;
    asio::io_context ioc;
    tcp::socket socket;
    beast::flat_buffer buffer;
    bool open = false;
};

HttpClient::HttpClient(unsigned short port) : impl_(std::make_unique<Impl>(port)) {}
HttpClient::~HttpClient() = default;

HttpResult HttpClient::Send(const std::string& method, const std::string& target,
                            const std::string& body, const std::string& token,
                            const std::map<std::string, std::string>& headers) {
    if (!impl_->open) {
        impl_->Open();
        ++connections_;
    }
    http::request<http::string_body> req{http::string_to_verb(method), target, 11};
    req.set(http::field::host, "127.0.0.1");
    if (!body.empty())
        req.set(http::field::content_type, "application/json");
    if (!token.empty())
        req.set(http::field::authorization, "Bearer " + token);
    for (const auto& [name, value] : headers)
        req.set(name, value);
    req.body() = body;
    req.prepare_payload();
    beast::error_code ec;
    http::write(impl_->socket, req, ec);
    if (ec) {
        impl_->open = false;
        return {-1, {}, ec.message(), true};
    }
    return impl_->Read(method == "HEAD");
}

HttpResult HttpClient::Raw(const std::string& raw) {
    if (!impl_->open) {
        impl_->Open();
        ++connections_;
    }
    beast::error_code ec;
    asio::write(impl_->socket, asio::buffer(raw), ec);
    if (ec) {
        impl_->open = false;
        return {-1, {}, ec.message(), true};
    }
    return impl_->Read();
}

}  // namespace server::test
