// Placeholder until the wizard lands.
#include "kill_frenzy_wizard.h"

namespace morvex {

KillFrenzyWizard::KillFrenzyWizard(QWidget* parent, MissionDocument&, LevelState&, QString, Prompts&)
    : QDialog(parent) {}

} // namespace morvex
