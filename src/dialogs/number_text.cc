#include "dialogs/number_text.h"

namespace dialogs {

// Placeholder until the search panel lands.
std::string NumberText(engine::Extended x, int n) {
  (void)x;
  return std::string(static_cast<std::size_t>(n), '?');
}

}  // namespace dialogs
