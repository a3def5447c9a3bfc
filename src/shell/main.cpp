// morvex2: the mission editor's window. The whole command line is one path.
#include <QApplication>

#include "application_font.h"
#include "level.h"
#include "main_window.h"
#include "qt_prompts.h"

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("Morvex"));
    QCoreApplication::setApplicationName(QStringLiteral("Morvex"));
    morvex::use_application_font();

    // A path with blanks may arrive split into several arguments; joined with
    // single spaces they are the path again. They are taken as the bytes the
    // system gave, so that a name that is no valid UTF-8 still opens.
    const std::string command_line = morvex::command_line_of(argc, argv);

    morvex::DocumentSession session;
    morvex::QtPrompts prompts;
    morvex::AppState app;
    app.prompts = &prompts;
    morvex::start_program(app, command_line);

    morvex::MainWindow window(session, app);
    window.start_up();
    return application.exec();
}
