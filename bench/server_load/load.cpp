#include "load.h"

#include <boost/asio/connect.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <fstream>
#include <nlohmann/json.hpp>
#include <thread>

#include "levels/greedy.h"
#include "rules/ranked_run.h"
#include "rules/replay.h"
#include "rules/run.h"

namespace bench {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
using tcp = asio::ip::tcp;

struct HttpClient::Impl {
    asio::io_context context;
    beast::tcp_stream stream{context};
    beast::flat_buffer buffer;
    unsigned short port;
    bool connected = false;

    void Connect() {
        beast::error_code ec;
        stream.socket().close(ec);
        buffer.clear();
        stream.expires_after(std::chrono::seconds(10));
        stream.connect(tcp::endpoint(asio::ip::address_v4::loopback(), port), ec);
        connected = !ec;
        if (connected)
            stream.socket().set_option(tcp::no_delay(true), ec);
    }
};

HttpClient::HttpClient(unsigned short port) : impl_(new Impl) {
    impl_->port = port;
    impl_->Connect();
}

HttpClient::~HttpClient() {
    delete impl_;
}

HttpClient::Reply HttpClient::Send(bool post, const std::string& target, const std::string& body,
                                   const std::string& token) {
    // A connection the server closed is opened again once.
    for (int attempt = 0; attempt < 2; ++attempt) {
        if (!impl_->connected)
            impl_->Connect();
        if (!impl_->connected)
            return {};
        http::request<http::string_body> request{post ? http::verb::post : http::verb::get, target,
                                                 11};
        request.set(http::field::host, "127.0.0.1");
        request.keep_alive(true);
        if (!token.empty())
            request.set(http::field::authorization, "Bearer " + token);
        if (post) {
            request.set(http::field::content_type, "application/json");
            request.body() = body;
        }
        request.prepare_payload();
        beast::error_code ec;
        impl_->stream.expires_after(std::chrono::seconds(30));
        http::write(impl_->stream, request, ec);
        http::response<http::string_body> response;
        if (!ec)
            http::read(impl_->stream, impl_->buffer, response, ec);
        if (ec) {
            impl_->connected = false;
            continue;
        }
        if (!response.keep_alive())
            impl_->connected = false;
        return {static_cast<int>(response.result_int()), std::move(response.body())};
    }
    return {};
}

bool Server::Start(const std::string& binary, const std::vector<std::string>& args,
                   const std::string& workDir, std::string& error) {
    const std::string out = workDir + "/server.out";
    std::ofstream(out, std::ios::trunc).close();
    std::vector<std::string> argv = {binary, "--listen", "127.0.0.1:0"};
    argv.insert(argv.end(), args.begin(), args.end());
    if (!child_.Start(argv, out, workDir + "/server.err", &error))
        return false;
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    const std::string prefix = "listening on 127.0.0.1:";
    while (std::chrono::steady_clock::now() < until && child_.Running()) {
        std::ifstream in(out);
        for (std::string line; std::getline(in, line);) {
            if (line.rfind(prefix, 0) == 0 && !in.eof()) {
                port_ = static_cast<unsigned short>(std::stoi(line.substr(prefix.size())));
                return true;
            }
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    error = "the server did not say where it listens (see " + workDir + "/server.err)";
    child_.Stop(5);
    return false;
}

long Server::PeakRssKb() const {
    return child_.OwnPeakRssKb().value_or(0);
}

bool Server::Stop() {
    const Ended ended = child_.Stop(20);
    return !ended.killed;
}

std::string PlayRankedRun(const server::Catalogue& levels, const std::string& seedText,
                          int maxLevels, const std::string& name, int* score) {
    const auto seed = rules::Seed::Parse(seedText);
    nlohmann::json played = nlohmann::json::array();
    rules::Carry carry;
    const auto& rank = levels.Rank();
    for (int k = 0; seed && k < maxLevels && k < static_cast<int>(rank.size()); ++k) {
        const server::LevelFile& level = rank[static_cast<size_t>(k)];
        rules::RunRecord run;
        run.level = level.name;
        run.setup = rules::RankSetup(k, carry);
        run.seed = seed->ForLevel(k);
        rules::Game game(level.pile, run.setup, run.seed);
        // A tap every 0.4 s: a quick hand, well above the rules' minimum.
        double time = 0.6;
        while (!game.Over()) {
            const int card = levels::ChooseGreedyCard(game.GetBoard(), game.GetTray());
            if (card < 0)
                break;
            const rules::Move move{time, rules::MoveKind::Tap, card};
            if (!game.Apply(move).Ok())
                break;
            run.moves.push_back(move);
            time += 0.4;
        }
        const rules::ReplayResult result = rules::Replay(level.pile, run);
        carry = {result.figures.score, result.figures.stock};
        played.push_back({{"hash", level.hash}, {"run", rules::WriteRun(run)}});
        if (result.figures.end != rules::End::Won)
            break;
    }
    *score = carry.score;
    return nlohmann::json{{"name", name}, {"score", carry.score}, {"levels", played}}.dump();
}

int RunJobs(int count, int threads, std::chrono::steady_clock::time_point deadline,
            const std::function<void(int job, int thread)>& job) {
    std::atomic<int> next{0}, ran{0};
    std::vector<std::thread> workers;
    for (int t = 0; t < threads; ++t) {
        workers.emplace_back([&, t] {
            for (int i = next++; i < count && std::chrono::steady_clock::now() < deadline;
                 i = next++) {
                job(i, t);
                ++ran;
            }
        });
    }
    for (auto& worker : workers)
        worker.join();
    return ran;
}

}  // namespace bench
