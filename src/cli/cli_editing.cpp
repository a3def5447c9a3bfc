#include "cli_support.h"

namespace morvex::cli {

int cmd_insert(Args) { return fail("insert: not built yet"); }
int cmd_delete(Args) { return fail("delete: not built yet"); }
int cmd_move(Args) { return fail("move: not built yet"); }

} // namespace morvex::cli
