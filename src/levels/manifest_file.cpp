/*
 * Loads a manifest from disk: a size-capped read, then ParseManifest, with the path naming the
 * file in parse errors.
 */
#include "engine/core/bounded_file.h"
#include "levels/manifest.h"

namespace levels {

std::optional<Manifest> ReadManifest(const std::string& path, std::string* error) {
    const engine::FileText file = engine::ReadBoundedFile(path, kMaxManifestBytes);
    if (!file.Ok()) {
        if (error)
            *error = file.Error();
        return std::nullopt;
    }
    return ParseManifest(file.text, path, error);
}

}  // namespace levels
