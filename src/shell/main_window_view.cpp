/*
 * Works the View menu on the map canvas: the background picture, the zoom, the grid and which
 * objects are drawn. The grid and object commands read their new state from the menu item's own
 * check mark, so the mark must be right before they run. Background and zoom go the other way: the
 * canvas is changed first and the marks are set to match, with zoom_mark_ holding the zoom in
 * force. A picture file the user picks is read under a wait cursor, and one that fails leaves the
 * present background alone.
 */
#include "main_window.h"

#include <QImage>

#include "city_picture.h"
#include "free_memory.h"
#include "main_window_parts.h"
#include "map_canvas.h"
#include "picture_reader.h"
#include "prompts.h"
#include "shell_settings.h"

namespace morvex {

using namespace window_parts;

namespace {

// Labels and patterns alternate between the bars, five pairs in all; a label without its pattern
// would shift every pair after it.
const QString picture_filter = QStringLiteral(
    "All Picture Files |*.Bmp;*.Dib;*.wmf;*.emf;*.ico;*.cur|Bitmaps(*.bmp;*.dib)|*.bmp;*.dib|"
    "Metafiles(*.Wmf;*.Emf)|*.wmf;*.emf|Icons(*.Ico;*.Cur)|*.ico;*.cur|All Files(*.*)|*.*");

} // namespace

// -- View menu -------------------------------------------------------------------

bool MainWindow::view_menu_usable() const { return action(QStringLiteral("view_menu"))->isEnabled(); }
bool MainWindow::edit_menu_usable() const { return action(QStringLiteral("edit_menu"))->isEnabled(); }

// Makes the four items act as one radio group: each is compared with `marked` by pointer, so
// setting one mark clears the other three.
void MainWindow::set_background_marks(QAction* marked) {
    for (const char* name : {"nyc_back_view_menu", "sanb_back_view_menu", "miami_back_view_menu", "none_back_view_menu"}) {
        QAction* item = action(QLatin1String(name));
        item->setChecked(item == marked);
    }
}

void MainWindow::set_city_background(const QString& picture) {
    // A picture rendered from the user's own copy of the game's city map comes
    // before the placeholder we ship. A missing or unreadable picture leaves
    // the map on the window's grey.
    const QImage image = read_picture_file(to_path(user_city_picture(picture).value_or(install_path(app_.install_dir, picture)))).image;
    if (image.isNull()) canvas_->clear_background();
    else canvas_->set_background(image);
    // A name that is neither of these two falls to the nyc item. The mark follows the name asked
    // for, even when its picture could not be read and the canvas was cleared.
    const char* name = picture == sanb_picture    ? "sanb_back_view_menu"
                       : picture == miami_picture ? "miami_back_view_menu"
                                                  : "nyc_back_view_menu";
    set_background_marks(action(QLatin1String(name)));
}

void MainWindow::no_background_command() {
    canvas_->clear_background();
    set_background_marks(action(QStringLiteral("none_back_view_menu")));
}

void MainWindow::other_background_command() {
    FileRequest request;
    request.mode = FileRequest::Mode::open;
    request.title = QStringLiteral("Load Background Picture");
    request.filter = picture_filter;
    const std::optional<QString> chosen = app_.prompts->choose_file(this, request);
    // Nothing chosen: the background and the marks stay as they were.
    if (!chosen) return;
    PictureRead read;
    {
        // The inner block ends the wait cursor before a message can open below.
        BusyPointer busy(Qt::WaitCursor);
        read = read_picture_file(to_path(*chosen));
    }
    if (!read.ok()) {
        // 53: the file is gone; 481: it is not a picture this program can read
        // (metafiles among them), nor one it can read whole.
        const int number = read.failure == PictureFailure::no_such_file ? 53 : 481;
        inform(QStringLiteral("An error has occured while trying to load that picture(%1). Try loading it "
                              "in to paintbrush before trying again")
                   .arg(number));
        return;
    }
    canvas_->set_background(read.image);
}

void MainWindow::game_map_background_command() {
    FileRequest request;
    request.mode = FileRequest::Mode::open;
    request.title = QStringLiteral("Open A Game Map File");
    request.filter = QStringLiteral("City map files (*.cmp)|*.cmp");
    const std::optional<QString> chosen = app_.prompts->choose_file(this, request);
    if (!chosen) return;
    CityPictureImport imported;
    {
        BusyPointer busy(Qt::WaitCursor);
        imported = import_city_map_picture(*chosen);
    }
    if (!imported.ok()) {
        inform(QStringLiteral("That city map file could not be read: %1").arg(imported.error));
        return;
    }
    // As with Other..., no mark changes: the picture is shown as it is.
    canvas_->set_background(imported.picture);
}

// Sets the marks from zoom_mark_ alone, whatever the items show now. With zoom_mark_ at 2 the
// items become off, on, off.
void MainWindow::apply_zoom_marks() {
    const int zoom = zoom_mark_;
    action(QStringLiteral("one_zoom_view_menu"))->setChecked(zoom == 1);
    action(QStringLiteral("two_zoom_view_menu"))->setChecked(zoom == 2);
    action(QStringLiteral("four_zoom_view_menu"))->setChecked(zoom == 4);
}

void MainWindow::zoom_command(int factor) {
    // Choosing a checkable item has already flipped its mark, so even a refused command must put
    // the marks back.
    if (!view_menu_usable()) return apply_zoom_marks();
    // The selection is dropped even when the chosen zoom is the one in force.
    canvas_->select_none();
    if (zoom_mark_ != factor) {
        canvas_->apply_zoom(factor);
        zoom_mark_ = factor;
        // What the last zoom's layout and paint left free.
        return_free_memory();
    }
    apply_zoom_marks();
}

void MainWindow::grid_command() {
    QAction* grid = action(QStringLiteral("grid_view_menu"));
    canvas_->set_grid_shown(grid->isChecked());
    // The canvas's view keeps a grid flag of its own; both are written from the same mark so they
    // agree.
    canvas_->view().grid_shown = grid->isChecked();
}

// The item's check mark has already been inverted when this runs.
void MainWindow::kind_command(ObjectKind kind) {
    // Finds the menu item that belongs to `kind`; a kind with no entry in kind_items changes
    // nothing.
    for (const KindItem& item : kind_items)
        if (item.kind == kind) canvas_->set_kind_visible(kind, action(QLatin1String(item.name))->isChecked());
}

void MainWindow::others_command() {
    const bool shown = action(QStringLiteral("others_objects_view_menu"))->isChecked();
    canvas_->set_others_visible(shown);
    store_others_shown(shown);
}

void MainWindow::all_objects_command() {
    for (const KindItem& item : kind_items) {
        QAction* entry = action(QLatin1String(item.name));
        if (entry->isChecked()) continue;
        // setChecked does not emit triggered, so kind_command is called by hand. The mark has to
        // be set first, because kind_command reads it back to decide what to show.
        entry->setChecked(true);
        kind_command(item.kind);
    }
}

void MainWindow::no_objects_command() {
    for (const KindItem& item : kind_items) {
        QAction* entry = action(QLatin1String(item.name));
        // Kinds already hidden are skipped, so the canvas is told only of real changes.
        if (!entry->isChecked()) continue;
        entry->setChecked(false);
        kind_command(item.kind);
    }
}

} // namespace morvex
