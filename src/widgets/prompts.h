#pragma once

#include <optional>

#include <QString>

class QWidget;

namespace morvex {

// Every message box and file dialog of the program goes through this interface,
// so that tests can answer them with scripted choices and read their texts.
enum class Button { ok, yes, no, cancel };
// save_anyway_cancel: "Save anyway (its changes are lost)", answered as yes, and Cancel.
enum class ButtonSet { ok, yes_no, yes_no_cancel, save_anyway_cancel };
enum class MessageIcon { none, information, exclamation, critical };

struct MessageRequest {
    QString text;
    QString title = QStringLiteral("Morvex2");
    ButtonSet buttons = ButtonSet::ok;
    MessageIcon icon = MessageIcon::none;
    Button default_button = Button::ok;
};

struct FileRequest {
    enum class Mode { open, save };
    Mode mode = Mode::open;
    QString title;
    // The filter as the program states it: display text and pattern pairs
    // separated by "|", e.g. "Mission.ini files (*.ini)|*.ini".
    QString filter;
    QString initial_path;
};

class Prompts {
public:
    virtual ~Prompts() = default;
    // Shows a message box and returns the button pressed.
    virtual Button message(QWidget* parent, const MessageRequest& request) = 0;
    // Shows a file dialog; nothing when the user cancels it. Open dialogs only
    // return existing files; save dialogs have asked before replacing a file.
    virtual std::optional<QString> choose_file(QWidget* parent, const FileRequest& request) = 0;
    // Ends the program at once (tests only record that it would have ended).
    virtual void end_program(int exit_code) = 0;
};

// "Name (*.a;*.b)|*.a;*.b|..." in the form Qt's file dialogs take.
QString qt_file_filter(const QString& filter);

} // namespace morvex
