#pragma once

#include <string>

#include "engine/render/pixel_image.h"

namespace engine {

// Reads a PNG file into memory (tests and tools look at screenshots with it).
bool LoadPng(const std::string& path, PixelImage* out, std::string* error);

}  // namespace engine
