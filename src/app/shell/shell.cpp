#include "app/shell/shell.hpp"

namespace app::shell {

bool run(const std::string&, const WindowOptions&, const std::function<App()>&) { return false; }

}  // namespace app::shell
