#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <set>
#include <string>
#include <string_view>

namespace server {

// The web build's files under one folder. A request names a file by its path below the folder;
// nothing outside it is ever served (the path is resolved, links and all, and must stay inside),
// nor a folder's listing, a hidden file or a compressed copy by its own name.
class StaticFiles {
public:
    // Nothing, with `error` set, when `dir` is no folder.
    static std::optional<StaticFiles> Open(const std::string& dir, std::string& error);

    struct File {
        std::filesystem::path path;  // what to send: the file, or its compressed copy
        std::string type;
        std::string encoding;  // "br", "gzip" or empty
        uint64_t size = 0;
        std::string etag;
        // Asked for with its content hash (?v=...), so it never changes.
        bool immutable = false;
    };
    // The file a GET of `target` sends ("/" is index.html), taking a compressed copy when
    // `acceptEncoding` allows one; nothing when there is no such file to serve.
    std::optional<File> Resolve(std::string_view target, std::string_view acceptEncoding) const;

    static std::string TypeOf(const std::filesystem::path& file);

private:
    std::filesystem::path root_;
    // The files a packaged build lists in build.json; empty for a folder without one.
    std::set<std::string> listed_;
};

}  // namespace server
