/*
 * Shows the built-in help page in a browser that fills the whole dialog; the dialog is not modal,
 * so the editor stays usable while the page is being read.
 */
#include "help_window.h"

#include <QTextBrowser>
#include <QVBoxLayout>

namespace morvex {

HelpWindow::HelpWindow(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("help_window"));
    setWindowTitle(QStringLiteral("Morvex2 Help"));
    setModal(false);
    browser_ = new QTextBrowser(this);
    browser_->setObjectName(QStringLiteral("help_browser"));
    browser_->setOpenExternalLinks(false);
    browser_->setSource(QUrl(QStringLiteral("qrc:/morvex2/help/morvex2_help.html")));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(browser_);
    resize(660, 600);
}

} // namespace morvex
