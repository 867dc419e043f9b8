// The bottom panel: totals of the held result.
#include "app/app.hpp"

namespace app {

void draw_bottom_panel(const App&) {}

}  // namespace app
