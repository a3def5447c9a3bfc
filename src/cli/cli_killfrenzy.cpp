#include "cli_support.h"

namespace morvex::cli {

int cmd_kill_frenzy(Args) { return fail("kill-frenzy: not built yet"); }

} // namespace morvex::cli
