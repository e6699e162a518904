#pragma once
// Every window library of the main program, put into the window registry. The
// program and the test that walks a clerk's day register the same set.
namespace tav {
class WindowRegistry;

// Each library's windows go in explicitly: a self-registering object in a static
// library would be dropped by the linker.
void registerProgramWindows(WindowRegistry &registry);

} // namespace tav
