#pragma once

namespace tindrel {

// Registers the resources (theme, icons) compiled into the window library. The library is
// static, so nothing registers them unless asked; call once before the first window.
void initResources();

}  // namespace tindrel
