/*
 * Learns the display's GL renderer string while keeping the GL driver out of the calling process
 * where it can. GlProbe builds a key from the environment, library files and devices and looks for
 * an answer stored under it; without one it starts a child, whose output ChildOutput collects
 * through a pipe. The child asks a hidden window's context and prints one prefixed line, which
 * Renderer() picks out, remembers and stores. The constructor starts the child and the first
 * Renderer() call waits for it, so other work can run between the two.
 */
#include "engine/backend/sdl/sdl_gl_probe.h"

#include <SDL.h>
#include <dirent.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "engine/core/logger.h"

extern char** environ;

namespace engine {
namespace {

// Marks the answer among other lines the child's libraries may print; the child writes it and
// Renderer() searches for it.
constexpr const char* kAnswerPrefix = "GL_RENDERER=";
// A cache file with another first line counts as holding no answer, so a change of the file's
// layout needs a new value here.
constexpr const char* kCacheHeader = "tiletray gl renderer 1";
// Far more than the answer; a child that prints more is not the probe.
constexpr size_t kMaxOutput = 64 * 1024;

// The cache file gives each value one line; a newline inside a key or an answer would shift the
// lines after it.
std::string OneLine(std::string s) {
    std::replace(s.begin(), s.end(), '\n', ' ');
    return s;
}

// Which file a path is now: a reinstalled or updated library is another file.
std::string FileIdentity(const std::string& path) {
    struct stat st {};
    // stat follows links, so a library name linked to another file gets a new identity. A missing
    // file gives "-", so installing it later changes the key too.
    if (stat(path.c_str(), &st) != 0)
        return "-";
    return std::to_string(st.st_ino) + ":" + std::to_string(st.st_size) + ":" +
           std::to_string(st.st_mtim.tv_sec) + "." + std::to_string(st.st_mtim.tv_nsec);
}

// The folder SDL was loaded from, where the GL libraries of this system live too.
std::string LibraryFolder() {
    Dl_info info{};
    if (dladdr(reinterpret_cast<void*>(&SDL_Init), &info) == 0 || !info.dli_fname)
        return {};
    return std::filesystem::path(info.dli_fname).parent_path().string();
}

}  // namespace

std::string ProbeGlRenderer() {
    SDL_Window* probe = SDL_CreateWindow("", 0, 0, 8, 8, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
    if (!probe)
        return {};
    std::string name;
    if (SDL_GLContext context = SDL_GL_CreateContext(probe)) {
        using GetString = const unsigned char* (*)(unsigned int);
        constexpr unsigned int kGlRenderer = 0x1F01;
        if (auto get = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"))) {
            // The string belongs to the GL driver, so it is copied before the context is deleted.
            if (const unsigned char* s = get(kGlRenderer))
                name = reinterpret_cast<const char*>(s);
        }
        SDL_GL_DeleteContext(context);
    }
    SDL_DestroyWindow(probe);
    return name;
}

bool IsCpuRasteriser(const std::string& glRenderer) {
    std::string lower = glRenderer;
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return char(std::tolower(c)); });
    // Matched anywhere in the lowered name: "llvmpipe (LLVM 15.0.6, 256 bits)" is a hit on the
    // first entry. The space in "swr " keeps longer words that contain those letters from
    // matching. An empty name gives false.
    for (const char* cpu : {"llvmpipe", "softpipe", "software rasterizer", "swrast", "swr "}) {
        if (lower.find(cpu) != std::string::npos)
            return true;
    }
    return false;
}

bool GpuDevicePresent(const std::string& devices) {
    bool found = false;
    if (DIR* dri = opendir((devices + "/dri").c_str())) {
        while (const dirent* entry = readdir(dri)) {
            if (entry->d_name[0] != '.')
                found = true;
        }
        closedir(dri);
    }
    if (found)
        return true;
    if (DIR* dir = opendir(devices.c_str())) {
        while (const dirent* entry = readdir(dir)) {
            const std::string name = entry->d_name;
            // A prefix for one and a whole name for the other: "nvidia0" and "nvidiactl" both
            // count.
            if (name.rfind("nvidia", 0) == 0 || name == "dxg")
                found = true;
        }
        closedir(dir);
    }
    return found;
}

int RunGlProbeChild() {
    if (SDL_Init(SDL_INIT_VIDEO) != 0)
        return 1;
    const std::string name = ProbeGlRenderer();
    // Without GL the name is empty, yet the line is printed and the status is 0: "no GL" is an
    // answer that can be cached, unlike a failed child.
    std::printf("%s%s\n", kAnswerPrefix, OneLine(name).c_str());
    // _Exit does not promise to flush stdio, and output to a pipe is buffered, so without this the
    // line could be lost.
    std::fflush(stdout);
    // The answer is all this process is for; tearing the GL driver down would only cost time.
    std::_Exit(0);
}

std::string GlDriverKey() {
    std::string key;
    for (const char* name :
         {"DISPLAY", "WAYLAND_DISPLAY", "XDG_SESSION_TYPE", "SDL_VIDEODRIVER",
          "SDL_VIDEO_X11_FORCE_EGL", "SDL_OPENGL_LIBRARY", "LIBGL_ALWAYS_SOFTWARE",
          "LIBGL_DRIVERS_PATH", "GALLIUM_DRIVER", "MESA_LOADER_DRIVER_OVERRIDE",
          "__GLX_VENDOR_LIBRARY_NAME", "__EGL_VENDOR_LIBRARY_FILENAMES", "DRI_PRIME",
          "__NV_PRIME_RENDER_OFFLOAD", "LD_LIBRARY_PATH"}) {
        const char* value = std::getenv(name);
        // An unset variable and an empty one give the same key.
        key += std::string(name) + "=" + (value ? value : "") + ";";
    }
    const std::string folder = LibraryFolder();
    for (const char* file : {"libGL.so.1", "libGLX.so.0", "libGLX_mesa.so.0", "libGLX_nvidia.so.0",
                             "libEGL.so.1", "libEGL_mesa.so.0", "libEGL_nvidia.so.0", "dri"}) {
        key += std::string(file) + "@" + FileIdentity(folder + "/" + file) + ";";
    }
    // A GPU, or its driver, coming or going changes the devices listed here.
    std::vector<std::string> devices;
    if (DIR* dir = opendir("/dev/dri")) {
        while (const dirent* entry = readdir(dir)) {
            if (entry->d_name[0] != '.')
                devices.push_back(entry->d_name);
        }
        closedir(dir);
    }
    // readdir promises no order; unsorted names could change the key with no change of devices.
    std::sort(devices.begin(), devices.end());
    key += "dri:";
    for (const std::string& d : devices)
        key += d + ",";
    return OneLine(folder + ";" + key);
}

std::optional<std::string> ReadGlAnswer(const std::string& path, const std::string& key) {
    std::ifstream in(path);
    std::string header, storedKey, answer;
    // The stored key went through OneLine, so the given one must too before they are compared. An
    // empty third line is still read as an answer, so a cached "no GL" comes back as an empty
    // string, not as nullopt.
    if (!std::getline(in, header) || header != kCacheHeader || !std::getline(in, storedKey) ||
        !std::getline(in, answer) || storedKey != OneLine(key))
        return std::nullopt;
    return answer;
}

bool WriteGlAnswer(const std::string& path, const std::string& key, const std::string& answer) {
    // A whole file or none: another copy of the game may be reading it.
    const std::string temp = path + ".new";
    {
        std::ofstream out(temp, std::ios::trunc);
        out << kCacheHeader << "\n" << OneLine(key) << "\n" << OneLine(answer) << "\n";
        // Write errors must show up here, before the rename puts the new file in place of the old
        // one.
        if (!out.flush())
            return false;
    }
    std::error_code ec;
    std::filesystem::rename(temp, path, ec);
    if (ec)
        std::filesystem::remove(temp, ec);
    return !ec;
}

ChildOutput::ChildOutput(const std::vector<std::string>& argv) {
    if (argv.empty())
        return;
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0)
        return;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // These actions run in the child in this order. The pipe's own descriptors are close-on-exec,
    // so the child keeps only the copy made as its standard output.
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    std::vector<char*> args;
    for (const std::string& a : argv)
        args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    pid_t pid = -1;
    const int failed = posix_spawn(&pid, args[0], &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // The parent's copy of the write end has to go, or read() would never report the end of the
    // output after the child exits.
    close(fds[1]);
    if (failed != 0) {
        close(fds[0]);
        return;
    }
    pid_ = pid;
    fd_ = fds[0];
}

ChildOutput::~ChildOutput() {
    // Still set when Wait() was not called; the child is killed and collected so that it neither
    // runs on nor stays as a zombie.
    if (pid_ > 0)
        Reap(true);
    if (fd_ >= 0)
        close(fd_);
}

int ChildOutput::Reap(bool kill) {
    if (kill)
        ::kill(pid_, SIGKILL);
    int status = 0;
    pid_t r;
    do {
        r = waitpid(pid_, &status, 0);
    } while (r < 0 && errno == EINTR);
    // Once collected, the pid may be given to another process, so it must not be signalled or
    // waited for again.
    pid_ = -1;
    return r > 0 && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::optional<std::string> ChildOutput::Wait(double timeoutSeconds) {
    if (pid_ <= 0)
        return std::nullopt;
    using Clock = std::chrono::steady_clock;
    // A steady clock, so setting the system time neither shortens nor stretches the wait. A
    // negative timeout counts as 0.
    const Clock::time_point deadline =
        Clock::now() + std::chrono::duration_cast<Clock::duration>(
                           std::chrono::duration<double>(std::max(0.0, timeoutSeconds)));
    bool ended = false;
    while (!ended) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        if (left <= 0)
            break;
        pollfd p{fd_, POLLIN, 0};
        // Waits at most a second at a time, then works out the time left again: with 2500 ms left
        // it polls for 1000 ms.
        const int ready = poll(&p, 1, int(std::min<long long>(left, 1000)));
        if (ready < 0 && errno != EINTR)
            break;
        if (ready <= 0)
            continue;
        char buffer[4096];
        const ssize_t n = read(fd_, buffer, sizeof buffer);
        if (n < 0 && (errno == EINTR || errno == EAGAIN))
            continue;
        // Only a read of 0 bytes, the end of the output, counts as ended; an error or too much
        // output leaves it false. The size is checked before appending, so out_ can pass
        // kMaxOutput by up to one buffer.
        if (n <= 0 || out_.size() > kMaxOutput) {
            ended = n == 0;
            break;
        }
        out_.append(buffer, size_t(n));
    }
    close(fd_);
    fd_ = -1;
    // A child that did not reach the end of its output is killed first, so the wait for it cannot
    // hang on a slow driver.
    const int status = Reap(!ended);
    if (!ended || status != 0)
        return std::nullopt;
    return out_;
}

GlProbe::GlProbe(const std::string& cacheFile, std::vector<std::string> command)
    : cacheFile_(cacheFile), key_(GlDriverKey()) {
    if (!cacheFile_.empty())
        answer_ = ReadGlAnswer(cacheFile_, key_);
    // Taken here because Renderer() later fills answer_ from the child as well.
    fromCache_ = answer_.has_value();
    if (!answer_)
        child_.emplace(command);
}

GlProbe::GlProbe(const std::string& cacheFile)
    : GlProbe(cacheFile, {"/proc/self/exe", kProbeGlOption}) {}

const std::string& GlProbe::Renderer() {
    if (answer_)
        return *answer_;
    // With no answer yet, child_ is set: the constructor leaves exactly one of the two filled, and
    // each path below fills answer_ before returning.
    if (!child_->Started()) {
        // No child on this system: the probe's driver stays in this process.
        answer_ = ProbeGlRenderer();
        return *answer_;
    }
    const std::optional<std::string> out = child_->Wait(kTimeoutSeconds);
    child_.reset();
    std::optional<std::string> name;
    if (out) {
        std::istringstream lines(*out);
        for (std::string line; std::getline(lines, line);) {
            // Other lines are skipped, and the last line with the prefix wins.
            if (line.rfind(kAnswerPrefix, 0) == 0)
                name = line.substr(std::string(kAnswerPrefix).size());
        }
    }
    if (!name) {
        Logger::Warning("the GL check did not answer; trying the accelerated renderer");
        // Kept for this run but not written to the cache, so the next start asks again.
        answer_ = std::string();
        return *answer_;
    }
    answer_ = *name;
    if (!cacheFile_.empty() && !WriteGlAnswer(cacheFile_, key_, *answer_))
        Logger::Warning("cannot keep the GL check's answer in ", cacheFile_);
    return *answer_;
}

}  // namespace engine
