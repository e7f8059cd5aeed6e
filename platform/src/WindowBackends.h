// Backend factories of plat::Window (internal to the platform layer).
#pragma once

#include <memory>
#include <string>

#include "platform/Window.h"

namespace plat::detail {

std::unique_ptr<Window> CreateSdlWindow(const WindowOptions& options, std::string& error);
std::unique_ptr<Window> CreateNullWindow(const WindowOptions& options);
bool SdlDesktopResolution(int& width, int& height);

// Registers the open main window (null to forget it).
void SetMainWindow(Window* w);

}  // namespace plat::detail
