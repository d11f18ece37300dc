/*
 * Turns a request target into one file on disk, with its type, size, encoding and etag. Open fixes
 * the canonical root and reads the optional list; Resolve then decodes the path, refuses unwanted
 * forms of it, follows links, and only after that looks for a compressed copy. Resolve keeps
 * nothing between calls, so each request reads the disk afresh.
 */
#include "server/static_files.h"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

namespace server {
namespace {

namespace fs = std::filesystem;

// Decodes in a single pass, so "%252e" becomes "%2e" and not a dot. A cut or non-hex escape such
// as "%4" or "%zz" fails the whole path.
std::optional<std::string> DecodePath(std::string_view text) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '%') {
            out += text[i];
            continue;
        }
        if (i + 2 >= text.size())
            return std::nullopt;
        const auto hex = [](char c) {
            return c >= '0' && c <= '9'   ? c - '0'
                   : c >= 'a' && c <= 'f' ? c - 'a' + 10
                   : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                          : -1;
        };
        const int hi = hex(text[i + 1]);
        const int lo = hex(text[i + 2]);
        if (hi < 0 || lo < 0)
            return std::nullopt;
        out += char(hi * 16 + lo);
        i += 2;
    }
    return out;
}

// Compares whole path components, so /web2/a is not inside /web, as a text prefix would have it.
// Both paths must be canonical, and the root itself does not count.
bool Inside(const fs::path& root, const fs::path& file) {
    const auto [r, f] = std::mismatch(root.begin(), root.end(), file.begin(), file.end());
    return r == root.end() && f != file.end();
}

bool Accepts(std::string_view header, std::string_view encoding) {
    std::istringstream in{std::string(header)};
    std::string part;
    while (std::getline(in, part, ',')) {
        const size_t start = part.find_first_not_of(' ');
        // " gzip;q=0.8" gives start 1 and end 5, so "gzip" is compared. A blank part leaves start
        // at npos, which must be tested before substr, as substr would throw.
        const size_t end = part.find_first_of(" ;", start);
        if (start != std::string::npos && part.substr(start, end - start) == encoding)
            return true;
    }
    return false;
}

}  // namespace

std::optional<StaticFiles> StaticFiles::Open(const std::string& dir, std::string& error) {
    std::error_code ec;
    // Canonical, because Resolve compares it with canonical file paths.
    const fs::path root = fs::canonical(dir, ec);
    if (ec || !fs::is_directory(root)) {
        error = "--web " + dir + ": no such folder";
        return std::nullopt;
    }
    StaticFiles files;
    files.root_ = root;
    std::ifstream in(root / "build.json");
    if (in) {
        // With exceptions off, malformed JSON comes back as a discarded value that fails
        // is_object(), so the list stays empty and Resolve does not filter by name.
        const auto doc = nlohmann::json::parse(in, nullptr, false);
        if (doc.is_object() && doc.contains("files") && doc["files"].is_array()) {
            for (const auto& f : doc["files"]) {
                if (f.is_object() && f.contains("path") && f["path"].is_string())
                    files.listed_.insert(f["path"].get<std::string>());
            }
        }
    }
    return files;
}

std::string StaticFiles::TypeOf(const fs::path& file) {
    std::string ext = file.extension().string();
    std::transform(ext.begin(), ext.end(), ext.begin(),
                   [](unsigned char c) { return char(std::tolower(c)); });
    static const std::pair<const char*, const char*> kTypes[] = {
        {".html", "text/html; charset=utf-8"},
        {".js", "text/javascript; charset=utf-8"},
        {".mjs", "text/javascript; charset=utf-8"},
        {".wasm", "application/wasm"},
        {".data", "application/octet-stream"},
        {".webmanifest", "application/manifest+json"},
        {".json", "application/json"},
        {".png", "image/png"},
        {".svg", "image/svg+xml"},
        {".css", "text/css; charset=utf-8"},
        {".ico", "image/x-icon"},
        {".txt", "text/plain; charset=utf-8"},
    };
    for (const auto& [e, type] : kTypes) {
        if (ext == e)
            return type;
    }
    return "application/octet-stream";
}

std::optional<StaticFiles::File> StaticFiles::Resolve(std::string_view target,
                                                      std::string_view acceptEncoding) const {
    const size_t q = target.find('?');
    const std::string_view query = q == std::string_view::npos ? "" : target.substr(q + 1);
    auto path = DecodePath(target.substr(0, q));
    // Tested after decoding, so an escaped NUL or backslash is caught too.
    if (!path || path->empty() || path->front() != '/' || path->find('\0') != std::string::npos ||
        path->find('\\') != std::string::npos)
        return std::nullopt;
    if (path->back() == '/')
        *path += "index.html";
    // Without its first slash the path is relative. "//etc" still leaves "/etc", and joining that
    // to root_ would replace the root, hence the next test.
    const fs::path relative = fs::path(path->substr(1));
    if (relative.has_root_path())
        return std::nullopt;
    for (const fs::path& part : relative) {
        const std::string s = part.string();
        // No "..", and no hidden file (".git", ".env") however it is reached.
        if (s.empty() || s.front() == '.')
            return std::nullopt;
    }
    std::error_code ec;
    const fs::path file = fs::canonical(root_ / relative, ec);
    if (ec || !Inside(root_, file) || !fs::is_regular_file(file, ec))
        return std::nullopt;
    // The name looked up in the list is that of the resolved file, written with forward slashes.
    const std::string name = file.lexically_relative(root_).generic_string();
    const std::string ext = file.extension().string();
    if (ext == ".gz" || ext == ".br" || (!listed_.empty() && !listed_.count(name)))
        return std::nullopt;
    File f;
    f.path = file;
    f.type = TypeOf(file);
    f.size = fs::file_size(file, ec);
    if (ec)
        return std::nullopt;
    const auto written = fs::last_write_time(file, ec);
    const auto stamp = written.time_since_epoch().count();
    // "?v=1" and "?a=1&v=1" match, "?rev=1" does not.
    f.immutable = query.substr(0, 2) == "v=" || query.find("&v=") != std::string_view::npos;
    // The order here is the preference: br wins when both are accepted, whatever the header's
    // order. The type stays that of the plain file.
    for (const auto& [encoding, suffix] : {std::pair{"br", ".br"}, std::pair{"gzip", ".gz"}}) {
        if (!Accepts(acceptEncoding, encoding))
            continue;
        fs::path packed = file;
        packed += suffix;
        std::error_code packedError;
        if (fs::is_regular_file(packed, packedError) &&
            Inside(root_, fs::canonical(packed, packedError)) && !packedError) {
            f.path = packed;
            f.encoding = encoding;
            f.size = fs::file_size(packed, packedError);
            break;
        }
    }
    // Size and write time in hex, then the encoding: a 4096-byte br copy gives "1000-...-br". The
    // size is that of the file sent, the time that of the plain file.
    char etag[96];
    std::snprintf(etag, sizeof etag, "\"%llx-%llx%s%s\"", static_cast<unsigned long long>(f.size),
                  static_cast<unsigned long long>(stamp), f.encoding.empty() ? "" : "-",
                  f.encoding.c_str());
    f.etag = etag;
    return f;
}

}  // namespace server
