// Draws the kill frenzy wizard's pictures: the side picture that is built into
// the wizard and the two style pictures that lie in the images folder. Not part
// of the build; run it by hand when a picture should change:
//   g++ -std=c++20 -fPIC draw_pictures.cpp $(pkg-config --cflags --libs Qt6Gui) -o draw_pictures
//   QT_QPA_PLATFORM=offscreen ./draw_pictures <repository root>
#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>

namespace {

// A car seen from above, nose up, centred on (cx, cy).
void draw_car(QPainter& p, double cx, double cy, double w, double h, QColor body) {
    p.save();
    p.translate(cx, cy);
    p.setPen(QPen(QColor(20, 20, 20), 1));
    p.setBrush(QColor(25, 25, 25)); // wheels
    for (double sx : {-1.0, 1.0})
        for (double sy : {-0.3, 0.3})
            p.drawRect(QRectF(sx * w / 2 - 2.5, sy * h - 4, 5, 8));
    p.setBrush(body);
    p.drawRoundedRect(QRectF(-w / 2, -h / 2, w, h), 5, 5);
    p.setBrush(QColor(120, 170, 210)); // windscreen and rear window
    p.drawRoundedRect(QRectF(-w / 2 + 3, -h / 2 + h * 0.22, w - 6, h * 0.14), 2, 2);
    p.drawRoundedRect(QRectF(-w / 2 + 4, h / 2 - h * 0.24, w - 8, h * 0.1), 2, 2);
    p.setBrush(body.darker(130)); // roof
    p.drawRect(QRectF(-w / 2 + 4, -h / 2 + h * 0.38, w - 8, h * 0.34));
    p.setBrush(QColor(255, 240, 150)); // headlights
    p.drawEllipse(QRectF(-w / 2 + 2, -h / 2 + 1, 4, 3));
    p.drawEllipse(QRectF(w / 2 - 6, -h / 2 + 1, 4, 3));
    p.restore();
}

QImage side_picture() {
    QImage image(110, 250, QImage::Format_RGB888);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient sky(0, 0, 0, 250);
    sky.setColorAt(0, QColor(40, 10, 10));
    sky.setColorAt(1, QColor(70, 70, 75));
    p.fillRect(image.rect(), sky);
    // Road with lane marks behind the cars.
    p.fillRect(QRectF(18, 62, 74, 188), QColor(55, 55, 60));
    p.setPen(QPen(QColor(230, 230, 230), 2, Qt::DashLine));
    p.drawLine(QPointF(55, 64), QPointF(55, 250));
    p.setPen(QPen(QColor(200, 200, 200), 1));
    p.drawLine(QPointF(18, 62), QPointF(18, 250));
    p.drawLine(QPointF(92, 62), QPointF(92, 250));
    QFont font("DejaVu Sans", 15, QFont::Black);
    p.setFont(font);
    for (auto [text, y] : {std::pair{"Kill", 24}, std::pair{"Frenzy!", 50}}) {
        QPainterPath path;
        QFontMetricsF metrics(font);
        path.addText((110 - metrics.horizontalAdvance(text)) / 2, y, font, text);
        p.setPen(QPen(QColor(10, 10, 10), 3));
        p.setBrush(Qt::NoBrush);
        p.drawPath(path);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(250, 200, 30));
        p.drawPath(path);
    }
    draw_car(p, 36, 100, 22, 40, QColor(200, 30, 30));
    draw_car(p, 74, 150, 22, 40, QColor(40, 110, 220));
    draw_car(p, 36, 205, 22, 40, QColor(240, 240, 240));
    return image;
}

QImage powerup_picture() {
    QImage image(64, 64, QImage::Format_RGB888);
    image.fill(QColor(70, 70, 75));
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    // A glowing crate with a gun on it, the way weapon pick-ups lie in the street.
    QRadialGradient glow(32, 32, 30);
    glow.setColorAt(0, QColor(255, 230, 90));
    glow.setColorAt(1, QColor(70, 70, 75));
    p.setPen(Qt::NoPen);
    p.setBrush(glow);
    p.drawEllipse(QRectF(2, 2, 60, 60));
    p.setPen(QPen(QColor(30, 30, 30), 2));
    p.setBrush(QColor(90, 130, 60));
    p.drawRoundedRect(QRectF(12, 14, 40, 36), 4, 4);
    p.setBrush(QColor(35, 35, 40));
    p.setPen(QPen(QColor(10, 10, 10), 1));
    p.drawRect(QRectF(16, 25, 32, 7));       // barrel and body
    p.drawRect(QRectF(20, 32, 6, 11));       // grip
    p.drawRect(QRectF(31, 32, 5, 8));        // magazine
    p.drawRect(QRectF(44, 23, 3, 3));        // front sight
    return image;
}

QImage tank_picture() {
    QImage image(64, 64, QImage::Format_RGB888);
    image.fill(QColor(70, 70, 75));
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(15, 15, 15), 1));
    p.setBrush(QColor(30, 30, 30)); // tracks
    p.drawRect(QRectF(14, 12, 8, 44));
    p.drawRect(QRectF(42, 12, 8, 44));
    p.setPen(QPen(QColor(80, 80, 80), 1));
    for (int y = 14; y < 56; y += 4) {
        p.drawLine(QPointF(15, y), QPointF(21, y));
        p.drawLine(QPointF(43, y), QPointF(49, y));
    }
    p.setPen(QPen(QColor(20, 30, 15), 1));
    p.setBrush(QColor(85, 105, 55)); // hull
    p.drawRect(QRectF(20, 16, 24, 38));
    p.setBrush(QColor(65, 85, 40)); // turret and gun, pointing up
    p.drawRect(QRectF(30, 2, 4, 22));
    p.drawEllipse(QRectF(23, 24, 18, 18));
    return image;
}

} // namespace

int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    if (argc < 2) return 2;
    const QString root = QString::fromLocal8Bit(argv[1]);
    bool ok = side_picture().save(root + "/src/killfrenzy/pictures/kill_frenzy_side.bmp", "BMP");
    ok = powerup_picture().save(root + "/images/powerup.bmp", "BMP") && ok;
    ok = tank_picture().save(root + "/images/tank.bmp", "BMP") && ok;
    return ok ? 0 : 1;
}
