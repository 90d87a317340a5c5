// The process environment, read through one narrow door.
#include "platform/base/environment.h"

#include <cstdlib>

namespace dalwick::platform {

std::optional<std::string> ProcessEnvironment::Get(std::string_view name) const {
  // getenv needs a terminated string, which a view does not promise, hence the copy.
  const char* value = std::getenv(std::string(name).c_str());
  // Unset gives nullopt; set but empty gives an empty string.
  if (value == nullptr) return std::nullopt;
  return std::string(value);
}

std::optional<std::string> MapEnvironment::Get(std::string_view name) const {
  auto it = vars_.find(name);
  if (it == vars_.end()) return std::nullopt;
  return it->second;
}

}  // namespace dalwick::platform
