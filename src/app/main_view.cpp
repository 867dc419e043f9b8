// The central view: welcome, progress, empty and chart screens.
#include "app/app.hpp"

namespace app {

void draw_main_view(App&, ActionSlot&, FrameRequests&) {}

}  // namespace app
