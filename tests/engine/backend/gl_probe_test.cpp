/*
 * Checks the probe that asks a child process which OpenGL renderer the machine has, and the file
 * that remembers the answer. The child prints a GL_RENDERER line, and the probe stores its value
 * under a key that describes the driver. A later probe with the same key reads the file and needs
 * no child. Small shell commands play the child, except in the last test, which runs the game's
 * own binary.
 */
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "engine/backend/sdl/sdl_gl_probe.h"

namespace engine {
namespace {

namespace fs = std::filesystem;

class GlProbeTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Process id and test name keep tests that run side by side apart. A folder left by an
        // earlier process with the same id is removed before use.
        dir_ = fs::temp_directory_path() /
               ("tiletray-glprobe-" + std::to_string(::getpid()) + "-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        cache_ = (dir_ / "gl-renderer").string();
    }
    void TearDown() override { fs::remove_all(dir_); }

    // A child that prints `text`.
    static std::vector<std::string> Printing(const std::string& text) {
        // The argument after the script becomes $0, so the shell never parses the text; the
        // brackets in "llvmpipe (LLVM ...)" would otherwise be a syntax error. The '%s' keeps
        // printf from reading it as a format.
        return {"/bin/sh", "-c", "printf '%s' \"$0\"", text};
    }

    fs::path dir_;
    std::string cache_;
};

TEST_F(GlProbeTest, TheChildsAnswerIsCachedAndUsedWhileTheDriverStaysTheSame) {
    {
        // Lines before the GL_RENDERER one are skipped.
        GlProbe probe(cache_, Printing("noise\nGL_RENDERER=llvmpipe (LLVM 15.0.6, 256 bits)\n"));
        EXPECT_FALSE(probe.FromCache());
        EXPECT_EQ(probe.Renderer(), "llvmpipe (LLVM 15.0.6, 256 bits)");
    }
    // The next start asks no child: this one would answer differently.
    GlProbe again(cache_, Printing("GL_RENDERER=Some GPU\n"));
    EXPECT_TRUE(again.FromCache());
    EXPECT_EQ(again.Renderer(), "llvmpipe (LLVM 15.0.6, 256 bits)");
    EXPECT_TRUE(IsCpuRasteriser(again.Renderer()));
}

TEST_F(GlProbeTest, AnotherDriverAsksAgain) {
    ASSERT_TRUE(WriteGlAnswer(cache_, GlDriverKey(), "llvmpipe"));
    const char* before = std::getenv("LIBGL_ALWAYS_SOFTWARE");
    // Copied, because setenv may invalidate the pointer that getenv returned.
    const std::string saved = before ? before : "";
    ::setenv("LIBGL_ALWAYS_SOFTWARE", "1", 1);
    const std::string key = GlDriverKey();
    GlProbe probe(cache_, Printing("GL_RENDERER=softpipe\n"));
    // The answer is fetched while the variable is still set, and the variable is put back before
    // the checks.
    const std::string answer = probe.Renderer();
    const bool fromCache = probe.FromCache();
    if (before)
        ::setenv("LIBGL_ALWAYS_SOFTWARE", saved.c_str(), 1);
    else
        ::unsetenv("LIBGL_ALWAYS_SOFTWARE");
    EXPECT_FALSE(fromCache);
    EXPECT_EQ(answer, "softpipe");
    EXPECT_NE(key, GlDriverKey());
    // The new answer has replaced "llvmpipe" in the file, under the key of the changed
    // environment.
    EXPECT_EQ(ReadGlAnswer(cache_, key), "softpipe");
}

TEST_F(GlProbeTest, AStoredAnswerNeedsItsHeaderAndItsKey) {
    EXPECT_EQ(ReadGlAnswer(cache_, "k"), std::nullopt) << "no file";
    ASSERT_TRUE(WriteGlAnswer(cache_, "k", "Some GPU"));
    EXPECT_EQ(ReadGlAnswer(cache_, "k"), "Some GPU");
    EXPECT_EQ(ReadGlAnswer(cache_, "other"), std::nullopt);
    ASSERT_TRUE(WriteGlAnswer(cache_, "k", ""));
    // An empty answer is stored and differs from nullopt, which means that nothing is known and a
    // child must be asked.
    EXPECT_EQ(ReadGlAnswer(cache_, "k"), "") << "no GL at all is an answer too";
    // The right key and a renderer but no header, so the file is not accepted. The temporary
    // stream closes at the end of this statement, before the file is read.
    std::ofstream(cache_) << "k\nSome GPU\n";
    EXPECT_EQ(ReadGlAnswer(cache_, "k"), std::nullopt) << "not our file";
}

TEST_F(GlProbeTest, AChildThatFailsOrHangsGivesNoAnswerAndNothingIsCached) {
    const struct {
        const char* name;
        std::vector<std::string> command;
    } cases[] = {
        {"fails", {"/bin/sh", "-c", "echo GL_RENDERER=llvmpipe; exit 3"}},
        {"says nothing", {"/bin/sh", "-c", "echo hello"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove(cache_);
        GlProbe probe(cache_, c.command);
        EXPECT_EQ(probe.Renderer(), "");
        EXPECT_FALSE(fs::exists(cache_));
    }
    // With exec, sleep takes the shell's place, so the kill reaches it directly and leaves no
    // process behind for 30 seconds. The line printed before the timeout is not returned.
    ChildOutput sleeper({"/bin/sh", "-c", "echo GL_RENDERER=late; exec sleep 30"});
    ASSERT_TRUE(sleeper.Started());
    EXPECT_EQ(sleeper.Wait(0.2), std::nullopt) << "killed at the timeout";
}

// Only a GPU device makes the probe worth its start-up; without one GL can only use the CPU.
TEST_F(GlProbeTest, AGpuIsPresentOnlyWithADeviceGlCanDrawOn) {
    struct Case {
        std::vector<std::string> files;
        bool gpu;
    };
    const Case cases[] = {
        {{}, false},
        {{"null", "tty0", "fb0", "snd/controlC0"}, false},
        {{"dri/"}, false},  // an empty folder: no driver bound
        {{"dri/card0"}, true},
        {{"dri/renderD128"}, true},
        {{"nvidia0", "nvidiactl"}, true},
        {{"dxg"}, true},
    };
    for (const Case& c : cases) {
        const fs::path devices = dir_ / "dev";
        fs::remove_all(devices);
        fs::create_directories(devices);
        std::string listed;
        for (const std::string& f : c.files) {
            listed += f + " ";
            // A name ending in a slash becomes an empty folder, the others empty files.
            if (f.back() == '/') {
                fs::create_directories(devices / f);
                continue;
            }
            fs::create_directories((devices / f).parent_path());
            std::ofstream(devices / f) << "";
        }
        EXPECT_EQ(GpuDevicePresent(devices.string()), c.gpu) << listed;
    }
    EXPECT_FALSE(GpuDevicePresent((dir_ / "missing").string()));
}

// The game's own binary answers in a child, so no GL library is ever loaded into the game.
TEST_F(GlProbeTest, TheGamesBinaryAnswersWithoutLoadingGlHere) {
    const char* before = std::getenv("SDL_VIDEODRIVER");
    const std::string saved = before ? before : "";
    ::setenv("SDL_VIDEODRIVER", "offscreen", 1);
    GlProbe probe(cache_, {TILETRAY_BINARY, kProbeGlOption});
    // Waits for the child. The result is ignored because it depends on the machine; the cache file
    // below shows that an answer came.
    probe.Renderer();
    if (before)
        ::setenv("SDL_VIDEODRIVER", saved.c_str(), 1);
    else
        ::unsetenv("SDL_VIDEODRIVER");
    EXPECT_TRUE(fs::exists(cache_)) << "the child answered";
    // Lists each file mapped into this process, so a GL library loaded here would appear by name.
    std::ifstream maps("/proc/self/maps");
    std::stringstream all;
    all << maps.rdbuf();
    for (const char* gl : {"libGL.so", "libGLX", "libEGL", "_dri.so", "libLLVM"})
        EXPECT_EQ(all.str().find(gl), std::string::npos) << gl << " is loaded";
}

}  // namespace
}  // namespace engine
