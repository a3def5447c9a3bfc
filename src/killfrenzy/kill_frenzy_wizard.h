#pragma once

#include <vector>

#include <QDialog>
#include <QString>

#include "level.h"

namespace morvex {

class Prompts;

// The four-step Kill Frenzy wizard (modeless). Finish writes the kill frenzy
// into the attached document and level, then reports the new objects so the
// window can show their icons.
class KillFrenzyWizard : public QDialog {
    Q_OBJECT
public:
    KillFrenzyWizard(QWidget* parent, MissionDocument& doc, LevelState& level, QString install_dir,
                     Prompts& prompts);

signals:
    // Emitted after Finish wrote the frenzy: the objects to place icons for.
    void objectsAdded(const std::vector<morvex::ScannedObject>& objects);
};

} // namespace morvex
