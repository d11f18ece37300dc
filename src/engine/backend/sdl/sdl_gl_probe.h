#pragma once

#include <string>

namespace engine {

// The GL renderer string of the display's default GL ("llvmpipe (LLVM 15.0.6, 256 bits)"), from a
// hidden throwaway window; empty when there is no GL.
std::string ProbeGlRenderer();

// True for GL implementations that rasterise on the CPU, where SDL's own software renderer is
// faster than going through GL.
bool IsCpuRasteriser(const std::string& glRenderer);

}  // namespace engine
