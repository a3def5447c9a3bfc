#pragma once

// How the file layer's errors become the failures the program reports; for
// the reading and saving code of this folder.

#include "file_system.h"
#include "mission_document.h"

namespace morvex {

FileFailure make_failure(FailureKind kind, const fs::Error& error = {});
// A failure of writing or placing a file.
FileFailure write_failure(const fs::Error& error);
// The failure for a name that holds no regular file.
FileFailure not_regular(fs::FileKind kind);

} // namespace morvex
