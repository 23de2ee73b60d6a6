/*
 * Looks for the window's module in two places worked out from the running program's path, loads it
 * with dlopen and returns the WindowModule it exports.
 */
#include "host/programs/window_module_loader.hpp"

#include <dlfcn.h>

#include <filesystem>
#include <stdexcept>
#include <string>
#include <system_error>

#ifndef DRAVEL_MODULE_DIR
// Taken from the parent of the program's folder: for /opt/x/bin/dravel, /opt/x/lib/dravel.
#define DRAVEL_MODULE_DIR "lib/dravel"
#endif

namespace dravel {

const WindowModule& load_window_module() {
  std::error_code error;
  const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error).parent_path();
  const std::filesystem::path places[] = {program / window_module_file,
                                          program.parent_path() / DRAVEL_MODULE_DIR / window_module_file};
  for (const std::filesystem::path& place : places) {
    // Only a file not found leads on to the second place; one that is there but does not load
    // throws.
    if (!std::filesystem::exists(place, error)) continue;
    // Every symbol bound now: a module from another build fails here, not mid-run.
    void* module = dlopen(place.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!module) throw std::runtime_error(std::string("cannot load the window's module: ") + dlerror());
    const auto* entry = static_cast<const WindowModule*>(dlsym(module, window_module_symbol));
    if (!entry) throw std::runtime_error("cannot load the window's module: " + place.string() + " is not one");
    // The module is not closed again, so the reference stays good.
    return *entry;
  }
  throw std::runtime_error(std::string("cannot find the window's module, ") + window_module_file + ", in " +
                           places[0].parent_path().string() + " or " + places[1].parent_path().string());
}

}  // namespace dravel
