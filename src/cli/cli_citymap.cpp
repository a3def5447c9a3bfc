#include "cli_support.h"

namespace morvex::cli {

int cmd_render_map(Args) { return fail("render-map: not built yet"); }

} // namespace morvex::cli
