#pragma once

#include "prompts.h"

namespace morvex {

// The prompts of the running program: Qt's message boxes and file dialogs.
class QtPrompts : public Prompts {
public:
    Button message(QWidget* parent, const MessageRequest& request) override;
    std::optional<QString> choose_file(QWidget* parent, const FileRequest& request) override;
    void end_program(int exit_code) override;
};

} // namespace morvex
