#pragma once

#include <gtest/gtest.h>

#include <string>

#include "test_files.h"

namespace morvex::test {

// A file to save over in a folder of its own, with the bytes it holds before
// the save and the bytes the save writes.
class SaveFixture : public ::testing::Test {
protected:
    TempDir dir;
    std::string target = dir.file("Mission.ini");
    const std::string old_bytes = document_bytes(50, 'o');
    const std::string new_bytes = document_bytes(60, 'n');
};

} // namespace morvex::test
