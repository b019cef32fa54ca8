// Draws the program's icons and bitmaps at build time into PNG files that the
// Qt resource then carries. Usage: korven_draw_images OUTPUT_FOLDER
#include <QDir>
#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <cstdio>
#include <functional>

#include "Pictures.h"

namespace {

// Both the ground of the tool-bar strips and the whole of bitmap166.png, so the two stay alike
// when it changes.
const QColor kBar(232, 232, 232);   // bar colour, also the tool-bar mask colour

QImage blank(int w, int h, QColor fill = Qt::transparent) {
    QImage image(w, h, QImage::Format_ARGB32);
    // A new QImage holds undefined pixels, so the fill is needed even for a transparent picture.
    image.fill(fill);
    return image;
}

// The USB card seen from above: body, plug and a status light.
void drawCard(QPainter& p, QColor body, QColor light) {
    // Coordinates are for a 32-unit square under whatever transform the caller has set;
    // programIcon relies on this to scale and shift the card. The painter is left with no pen and
    // the light's brush, so whoever draws next must set its own.
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(60, 60, 60), 1));
    p.setBrush(QColor(190, 190, 195));
    p.drawRect(QRectF(2.5, 12.5, 7, 8));                       // plug
    QLinearGradient g(0, 8, 0, 25);
    g.setColorAt(0, body.lighter(140));
    g.setColorAt(1, body);
    p.setBrush(g);
    p.drawRoundedRect(QRectF(9.5, 8.5, 20, 16), 4, 4);         // body
    p.setPen(Qt::NoPen);
    p.setBrush(light);
    p.drawEllipse(QPointF(24, 16.5), 2.6, 2.6);                // light
}

QImage cardIcon(QColor body, QColor light, const std::function<void(QPainter&)>& extra = {}) {
    QImage image = blank(32, 32);
    QPainter p(&image);
    drawCard(p, body, light);
    // Runs after the card so that the mark lies over it. Calling an empty std::function would
    // throw, hence the test.
    if (extra)
        extra(p);
    return image;
}

void drawSlash(QPainter& p) {
    p.setPen(QPen(QColor(220, 20, 20), 3, Qt::SolidLine, Qt::RoundCap));
    // drawCard leaves the light's brush set, which would fill the ring and hide the card behind
    // it.
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(QPointF(22, 22), 8, 8);
    // The ends are 5.5 off the centre each way, about 7.8 along the diagonal, so they just meet
    // the ring of radius 8.
    p.drawLine(QPointF(16.5, 27.5), QPointF(27.5, 16.5));
}

void drawWaves(QPainter& p, QColor colour) {
    p.setPen(QPen(colour, 2, Qt::SolidLine, Qt::RoundCap));
    p.setBrush(Qt::NoBrush);
    // Qt counts angles in sixteenths of a degree, anticlockwise from three o'clock. Each arc runs
    // from 200 to 300 degrees about (26, 5), with radii 4, 7 and 10, and so bulges down and to the
    // left.
    for (int r = 4; r <= 10; r += 3)
        p.drawArc(QRectF(26 - r, 5 - r, 2 * r, 2 * r), 200 * 16, 100 * 16);
}

void drawBell(QPainter& p) {
    p.setPen(QPen(QColor(120, 70, 0), 1));
    p.setBrush(QColor(255, 200, 0));
    QPainterPath bell;
    bell.moveTo(14, 30);
    bell.cubicTo(14, 18, 15, 15, 22, 15);
    bell.cubicTo(29, 15, 30, 18, 30, 30);
    bell.closeSubpath();
    p.drawPath(bell);
    p.drawEllipse(QPointF(22, 30), 2, 1.5);
}

// Signal strength: five bars in the top 22 rows, the rest transparent.
QImage signalIcon(int bars) {
    QImage image = blank(32, 32);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing, false);
    for (int i = 0; i < 5; ++i) {
        // Heights grow by 4 from 6, and every bar stands on the same base: the first has its top
        // at 15, the second, 10 high, at 11. With bars at 2 these two are green and the other
        // three grey.
        int height = 6 + i * 4;
        QRect bar(3 + i * 5, 21 - height, 4, height);
        p.setPen(QColor(90, 90, 90));
        p.setBrush(i < bars ? QColor(0, 160, 0) : QColor(215, 215, 215));
        // Without antialiasing the one-pixel pen adds a column to the rectangle's width, so it is
        // narrowed by one. The first bar then fills columns 3 to 6 and the next starts at 8,
        // leaving a gap of one.
        p.drawRect(bar.adjusted(0, 0, -1, 0));
    }
    if (bars == 0) {
        // Smoothing was off to keep the upright bars sharp; the slanting cross needs it back.
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(QColor(220, 20, 20), 2));
        p.drawLine(QPointF(20, 2), QPointF(28, 10));
        p.drawLine(QPointF(28, 2), QPointF(20, 10));
    }
    return image;
}

using Glyph = std::function<void(QPainter&, QColor accent)>;

// The seven tool-bar pictures, in button order of tool bar 139.
std::vector<Glyph> toolBarGlyphs() {
    // A glyph's index is its cell in the strip, so reordering the list moves the pictures between
    // buttons. Each draws in a 32 x 32 cell with antialiasing already on, and takes the state's
    // colour from the accent.
    return {
        [](QPainter& p, QColor a) {   // connect device
            drawCard(p, a, QColor(0, 200, 0));
        },
        [](QPainter& p, QColor a) {   // dial-up: a globe
            p.setPen(QPen(a.darker(130), 2));
            p.setBrush(a.lighter(160));
            p.drawEllipse(QPointF(16, 16), 12, 12);
            p.setBrush(Qt::NoBrush);
            p.drawEllipse(QRectF(10, 4, 12, 24));
            p.drawLine(4, 16, 28, 16);
        },
        [](QPainter& p, QColor a) {   // information synchronisation: two arrows around a card
            p.setPen(QPen(a, 3, Qt::SolidLine, Qt::RoundCap));
            p.setBrush(Qt::NoBrush);
            // The arcs cover 30 to 170 and 210 to 350 degrees, leaving gaps at the left and right.
            // The heads below sit at the 170 and 350 degree ends, so both arrows turn
            // anticlockwise.
            p.drawArc(QRectF(4, 4, 24, 24), 30 * 16, 140 * 16);
            p.drawArc(QRectF(4, 4, 24, 24), 210 * 16, 140 * 16);
            p.setPen(Qt::NoPen);
            p.setBrush(a);
            p.drawPolygon(QPolygonF({QPointF(1, 12), QPointF(9, 12), QPointF(5, 18)}));
            p.drawPolygon(QPolygonF({QPointF(23, 20), QPointF(31, 20), QPointF(27, 14)}));
            p.setBrush(QColor(250, 250, 250));
            p.setPen(QPen(QColor(80, 80, 80), 1));
            p.drawRoundedRect(QRectF(11.5, 10.5, 9, 12), 1.5, 1.5);
        },
        [](QPainter& p, QColor a) {   // message centre: an envelope
            p.setPen(QPen(a.darker(140), 1.5));
            p.setBrush(QColor(255, 250, 230));
            p.drawRect(QRectF(4, 8, 24, 17));
            p.drawPolyline(QPolygonF({QPointF(4, 8), QPointF(16, 18), QPointF(28, 8)}));
        },
        [](QPainter& p, QColor a) {   // network selection: a mast
            p.setPen(QPen(a, 2));
            p.drawLine(QPointF(16, 10), QPointF(10, 29));
            p.drawLine(QPointF(16, 10), QPointF(22, 29));
            p.drawLine(QPointF(12, 22), QPointF(20, 22));
            drawWaves(p, a);
        },
        [](QPainter& p, QColor a) {   // PIN management: a padlock
            p.setPen(QPen(a.darker(140), 2.5));
            p.setBrush(Qt::NoBrush);
            // Half an ellipse whose ends fall at (9, 12) and (23, 12); the two lines carry them
            // down to 15, and the body, drawn last from 14, covers the joins.
            p.drawArc(QRectF(9, 4, 14, 16), 0, 180 * 16);
            p.drawLine(QPointF(9, 12), QPointF(9, 15));
            p.drawLine(QPointF(23, 12), QPointF(23, 15));
            p.setPen(QPen(a.darker(160), 1));
            p.setBrush(QColor(230, 180, 40));
            p.drawRoundedRect(QRectF(6, 14, 20, 14), 2, 2);
        },
        [](QPainter& p, QColor a) {   // help: a question mark in a circle
            p.setPen(Qt::NoPen);
            p.setBrush(a);
            p.drawEllipse(QPointF(16, 16), 13, 13);
            QFont font(QStringLiteral("DejaVu Sans"));
            // A size in pixels keeps the mark in proportion to the circle whatever resolution the
            // image reports.
            font.setPixelSize(20);
            font.setBold(true);
            p.setFont(font);
            p.setPen(Qt::white);
            p.drawText(QRect(0, 0, 32, 32), Qt::AlignCenter, QStringLiteral("?"));
        },
    };
}

enum class ButtonState { Normal, Disabled, Hot };

QImage toolBarStrip(ButtonState state) {
    const auto glyphs = toolBarGlyphs();
    QImage strip(32 * int(glyphs.size()), 32, QImage::Format_RGB32);
    strip.fill(kBar);
    QColor accent = state == ButtonState::Hot ? QColor(30, 120, 230) : QColor(40, 90, 170);
    for (size_t i = 0; i < glyphs.size(); ++i) {
        // Drawn apart from the strip so that greying touches the picture alone and not the bar
        // behind it.
        QImage cell = blank(32, 32);
        {
            QPainter p(&cell);
            p.setRenderHint(QPainter::Antialiasing);
            glyphs[i](p, accent);
        }
        if (state == ButtonState::Disabled) {
            for (int y = 0; y < 32; ++y)
                for (int x = 0; x < 32; ++x) {
                    QColor c = cell.pixelColor(x, y);
                    // Squeezes brightness into 150 to 213: black gives 150, white 150 + 63. Even
                    // the lightest part stays darker than the bar's 232. The alpha is kept, so
                    // soft edges still blend and empty pixels stay empty.
                    int grey = 150 + qGray(c.rgb()) / 4;
                    cell.setPixelColor(x, y, QColor(grey, grey, grey, c.alpha()));
                }
        }
        QPainter p(&strip);
        p.drawImage(int(i) * 32, 0, cell);
    }
    return strip;
}

QImage banner() {
    QImage image(380, 110, QImage::Format_RGB888);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient sky(0, 0, 380, 110);
    sky.setColorAt(0, QColor(58, 110, 165));
    sky.setColorAt(1, QColor(150, 190, 225));
    p.fillRect(image.rect(), sky);
    for (int i = 0; i < 4; ++i) {   // radio waves from the lower right
        // Radii go 40, 75, 110, 145 while the alpha falls 70, 58, 46, 34, so the rings fade
        // outwards. Their centre is 10 pixels below the image, and a new painter has no brush, so
        // they stay unfilled.
        p.setPen(QPen(QColor(255, 255, 255, 70 - i * 12), 3));
        p.drawEllipse(QPointF(350, 120), 40 + i * 35, 40 + i * 35);
    }
    QFont title(QStringLiteral("DejaVu Sans"));
    title.setPixelSize(40);
    title.setBold(true);
    p.setFont(title);
    p.setPen(Qt::white);
    p.drawText(QRect(24, 18, 340, 48), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("KORVEN"));
    QFont sub(QStringLiteral("DejaVu Sans"));
    sub.setPixelSize(13);
    p.setFont(sub);
    p.drawText(QRect(26, 66, 340, 20), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("TD-SCDMA / GSM data card companion"));
    return image;
}

// The program's own icon, the same picture at every size (drawn, not
// scaled, so each size is crisp): the card in the program's blue on a light
// tile, with the waves of a connection above it. packaging/korven.svg is the
// same drawing for the scalable size.
QImage programIcon(int size) {
    QImage image = blank(size, size);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.scale(size / 32.0, size / 32.0);
    QLinearGradient tile(0, 0, 0, 32);
    tile.setColorAt(0, QColor(235, 242, 252));
    tile.setColorAt(1, QColor(190, 210, 235));
    p.setPen(QPen(QColor(40, 90, 170), 1));
    p.setBrush(tile);
    p.drawRoundedRect(QRectF(0.5, 0.5, 31, 31), 6, 6);
    // Set after the tile so that only the card and waves move. It acts in the 32-unit grid, so the
    // shift keeps its proportion at every size.
    p.translate(-2, 3);
    drawCard(p, QColor(40, 90, 170), QColor(255, 255, 255));
    p.setPen(QPen(QColor(40, 90, 170), 2, Qt::SolidLine, Qt::RoundCap));
    p.setBrush(Qt::NoBrush);
    // From 30 to 150 degrees, the upper side. The centre's 19.5 is also the middle of the card's
    // body, which puts the waves straight above it.
    for (int r = 3; r <= 9; r += 3) p.drawArc(QRectF(19.5 - r, 6 - r, 2 * r, 2 * r), 30 * 16, 120 * 16);
    return image;
}

bool save(const QImage& image, const QString& folder, const QString& name) {
    if (image.save(folder + QLatin1Char('/') + name, "PNG"))
        return true;
    std::fprintf(stderr, "cannot write %s\n", qPrintable(name));
    return false;
}

} // namespace

int main(int argc, char** argv) {
    // Must come before the application object, which picks its platform when built; offscreen lets
    // the tool run with no display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    // Checked after Qt has taken the options it knows out of argc, so only the remaining words
    // count.
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s OUTPUT_FOLDER\n", argv[0]);
        return 2;
    }
    const QString out = QString::fromLocal8Bit(argv[1]);
    // The result is not looked at: if the folder cannot be made, the saves below fail and report
    // it.
    QDir().mkpath(out);
    bool ok = true;
    // The &= always runs its right side, so one failed file does not stop the others from being
    // tried, yet ok stays false to the end.
    ok &= save(cardIcon(QColor(150, 150, 150), QColor(120, 120, 120), drawSlash), out, QStringLiteral("icon128.png"));
    ok &= save(cardIcon(QColor(40, 90, 170), QColor(0, 220, 0), [](QPainter& p) { drawWaves(p, QColor(0, 160, 0)); }),
               out, QStringLiteral("icon158.png"));
    ok &= save(cardIcon(QColor(40, 90, 170), QColor(255, 160, 0), drawBell), out, QStringLiteral("icon179.png"));
    // Numbers run from icon160, no bars and a red cross, to icon165, all five lit.
    for (int bars = 0; bars <= 5; ++bars)
        ok &= save(signalIcon(bars), out, QStringLiteral("icon%1.png").arg(160 + bars));
    ok &= save(toolBarStrip(ButtonState::Normal), out, QStringLiteral("bitmap130.png"));
    ok &= save(toolBarStrip(ButtonState::Disabled), out, QStringLiteral("bitmap131.png"));
    ok &= save(toolBarStrip(ButtonState::Hot), out, QStringLiteral("bitmap132.png"));
    ok &= save(blank(128, 32, kBar), out, QStringLiteral("bitmap166.png"));
    ok &= save(banner(), out, QStringLiteral("banner.png"));
    // The information window's pictures at 1x and 2x, and the sizing cursors.
    for (int size : {16, 32}) {
        // Category codes go into the file name in hexadecimal, so 0x40000 at size 16 gives
        // category40000_16.png; the commands below use decimal. Whatever loads these files has to
        // build the names the same way.
        for (std::uint32_t code : korven::images::pictureCategories())
            ok &= save(korven::images::categoryPicture(code, size), out,
                       QStringLiteral("category%1_%2.png").arg(code, 0, 16).arg(size));
        for (unsigned command : korven::images::pictureCommands())
            ok &= save(korven::images::commandPicture(command, size), out,
                       QStringLiteral("command%1_%2.png").arg(command).arg(size));
    }
    for (unsigned cursor : {147u, 148u})
        ok &= save(korven::images::sizingCursor(cursor), out, QStringLiteral("cursor%1.png").arg(cursor));
    // The sizes the desktops ask for (resources/CMakeLists.txt installs them).
    for (int size : {16, 22, 24, 32, 48, 64, 128, 256})
        ok &= save(programIcon(size), out, QStringLiteral("program%1.png").arg(size));
    // 1 means that at least one file was not written; wrong usage has already returned 2.
    return ok ? 0 : 1;
}
