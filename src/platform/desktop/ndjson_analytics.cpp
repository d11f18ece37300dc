/*
 * Logs events as JSON lines and serves remote configuration from local files. Configuration values
 * pass through three stages: DoFetch puts them in fetched_, from the cache or the config file,
 * Activate moves them to active_, and the getters look in active_ and then in defaults_. Fetched
 * values therefore stay invisible to the getters until Activate has run. Asynchronous steps go
 * through Later, which drops them once the object is destroyed, while LogEvent appends its line
 * within the call.
 */
#include "platform/desktop/ndjson_analytics.h"

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>

#include "engine/core/bounded_file.h"
#include "engine/core/logger.h"
#include "platform/desktop/main_thread.h"

namespace platform {
namespace {

namespace fs = std::filesystem;
using engine::Logger;
using Json = nlohmann::ordered_json;
using Values = Analytics::Defaults;

enum class ReadResult { Ok, Missing, Unreadable, Malformed };

// Reads a JSON file without blocking on a FIFO. A file that is there but cannot be read (not a
// regular file, too large) is Unreadable and one that does not parse is Malformed, with the
// reason.
ReadResult ReadJson(const std::string& path, Json& out, std::string& reason) {
    const engine::FileText file = engine::ReadBoundedFile(path, NdjsonAnalytics::kMaxFileBytes);
    // A missing file sets no reason, because DoFetch treats it as an ordinary case and logs
    // nothing.
    if (file.problem == engine::FileProblem::Missing)
        return ReadResult::Missing;
    if (!file.Ok()) {
        reason = file.what;
        return ReadResult::Unreadable;
    }
    // The parser throws on malformed text; caught here, a damaged file becomes a result and no
    // exception reaches the frame loop.
    try {
        out = Json::parse(file.text);
    } catch (const Json::exception& e) {
        reason = e.what();
        return ReadResult::Malformed;
    }
    return ReadResult::Ok;
}

// Milliseconds since the cached fetch; nothing, with a warning, when its time cannot be one: not
// a whole number within 0 and now (a clock set back puts it in the future).
std::optional<int64_t> CacheAge(const Json& fetched, int64_t now, const std::string& path) {
    // The parser stores a whole number as unsigned unless it has a minus sign, so this is the
    // usual branch. Comparing as uint64_t keeps a number above INT64_MAX from turning negative and
    // passing as an old time. With now at 5000, a fetch at 4000 gives 1000 and one at 6000 gives
    // nothing.
    if (now >= 0 && fetched.is_number_unsigned()) {
        if (const uint64_t at = fetched.get<uint64_t>(); at <= uint64_t(now))
            return now - int64_t(at);
    } else if (now >= 0 && fetched.is_number_integer()) {
        if (const int64_t at = fetched.get<int64_t>(); at >= 0 && at <= now)
            return now - at;
    }
    Logger::Warning("remote configuration cache ", path, ": fetch time ", fetched.dump(),
                    " is not a time before now (", now, "); fetching again");
    return std::nullopt;
}

// Keeps the bool, integer and text entries of a JSON object; anything else is reported in
// `reason`.
bool ToValues(const Json& json, Values& values, std::string& reason) {
    if (!json.is_object()) {
        reason = "expected a JSON object of names to true, false, whole numbers or texts";
        return false;
    }
    // Stops at the first bad entry with the earlier ones already stored, so `values` is to be used
    // only when the result is true.
    for (const auto& [key, value] : json.items()) {
        if (value.is_boolean()) {
            values[key] = value.get<bool>();
        } else if (value.is_string()) {
            values[key] = value.get<std::string>();
        } else if (value.is_number_integer() &&
                   !(value.is_number_unsigned() && value.get<uint64_t>() > uint64_t(INT64_MAX))) {
            // The test above refuses 9223372036854775808 and larger, which do not fit int64_t.
            // Numbers written with a fraction, even 1.0, are not integers to the parser and are
            // refused as well.
            values[key] = value.get<int64_t>();
        } else {
            reason = "\"" + key + "\" is neither true, false, a whole number nor a text";
            return false;
        }
    }
    return true;
}

// The reverse of ToValues: each value is written as the JSON type it will be read back from, so a
// bool does not return from the cache as an integer.
Json ToJson(const Values& values) {
    Json json = Json::object();
    for (const auto& entry : values) {
        // Not a structured binding: older compilers cannot capture one.
        const auto& key = entry.first;
        std::visit([&json, &key](const auto& v) { json[key] = v; }, entry.second);
    }
    return json;
}

// An indent of -1 puts the whole document on one line, and JSON escapes line breaks inside texts,
// so an event cannot spread over several lines.
std::string Dump(const Json& json) {
    // Byte strings from the game need not be UTF-8; a bad sequence must not lose the event.
    return json.dump(-1, ' ', false, Json::error_handler_t::replace);
}

// Writes the file whole or not at all, so a crash never leaves half a cache.
void WriteAtomically(const std::string& path, const std::string& content) {
    const std::string temp = path + ".tmp";
    {
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        out << content;
        if (!out) {
            Logger::Warning("cannot write ", temp);
            return;
        }
    }
    // The stream is closed by the end of the scope above before the file is renamed. A failure is
    // only logged, so the fetch that wanted the cache still succeeds.
    std::error_code ec;
    fs::rename(temp, path, ec);
    if (ec)
        Logger::Warning("cannot write ", path, ": ", ec.message());
}

}  // namespace

// events_ builds its path from the member dataDir_ because the parameter has already been moved
// from. This relies on dataDir_ being declared before events_, since members are initialised in
// declaration order.
NdjsonAnalytics::NdjsonAnalytics(engine::Runtime& runtime, std::string dataDir,
                                 std::function<int64_t()> nowMs)
    : runtime_(runtime),
      dataDir_(std::move(dataDir)),
      nowMs_(nowMs ? std::move(nowMs) : std::function<int64_t()>(UnixMillis)),
      events_((fs::path(dataDir_) / kEventsFile).string()) {}

NdjsonAnalytics::~NdjsonAnalytics() {
    *alive_ = false;
}

// The runtime may hold a step longer than this object lives. The weak reference and the flag turn
// such a step into nothing, so the lambdas given here can capture this.
void NdjsonAnalytics::Later(std::function<void()> action) {
    RunLater(runtime_, 0, [alive = std::weak_ptr<bool>(alive_), action = std::move(action)] {
        if (auto a = alive.lock(); a && *a)
            action();
    });
}

void NdjsonAnalytics::CheckAndFixDependencies(std::function<void(DependencyStatus)> done) {
    if (!done)
        return;
    Later([done = std::move(done)] { done(DependencyStatus::Available); });
}

void NdjsonAnalytics::LogEvent(const std::string& name, const std::vector<AnalyticsParam>& params) {
    Json list = Json::array();
    for (const AnalyticsParam& p : params) {
        // What is neither an integer nor a double has to be the optional text. One without a value
        // becomes null, which keeps it distinct from an empty text.
        if (const int64_t* i = std::get_if<int64_t>(&p.value)) {
            list.push_back(Json::array({p.name, "int", *i}));
        } else if (const double* d = std::get_if<double>(&p.value)) {
            list.push_back(Json::array({p.name, "double", *d}));
        } else {
            const auto& s = std::get<std::optional<std::string>>(p.value);
            list.push_back(Json::array({p.name, "string", s ? Json(*s) : Json(nullptr)}));
        }
    }
    Json line = Json::object();
    // The ordered JSON type keeps insertion order, so these assignments fix the order of the
    // fields in the line.
    line["t"] = nowMs_();
    line["name"] = name;
    line["params"] = std::move(list);
    events_.Append(Dump(line));
}

void NdjsonAnalytics::SetDefaults(const Defaults& defaults, std::function<void()> done) {
    // Takes effect at once; only `done` waits for the next frame. The whole set is replaced, so a
    // name absent from the new one loses its default.
    defaults_ = defaults;
    if (done)
        Later(std::move(done));
}

void NdjsonAnalytics::Fetch(double cacheExpirationSeconds, std::function<void(bool ok)> done) {
    // Set before the work is deferred, so LastFetchStatus does not show an older result while this
    // fetch waits.
    lastFetch_ = FetchStatus::Pending;
    Later([this, cacheExpirationSeconds, done = std::move(done)] {
        DoFetch(cacheExpirationSeconds, done);
    });
}

void NdjsonAnalytics::DoFetch(double cacheExpirationSeconds,
                              const std::function<void(bool)>& done) {
    // The status is updated before `done` runs, so the handler sees the result of this fetch. On
    // success fetched_ is filled before this is called, so an Activate started from the handler
    // finds the values.
    auto finish = [this, &done](bool ok) {
        lastFetch_ = ok ? FetchStatus::Success : FetchStatus::Failure;
        if (done)
            done(ok);
    };
    const int64_t now = nowMs_();
    const std::string cachePath = (fs::path(dataDir_) / kCacheFile).string();
    Json cache;
    std::string reason;
    const ReadResult cached = ReadJson(cachePath, cache, reason);
    if (cached == ReadResult::Unreadable)
        Logger::Warning("remote configuration cache ", cachePath, " is not usable: ", reason);
    if (cached == ReadResult::Ok && cache.is_object() && cache.contains("fetched") &&
        cache["fetched"].is_number_integer() && cache.contains("values")) {
        // A clock set back makes the cache look stale rather than fresh for ever.
        const std::optional<int64_t> age = CacheAge(cache["fetched"], now, cachePath);
        // The age must be strictly below the limit: with 60 seconds, 59999 ms is answered from the
        // cache and 60000 ms is not, and 0 seconds leads to the config file. A hit does not
        // rewrite the cache, so the expiration counts from the last read of the config file.
        Values values;
        if (age && double(*age) < cacheExpirationSeconds * 1000.0 &&
            ToValues(cache["values"], values, reason)) {
            fetched_ = std::move(values);
            finish(true);
            return;
        }
    }

    const std::string configPath = (fs::path(dataDir_) / kConfigFile).string();
    Json config;
    const ReadResult read = ReadJson(configPath, config, reason);
    // A failed fetch leaves fetched_ and active_ alone, so values from an earlier success remain
    // in use.
    if (read == ReadResult::Missing) {
        finish(false);
        return;
    }
    Values values;
    if (read != ReadResult::Ok || !ToValues(config, values, reason)) {
        Logger::Warning("remote configuration ", configPath, " is not usable: ", reason);
        finish(false);
        return;
    }
    Json stored = Json::object();
    stored["fetched"] = now;
    stored["values"] = ToJson(values);
    WriteAtomically(cachePath, Dump(stored));
    fetched_ = std::move(values);
    finish(true);
}

void NdjsonAnalytics::Activate(std::function<void(bool)> done) {
    Later([this, done = std::move(done)] {
        const bool activated = fetched_.has_value();
        if (activated) {
            // A moved-from optional still counts as holding a value, so without the reset a second
            // Activate would report true and replace the active values with whatever the move
            // left. The new set replaces the old one whole; names it lacks fall back to the
            // defaults.
            active_ = std::move(*fetched_);
            fetched_.reset();
        }
        if (done)
            done(activated);
    });
}

const Analytics::Value* NdjsonAnalytics::Find(const std::string& key, bool text) const {
    // A value of the other kind (a text where a number is asked for) leaves the default's.
    for (const Values* source : {&active_, &defaults_}) {
        // The kind is checked in each source separately. If "lives" is the text "5" in active_ and
        // the integer 3 in defaults_, GetLong gives 3 and GetString gives "5".
        auto it = source->find(key);
        if (it != source->end() && std::holds_alternative<std::string>(it->second) == text)
            return &it->second;
    }
    return nullptr;
}

int64_t NdjsonAnalytics::GetLong(const std::string& key) const {
    const auto* value = Find(key, false);
    if (!value)
        return 0;
    if (const bool* b = std::get_if<bool>(value))
        return *b ? 1 : 0;
    // Find was asked for a value that is not a text, so after the bool test only an integer is
    // left.
    return std::get<int64_t>(*value);
}

bool NdjsonAnalytics::GetBool(const std::string& key) const {
    const auto* value = Find(key, false);
    if (!value)
        return false;
    if (const bool* b = std::get_if<bool>(value))
        return *b;
    return std::get<int64_t>(*value) != 0;
}

std::string NdjsonAnalytics::GetString(const std::string& key) const {
    const auto* value = Find(key, true);
    return value ? std::get<std::string>(*value) : std::string();
}

}  // namespace platform
