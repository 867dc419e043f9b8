// The side panel: the children of the folder on view.
#include "app/app.hpp"

namespace app {

void draw_side_panel(App&, ActionSlot&) {}

}  // namespace app
