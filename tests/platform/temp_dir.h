/*
 * Gives a test its own directory on disk and reads or writes whole files in it by name, byte for
 * byte.
 */
#pragma once

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace tests {

// A fresh directory under the system temp dir, removed with everything in it at the end.
class TempDir {
public:
    TempDir() {
        std::string pattern = (std::filesystem::temp_directory_path() / "tiletray-XXXXXX").string();
        // mkdtemp replaces the X's in place, so pattern then holds the real path; on failure path_
        // stays empty.
        if (mkdtemp(pattern.data()))
            path_ = pattern;
    }
    ~TempDir() {
        std::error_code ec;
        // The error code keeps a failed removal from throwing out of the destructor.
        if (!path_.empty())
            std::filesystem::remove_all(path_, ec);
    }
    // A copy would remove the directory while the other object still used it.
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::string& Path() const { return path_; }
    std::string File(const std::string& name) const { return path_ + "/" + name; }

    void Write(const std::string& name, const std::string& content) const {
        std::ofstream(File(name), std::ios::binary | std::ios::trunc) << content;
    }
    // A missing file reads as an empty string.
    std::string Read(const std::string& name) const {
        std::ifstream in(File(name), std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }

private:
    std::string path_;
};

}  // namespace tests
