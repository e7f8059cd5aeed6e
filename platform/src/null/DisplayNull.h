/*
 * Declares the null display's factory; the caller owns what it returns.
 */
#pragma once

#include "platform/Display.h"

namespace plat::null {
std::unique_ptr<Display> CreateNullDisplay();
}
