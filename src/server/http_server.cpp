/*
 * Accepts TCP connections and answers the HTTP requests on each in turn, from the service or from
 * files on disk. Every accepted socket becomes a Session on its own strand, so its handlers never
 * overlap although several threads run the io_context. A session loops through Read, OnHeader,
 * ReadBody, OnBody, Handle and Send; refused requests leave the loop through SendAndDrain. Nothing
 * owns a session but its pending handlers, so it is destroyed once none is left. Listen must
 * succeed before Run, or nothing is accepted.
 */
#include "server/http_server.h"

#include <boost/asio/dispatch.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/signal_set.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/strand.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <csignal>
#include <optional>
#include <thread>
#include <vector>

namespace server {
namespace {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
using tcp = asio::ip::tcp;

constexpr uint32_t kHeaderLimit = 16 * 1024;
// What is read and dropped of a refused body before the connection closes, so the client
// reads the answer instead of a reset.
constexpr size_t kDrainBytes = size_t(4) << 20;
constexpr std::chrono::seconds kDrainTime{2};

// prepare_payload derives Content-Length from the body, so it has to run after the body is set.
http::response<http::string_body> JsonResponse(const Response& r, unsigned version) {
    http::response<http::string_body> res{http::status(r.status), version};
    res.set(http::field::content_type, r.contentType);
    res.set(http::field::cache_control, "no-store");
    if (r.retryAfter > 0)
        res.set(http::field::retry_after, std::to_string(r.retryAfter));
    res.body() = r.body;
    res.prepare_payload();
    return res;
}

// Joins the strings into JSON without escaping, so code and reason must hold no quotes,
// backslashes or control characters.
Response ErrorBody(int status, const char* code, const char* reason) {
    Response r;
    r.status = status;
    r.body = std::string("{\"error\":\"") + code + "\",\"reason\":\"" + reason + "\"}";
    return r;
}

}  // namespace

struct HttpServer::Impl {
    Impl(Service& service, const StaticFiles* web, Settings settings)
        : service(service),
          web(web),
          settings(settings),
          ioc(std::max(settings.threads, 1)),
          acceptor(ioc),
          retry(ioc),
          signals(ioc, SIGINT, SIGTERM) {}

    void Accept();
    // Posting moves the work onto a thread in Run, and a call made before Run takes effect once
    // Run starts. ioc.stop() does not wait for open sessions: answers still being written are cut
    // off.
    void Stop() {
        asio::post(ioc, [this] {
            beast::error_code ec;
            acceptor.close(ec);
            retry.cancel();
            signals.cancel();
            ioc.stop();
        });
    }

    Service& service;
    const StaticFiles* web;
    Settings settings;
    // Declared before the acceptor, timer and signal set, which are built on it and must be
    // destroyed first. Its destruction drops the handlers left after a stop, and with them their
    // sessions.
    asio::io_context ioc;
    tcp::acceptor acceptor;
    asio::steady_timer retry;
    asio::signal_set signals;
};

namespace {

class Session : public std::enable_shared_from_this<Session> {
public:
    Session(tcp::socket&& socket, HttpServer::Impl& server)
        : stream_(std::move(socket)), server_(server) {
        beast::error_code ec;
        const tcp::endpoint peer = stream_.socket().remote_endpoint(ec);
        if (!ec)
            address_ = peer.address().to_string();
    }

    // Called outside the session's strand, so the first Read is dispatched onto it. The
    // constructor cannot do this, as shared_from_this needs a shared_ptr that already owns the
    // object.
    void Start() {
        asio::dispatch(stream_.get_executor(),
                       beast::bind_front_handler(&Session::Read, shared_from_this()));
    }

private:
    void Read() {
        // A Beast parser reads one message only, so each request gets a new one. buffer_ is kept,
        // as it may already hold the start of the next pipelined request.
        parser_.emplace();
        parser_->header_limit(kHeaderLimit);
        parser_->body_limit(kMaxBodyBytes);
        // One deadline covers the header, a 100 Continue and the body: ReadBody does not renew it.
        stream_.expires_after(server_.settings.timeout);
        http::async_read_header(stream_, buffer_, *parser_,
                                beast::bind_front_handler(&Session::OnHeader, shared_from_this()));
    }

    void OnHeader(beast::error_code ec, size_t) {
        // The parser refuses a declared length over the limit as soon as it reads it.
        if (ec == http::error::body_limit)
            return SendAndDrain(TooLarge());
        if (ec)
            return Failed(ec);
        // Checked before the Expect field below, so a client that asks first is refused without
        // being told to send its body.
        const auto length = parser_->content_length();
        if (length && *length > kMaxBodyBytes)
            return SendAndDrain(TooLarge());
        if (beast::iequals(parser_->get()[http::field::expect], "100-continue")) {
            auto go = std::make_shared<http::response<http::empty_body>>(http::status::continue_,
                                                                         parser_->get().version());
            http::async_write(stream_, *go,
                              [self = shared_from_this(), go](beast::error_code e, size_t) {
                                  if (e)
                                      return self->Close();
                                  self->ReadBody();
                              });
            return;
        }
        ReadBody();
    }

    void ReadBody() {
        http::async_read(stream_, buffer_, *parser_,
                         beast::bind_front_handler(&Session::OnBody, shared_from_this()));
    }

    void OnBody(beast::error_code ec, size_t) {
        // Reached by a chunked body: it declares no length, so the limit can only be hit while
        // reading.
        if (ec == http::error::body_limit)
            return SendAndDrain(TooLarge());
        if (ec)
            return Failed(ec);
        Handle(parser_->release());
    }

    // Takes the version from the parser, so it must be called before release() moves the request
    // out.
    http::response<http::string_body> TooLarge() const {
        Response r = ErrorBody(413, "too_large", "the body is larger than 262144 bytes");
        return JsonResponse(r, parser_->get().version());
    }

    // Parse errors carry Beast's HTTP category, which bad_target stands here just to name; socket
    // errors and timeouts have other categories. The answer uses version 11, HTTP/1.1, because the
    // request's own may not have been read.
    void Failed(beast::error_code ec) {
        // A request that is no HTTP gets an answer saying so; a closed or idle connection ends.
        if (ec.category() == http::make_error_code(http::error::bad_target).category() &&
            ec != http::error::end_of_stream && ec != http::error::partial_message) {
            Response r = ErrorBody(400, "bad_request", "the request is not valid HTTP/1.1");
            return SendAndDrain(JsonResponse(r, 11));
        }
        Close();
    }

    // The service call runs right here and holds one of the io_context's threads until it returns.
    // The API test ignores the method; elsewhere only GET and HEAD can find a file.
    void Handle(http::request<http::string_body>&& req) {
        const bool close = !req.keep_alive();
        const std::string target(req.target());
        if (Service::IsApi(target)) {
            Request r;
            r.method = std::string(req.method_string());
            r.target = target;
            r.authorization = std::string(req[http::field::authorization]);
            r.body = std::move(req.body());
            r.address = address_;
            return Send(JsonResponse(server_.service.Handle(r), req.version()), close);
        }
        const bool head = req.method() == http::verb::head;
        const std::optional<StaticFiles::File> file =
            server_.web && (head || req.method() == http::verb::get)
                ? server_.web->Resolve(target, std::string(req[http::field::accept_encoding]))
                : std::nullopt;
        if (!file) {
            Response r = ErrorBody(404, "not_found", "no such route");
            return Send(JsonResponse(r, req.version()), close);
        }
        // Shared by the 304, HEAD and GET answers so their caching fields agree. Vary goes out
        // even without an encoding, as Accept-Encoding is part of what Resolve is asked.
        const auto fill = [&](auto& res) {
            res.set(http::field::content_type, file->type);
            res.set("X-Content-Type-Options", "nosniff");
            res.set(http::field::cache_control,
                    file->immutable ? "public, max-age=31536000, immutable" : "no-cache");
            res.set(http::field::vary, "Accept-Encoding");
            res.set(http::field::etag, file->etag);
            if (!file->encoding.empty())
                res.set(http::field::content_encoding, file->encoding);
        };
        if (req[http::field::if_none_match] == file->etag) {
            http::response<http::empty_body> res{http::status::not_modified, req.version()};
            fill(res);
            return Send(std::move(res), close);
        }
        if (head) {
            http::response<http::empty_body> res{http::status::ok, req.version()};
            fill(res);
            res.content_length(file->size);
            return Send(std::move(res), close);
        }
        beast::error_code ec;
        http::file_body::value_type body;
        body.open(file->path.c_str(), beast::file_mode::scan, ec);
        if (ec) {
            Response r = ErrorBody(404, "not_found", "no such route");
            return Send(JsonResponse(r, req.version()), close);
        }
        // The body owns an open file and can only be moved, hence the piecewise construction. The
        // length comes from that open file, not from file->size.
        http::response<http::file_body> res{std::piecewise_construct,
                                            std::make_tuple(std::move(body)),
                                            std::make_tuple(http::status::ok, req.version())};
        fill(res);
        res.content_length(res.body().size());
        Send(std::move(res), close);
    }

    // async_write only refers to the message, so the handler shares its ownership until the write
    // ends. The keep-alive flag set here is read back there to choose between Close and the next
    // Read.
    template <typename Body>
    void Send(http::response<Body>&& message, bool close) {
        auto res = std::make_shared<http::response<Body>>(std::move(message));
        res->keep_alive(!close);
        stream_.expires_after(server_.settings.timeout);
        http::async_write(stream_, *res,
                          [self = shared_from_this(), res](beast::error_code ec, size_t) {
                              if (ec || !res->keep_alive())
                                  return self->Close();
                              self->Read();
                          });
    }

    // Answers, then reads what else the client sends for a while and drops it, then closes.
    void SendAndDrain(http::response<http::string_body>&& message) {
        auto res = std::make_shared<http::response<http::string_body>>(std::move(message));
        res->keep_alive(false);
        stream_.expires_after(server_.settings.timeout);
        http::async_write(stream_, *res,
                          [self = shared_from_this(), res](beast::error_code ec, size_t) {
                              if (ec)
                                  return self->Close();
                              beast::error_code e;
                              // Only the sending side is closed: the client sees the end of the
                              // answer while its remaining bytes can still be read.
                              self->stream_.socket().shutdown(tcp::socket::shutdown_send, e);
                              self->stream_.expires_after(kDrainTime);
                              self->Drain();
                          });
    }

    // Ends on the client's close, the deadline or the byte cap, whichever comes first. The
    // deadline is set once before the first read, so a slow trickle of bytes does not extend it.
    void Drain() {
        stream_.async_read_some(asio::buffer(drain_),
                                [self = shared_from_this()](beast::error_code ec, size_t n) {
                                    self->drained_ += n;
                                    if (ec || self->drained_ > kDrainBytes)
                                        return self->Close();
                                    self->Drain();
                                });
    }

    void Close() {
        beast::error_code ec;
        stream_.socket().shutdown(tcp::socket::shutdown_both, ec);
        stream_.socket().close(ec);
    }

    beast::tcp_stream stream_;
    HttpServer::Impl& server_;
    std::string address_;
    beast::flat_buffer buffer_;
    std::optional<http::request_parser<http::string_body>> parser_;
    std::array<char, 16 * 1024> drain_{};
    size_t drained_ = 0;
};

}  // namespace

void HttpServer::Impl::Accept() {
    // The handler starts the next accept itself, so one is pending at a time. It captures this
    // bare, so Impl must outlive the running io_context.
    acceptor.async_accept(asio::make_strand(ioc), [this](beast::error_code ec, tcp::socket socket) {
        if (ec == asio::error::operation_aborted || !acceptor.is_open())
            return;
        if (ec) {
            // Out of descriptors, say: try again shortly rather than spin.
            retry.expires_after(std::chrono::milliseconds(100));
            retry.async_wait([this](beast::error_code e) {
                if (!e)
                    Accept();
            });
            return;
        }
        std::make_shared<Session>(std::move(socket), *this)->Start();
        Accept();
    });
}

HttpServer::HttpServer(Service& service, const StaticFiles* web, Settings settings)
    : impl_(std::make_unique<Impl>(service, web, settings)) {}

HttpServer::~HttpServer() = default;

bool HttpServer::Listen(std::string& error) {
    beast::error_code ec;
    const asio::ip::address address = asio::ip::make_address(impl_->settings.host, ec);
    if (ec) {
        error = "--listen needs an IP address, not \"" + impl_->settings.host + "\"";
        return false;
    }
    const tcp::endpoint endpoint(address, impl_->settings.port);
    tcp::acceptor& a = impl_->acceptor;
    a.open(endpoint.protocol(), ec);
    // Each step runs only if those before it succeeded, so ec keeps the first error for the
    // message. reuse_address has to be set before bind to have an effect on it.
    if (!ec)
        a.set_option(asio::socket_base::reuse_address(true), ec);
    if (!ec)
        a.bind(endpoint, ec);
    if (!ec)
        a.listen(asio::socket_base::max_listen_connections, ec);
    if (ec) {
        error = "cannot listen on " + impl_->settings.host + ":" +
                std::to_string(impl_->settings.port) + ": " + ec.message();
        return false;
    }
    return true;
}

std::string HttpServer::Address() const {
    beast::error_code ec;
    const tcp::endpoint e = impl_->acceptor.local_endpoint(ec);
    const std::string host =
        e.address().is_v6() ? "[" + e.address().to_string() + "]" : e.address().to_string();
    return host + ":" + std::to_string(e.port());
}

// The calling thread is a worker too: with threads at 4 the loop starts 3 more. The signal wait
// and the accept come before any run(), which would return at once without work. A stopped
// io_context is not restarted, so Run serves once per object.
void HttpServer::Run() {
    impl_->signals.async_wait([this](beast::error_code ec, int) {
        if (!ec)
            Stop();
    });
    impl_->Accept();
    std::vector<std::thread> threads;
    for (int i = 1; i < impl_->settings.threads; ++i)
        threads.emplace_back([this] { impl_->ioc.run(); });
    impl_->ioc.run();
    for (std::thread& t : threads)
        t.join();
}

void HttpServer::Stop() {
    impl_->Stop();
}

}  // namespace server
