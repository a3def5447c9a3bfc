// main() of the widget tests: an offscreen QApplication with the program's own
// font, and settings that live in a private folder, never in the user's own.
#include <cstdlib>
#include <filesystem>

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QSettings>
#include <QStandardPaths>

#include "application_font.h"
#include "test_files.h"

int main(int argc, char** argv) {
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    const std::string home = morvex::test::make_temp_folder("morvex-home-").string();
    // Qt's test mode keeps data under $HOME/.qttest: that home is ours too.
    qputenv("HOME", QByteArray::fromStdString(home));
    qputenv("XDG_CONFIG_HOME", QByteArray::fromStdString(home + "/config"));
    qputenv("XDG_DATA_HOME", QByteArray::fromStdString(home + "/data"));
    QStandardPaths::setTestModeEnabled(true);
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, QString::fromStdString(home + "/config"));
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, QString::fromStdString(home + "/config"));
#ifdef _WIN32
    // The native settings there are the registry, which every test would share:
    // the program's settings take the default format.
    QSettings::setDefaultFormat(QSettings::IniFormat);
#endif

    QApplication app(argc, argv);
#ifdef _WIN32
    // There Qt's data folders are the user's own, shared by every test process
    // that runs at the same time (test mode only adds "qttest" to them): each
    // process keeps its data under a name of its own, removed at the end.
    QCoreApplication::setApplicationName(QCoreApplication::applicationName() + QLatin1Char('-') +
                                         QString::number(QCoreApplication::applicationPid()));
    const QString data = QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation);
#endif
    morvex::use_application_font();
    testing::InitGoogleTest(&argc, argv);
    const int result = RUN_ALL_TESTS();
    std::error_code ignored;
    std::filesystem::remove_all(home, ignored);
#ifdef _WIN32
    QDir(data).removeRecursively();
#endif
    return result;
}
