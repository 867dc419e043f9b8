// The context menu of list rows and of the chart.
#include "app/app.hpp"

namespace app {

void node_context_menu(const scan::ScanResult&, std::optional<scan::NodeIndex>, scan::NodeIndex,
                       ActionSlot&) {}

}  // namespace app
