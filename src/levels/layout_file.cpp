#include "engine/core/bounded_file.h"
#include "levels/layout_text.h"

namespace levels {

LayoutResult CompileLayoutFile(const std::string& path) {
    const engine::FileText file = engine::ReadBoundedFile(path, kMaxLayoutFileBytes);
    if (!file.Ok()) {
        LayoutResult result;
        result.errors.push_back({path, 0, 0, file.what});
        return result;
    }
    return CompileLayout(file.text, path);
}

}  // namespace levels
