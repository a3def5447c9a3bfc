#include <gtest/gtest.h>

#include "prompts.h"

namespace morvex {
namespace {

TEST(QtFileFilter, NamesKeepTheirTextAndTakeThePatternsAfterTheBar) {
    EXPECT_EQ(qt_file_filter(QStringLiteral("Mission.ini files (*.ini)|*.ini")), QStringLiteral("Mission.ini files (*.ini)"));
    EXPECT_EQ(qt_file_filter(QStringLiteral("City map files (*.cmp)|*.cmp")), QStringLiteral("City map files (*.cmp)"));
    EXPECT_EQ(qt_file_filter(QStringLiteral("All Picture Files |*.Bmp;*.Dib|Bitmaps(*.bmp;*.dib)|*.bmp;*.dib|"
                                            "All Files(*.*)|*.*")),
              QStringLiteral("All Picture Files (*.Bmp *.Dib);;Bitmaps (*.bmp *.dib);;All Files (*.*)"));
}

} // namespace
} // namespace morvex
