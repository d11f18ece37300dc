/*
 * Checks how StaticFiles turns a request target and a list of accepted encodings into a file to
 * serve, or into nothing. Before each test the fixture fills a fresh web folder, adds a second
 * folder that symlinks in the first point to, and opens the web folder. The tests then cover
 * targets that resolve, targets that must be refused, and a folder whose build.json narrows what
 * is served.
 */
#include "server/static_files.h"

#include <gtest/gtest.h>

#include "server/server_support.h"

namespace server {
namespace {

namespace fs = std::filesystem;

class StaticFilesTest : public ::testing::Test {
protected:
    // The symlinks lead to a real file and a real folder, so refusing them can't pass merely
    // because the target is missing. The two bytes written to game.js.gz are the size the gzip
    // case expects. A failed ASSERT here keeps the test body from running, which is why the tests
    // dereference files without checking it.
    void SetUp() override {
        outside.Write("secret.txt", "not for the web");
        dir.Write("web/index.html", "<html>");
        dir.Write("web/game.wasm", "wasm");
        dir.Write("web/game.js", "js");
        dir.Write("web/game.data", "data");
        dir.Write("web/app.webmanifest", "{}");
        dir.Write("web/icons/icon.png", "png");
        dir.Write("web/.env", "hidden");
        dir.Write("web/game.js.gz", "gz");
        fs::create_directories(dir.Path() / "web/empty");
        fs::create_symlink(outside.Path() / "secret.txt", dir.Path() / "web/link.txt");
        fs::create_symlink(outside.Path(), dir.Path() / "web/out");
        std::string error;
        files = StaticFiles::Open(dir.File("web"), error);
        ASSERT_TRUE(files) << error;
    }

    test::TempDir dir;
    test::TempDir outside;
    std::optional<StaticFiles> files;
};

TEST_F(StaticFilesTest, ServesTheBuildsFilesWithTheirTypes) {
    const struct {
        const char* target;
        const char* file;
        const char* type;
    } cases[] = {
        {"/", "index.html", "text/html; charset=utf-8"},
        {"/index.html?x=1", "index.html", "text/html; charset=utf-8"},
        {"/game.wasm", "game.wasm", "application/wasm"},
        {"/game.js", "game.js", "text/javascript; charset=utf-8"},
        {"/game.data", "game.data", "application/octet-stream"},
        {"/app.webmanifest", "app.webmanifest", "application/manifest+json"},
        {"/icons/icon.png", "icons/icon.png", "image/png"},
        {"/%67ame.wasm", "game.wasm", "application/wasm"},
    };
    for (const auto& c : cases) {
        const auto f = files->Resolve(c.target, "");
        ASSERT_TRUE(f) << c.target;
        EXPECT_EQ(f->path, fs::canonical(dir.Path() / "web" / c.file)) << c.target;
        EXPECT_EQ(f->type, c.type) << c.target;
        EXPECT_TRUE(f->encoding.empty());
    }
    // There is no br copy, so the plain file comes back. With gzip accepted the .gz file is
    // served, still under the type of game.js. The etags must differ so that a cache can't take
    // one form for the other.
    const auto plain = files->Resolve("/game.js", "br");
    const auto packed = files->Resolve("/game.js?v=abc", "br, gzip");
    ASSERT_TRUE(plain && packed);
    EXPECT_EQ(packed->encoding, "gzip");
    EXPECT_EQ(packed->path.filename(), "game.js.gz");
    EXPECT_EQ(packed->type, "text/javascript; charset=utf-8");
    EXPECT_EQ(packed->size, 2u);
    EXPECT_TRUE(packed->immutable);
    EXPECT_FALSE(plain->immutable);
    EXPECT_NE(plain->etag, packed->etag);
}

// Browsers resolve dot segments before they send a path, so any segment starting with a dot is
// refused outright, whether it would lead out of the folder or not.
TEST_F(StaticFilesTest, NothingOutsideTheFolderNorAListingIsEverServed) {
    // Some of these name files that do exist in the folder: /game.js.gz may only be reached
    // through the accepted encodings, and /icons/../game.wasm is refused for its dot segment
    // alone. The last two lack the leading slash.
    for (const char* target : {"/../"
                               "secret.txt",
                               "/%2e%2e/secret.txt",
                               "/icons/../../secret.txt",
                               "/..%2fsecret.txt",
                               "//etc/passwd",
                               "/%2fetc/passwd",
                               "/link.txt",
                               "/out/secret.txt",
                               "/.env",
                               "/icons/%2e%2e/%2e%2e/secret.txt",
                               "/empty/",
                               "/empty",
                               "/icons",
                               "/missing.js",
                               "/game.js.gz",
                               "/index.html%00.png",
                               "/icons/../game.wasm",
                               "/icons\\..\\game.js",
                               "/%zz",
                               "",
                               "game.js"}) {
        EXPECT_FALSE(files->Resolve(target, "gzip")) << target;
    }
    std::string error;
    EXPECT_FALSE(StaticFiles::Open(dir.File("nowhere"), error));
    EXPECT_FALSE(error.empty());
}

// The folder is opened again because the fixture opened it before build.json was written. The list
// doesn't name build.json, so it is refused like game.js.
TEST_F(StaticFilesTest, APackagedBuildServesOnlyTheFilesItLists) {
    dir.Write("web/build.json", R"({"files":[{"path":"index.html"},{"path":"game.wasm"}]})");
    std::string error;
    const auto listed = StaticFiles::Open(dir.File("web"), error);
    ASSERT_TRUE(listed) << error;
    EXPECT_TRUE(listed->Resolve("/", ""));
    EXPECT_TRUE(listed->Resolve("/game.wasm", ""));
    EXPECT_FALSE(listed->Resolve("/game.js", ""));
    EXPECT_FALSE(listed->Resolve("/build.json", ""));
}

}  // namespace
}  // namespace server
