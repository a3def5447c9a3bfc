#pragma once

// Prompts answered from a script, for widget tests: every message and file
// dialog is recorded, and answered with the next scripted choice.
#include <deque>
#include <optional>
#include <stdexcept>
#include <vector>

#include "prompts.h"

namespace morvex::test {

class ScriptedPrompts : public Prompts {
public:
    std::vector<MessageRequest> messages;
    std::vector<FileRequest> file_requests;
    std::deque<Button> answers;                     // for messages that ask something
    std::deque<std::optional<QString>> chosen_files; // nothing = the user cancels
    std::optional<int> ended_with;

    Button message(QWidget*, const MessageRequest& request) override {
        messages.push_back(request);
        if (request.buttons == ButtonSet::ok) return Button::ok;
        if (answers.empty()) throw std::logic_error("unscripted question: " + request.text.toStdString());
        Button answer = answers.front();
        answers.pop_front();
        return answer;
    }
    std::optional<QString> choose_file(QWidget*, const FileRequest& request) override {
        file_requests.push_back(request);
        if (chosen_files.empty()) throw std::logic_error("unscripted file dialog: " + request.title.toStdString());
        auto chosen = chosen_files.front();
        chosen_files.pop_front();
        return chosen;
    }
    void end_program(int exit_code) override { ended_with = exit_code; }

    QStringList texts() const {
        QStringList all;
        for (const auto& m : messages) all << m.text;
        return all;
    }
};

} // namespace morvex::test
