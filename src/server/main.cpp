/*
 * Turns the command line into a running server: it parses the options, loads the levels, opens the
 * web files and the store, then listens and serves until stopped. A step that fails ends the
 * process before the next one starts. The HTTP server keeps a reference to the service and a
 * pointer to the web files, so both are declared before it and outlive it.
 */
#include <chrono>
#include <iostream>

#include "server/catalogue.h"
#include "server/http_server.h"
#include "server/options.h"
#include "server/service.h"
#include "server/static_files.h"
#include "server/store.h"

namespace {

int Fail(const std::string& what) {
    std::cerr << "tiletray-server: " << what << "\n";
    return 1;
}

}  // namespace

int main(int argc, char** argv) {
    using namespace server;
    std::string error;
    const auto options = ParseOptions(std::vector<std::string>(argv + 1, argv + argc), error);
    if (!options) {
        // Exit code 2 marks a bad command line; failures after that return 1 through Fail.
        std::cerr << "tiletray-server: " << error << "\n" << kUsage;
        return 2;
    }
    if (options->help) {
        std::cout << kUsage;
        return 0;
    }
    const std::string assets = TILETRAY_SERVER_ASSET_DIR;
    const std::string levelsDir = options->levels.empty() ? assets + "/levels" : options->levels;
    const std::string config =
        options->config.empty() ? assets + "/config/game.json" : options->config;
    const auto levels = Catalogue::Load(levelsDir, config, error);
    if (!levels)
        return Fail(error);
    std::optional<StaticFiles> web;
    if (!options->web.empty()) {
        web = StaticFiles::Open(options->web, error);
        if (!web)
            return Fail(error);
    }
    // One connection per worker thread, and one for whatever else asks at the same time.
    const std::unique_ptr<Store> store = OpenStore(options->db, options->threads + 1, error);
    if (!store)
        return Fail(error);
    const int64_t offset = options->clockOffset;
    // Adds the offset at every call, so the clock goes on running, only shifted.
    const Service::Clock clock = [offset] {
        const auto now = std::chrono::duration_cast<std::chrono::milliseconds>(
            std::chrono::system_clock::now().time_since_epoch());
        return Millis(now.count()) + offset;
    };
    Service service(*store, *levels, clock, options->limits);
    HttpServer http(service, web ? &*web : nullptr,
                    {options->host, options->port, options->threads, std::chrono::seconds(30)});
    if (!http.Listen(error))
        return Fail(error);
    std::cerr << "tiletray-server: " << store->Kind() << " store " << options->db << " (schema "
              << store->SchemaVersion() << "), " << levels->Rank().size() << " ranked levels, "
              << options->threads << " threads"
              << (web ? ", web build from " + options->web : std::string()) << "\n";
    // Printed after Listen, so the port is the real one even for port 0, and flushed by endl so a
    // program reading the pipe sees it at once.
    std::cout << "listening on " << http.Address() << std::endl;
    http.Run();
    std::cerr << "tiletray-server: stopped\n";
    return 0;
}
