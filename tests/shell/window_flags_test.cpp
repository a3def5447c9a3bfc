// Each window asks the window system for exactly the title-bar buttons it is
// meant to have: the fixed dialogs for none at all (no minimise, maximise or
// close button, no system menu), so a window manager that honours the request
// draws a bare title bar. The fixed ones also ask for a thin fixed border.
#include <map>

#include <gtest/gtest.h>

#include "all_windows.h"

namespace morvex {
namespace {

constexpr Qt::WindowFlags title_only = Qt::CustomizeWindowHint | Qt::WindowTitleHint;
constexpr Qt::WindowFlags fixed = Qt::MSWindowsFixedSizeDialogHint;

TEST(WindowFlags, EachWindowAsksForExactlyItsTitleBarButtons) {
    const std::map<QString, Qt::WindowFlags> expected = {
        {QStringLiteral("Form3"), Qt::Dialog | title_only | fixed},  // the level chooser
        {QStringLiteral("Form2"), Qt::Dialog | title_only},          // Properties, sizable
        {QStringLiteral("Form6"), Qt::Dialog | title_only | fixed},  // Map Properties
        {QStringLiteral("Form12"), Qt::Dialog | title_only | fixed}, // the kill frenzy wizard
        {QStringLiteral("Form4"), Qt::Dialog | title_only | fixed},  // About
        {QStringLiteral("Form11"), Qt::Dialog | title_only},         // Program Code, sizable
        {QStringLiteral("Form10"), Qt::Tool | title_only | fixed},   // Processing Status
    };
    test::Windows windows;
    int checked = 0;
    for (const auto& window : windows.all) {
        const auto found = expected.find(window->objectName());
        if (found == expected.end()) continue;
        ++checked;
        EXPECT_EQ(window->windowFlags(), found->second) << window->objectName().toStdString();
        EXPECT_EQ(window->minimumSize() == window->maximumSize(), bool(found->second & fixed))
            << window->objectName().toStdString() << ": a fixed window cannot be sized";
    }
    EXPECT_EQ(checked, static_cast<int>(expected.size()));
}

} // namespace
} // namespace morvex
