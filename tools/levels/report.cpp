#include <iostream>

#include "commands.h"

namespace tools {
int Report(const Args&) {
    std::cerr << "report: not built yet\n";
    return 2;
}
}  // namespace tools
