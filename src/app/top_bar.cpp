// The top panel: drive buttons, folder picker, chart kind, colouring.
#include "app/app.hpp"

namespace app {

void draw_top_panel(App&, ActionSlot&) {}

}  // namespace app
