/*
 * Checks the shell's widgets from the outside: grabbed images are scanned for coloured or dark
 * pixels, and synthetic mouse and key events stand in for the user. Tests that build widgets or
 * pixmaps call app() first, because Qt needs a QApplication before either exists, and they share
 * that one instance. The version-line rows and the last wide-text case go without it, since they
 * build no widget. Pixel thresholds and small tolerances replace exact image comparison, which
 * would depend on the fonts installed.
 */
#include <cstdlib>

#include <QApplication>
#include <QImage>
#include <QKeyEvent>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include "resources/Images.h"
#include "shell/AboutBox.h"
#include "shell/SkinEdit.h"
#include "shell/SkinStatusBar.h"
#include "shell/SkinToolBar.h"

using namespace korven::shell;

namespace {

QApplication& app() {
    // QApplication takes argc by reference and needs argc and argv to stay valid for its whole
    // life, hence the statics. The name is a writable array because argv is a char**.
    static int argc = 1;
    static char name[] = "shell_test";
    static char* argv[] = {name, nullptr};
    // Never destroyed: Qt's own globals may already be gone at exit.
    static QApplication* instance = new QApplication(argc, argv);
    return *instance;
}

// Text is antialiased: look for pixels clearly of the pane's hue.
bool hasGreenText(const QImage& image, const QRect& area) {
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x) {
            QColor c = image.pixelColor(x, y);
            // On a white ground a half-covered edge pixel of 0, 160, 0 text is about 127, 207, 127
            // and fails the red and blue limits, so only mostly covered pixels match.
            if (c.green() > 120 && c.red() < 100 && c.blue() < 100)
                return true;
        }
    return false;
}

// Dark means a qGray below 128. Text in 0, 160, 0 has a grey value of 80 and would count too, so
// this tells text from background, not black from green.
int darkPixels(const QImage& image, const QRect& area) {
    int count = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            count += qGray(image.pixel(x, y)) < 128;
    return count;
}

} // namespace

struct VersionRow {
    const char* name;
    const char* productVersion;
    const char* specialBuild;
    const char* line;
};

class AboutVersionLine : public ::testing::TestWithParam<VersionRow> {};

TEST_P(AboutVersionLine, FromVersionStrings) {
    const VersionRow& row = GetParam();
    EXPECT_EQ(aboutVersionLine({row.productVersion, "", row.specialBuild}), row.line);
}

// The last number is padded to three digits and joined to the one before it without a dot: 0 and 1
// give 0001, 0 and 1234 give 01234. The special build is trimmed first, so one of blanks only adds
// no _P suffix. The row names become test names, which may hold only letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(
    Rows, AboutVersionLine,
    ::testing::Values(VersionRow{"normal", "1, 4, 0, 1", "", "Version:        1.4.0001"},
                      VersionRow{"special", "1, 4, 0, 1", " 7 ", "Version:        1.4.0001_P7"},
                      VersionRow{"blank_special", "1, 4, 0, 1", "  \t", "Version:        1.4.0001"},
                      VersionRow{"no_dot", "3", "", "Version:        003"},
                      VersionRow{"missing", "", "", "Version:        000"},
                      VersionRow{"wide_build", "2, 0, 0, 1234", "", "Version:        2.0.01234"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(AboutBox, BorderlessBannerSizedAndClosedByClickOrEscape) {
    app();
    CAboutBox box(QStringLiteral("Tavo"), {"1, 4, 0, 1", "(C) KORVEN", ""}, korven::resources::iconPixmap(128),
                  korven::resources::banner());
    EXPECT_TRUE(box.windowFlags() & Qt::FramelessWindowHint);
    EXPECT_EQ(box.size(), QSize(380, 210));
    EXPECT_EQ(box.versionLine(), QStringLiteral("Version:        1.4.0001"));

    // exec() blocks in its own event loop, so the click has to be queued before it; the zero timer
    // fires once that loop runs. The same box is then run a second time for Escape.
    QTimer::singleShot(0, &box, [&] { QTest::mouseClick(&box, Qt::LeftButton, {}, QPoint(200, 150)); });
    EXPECT_EQ(box.exec(), QDialog::Accepted);
    QTimer::singleShot(0, &box, [&] { QTest::keyClick(&box, Qt::Key_Escape); });
    EXPECT_EQ(box.exec(), QDialog::Rejected);
}

TEST(SkinStatusBar, DrawsPaneTextsInTheirColoursAndHidesDisabledOnes) {
    app();
    CSkinStatusBar bar;
    bar.resize(695, 26);
    bar.setPanes({83, 207, 50, 105, 40, 60});
    EXPECT_EQ(bar.paneColour(3), 0u);   // never set: black
    bar.setPaneColour(5, 0x00A000);     // RGB 0, 160, 0
    bar.setPaneText(5, QStringLiteral("已连接设备"));
    bar.setPaneText(3, QStringLiteral("中国移动(TD-SCDMA)"));
    bar.setPaneText(2, QStringLiteral("漫游"));
    bar.setPaneDisabled(2, true);
    QImage image = bar.grab().toImage();
    // Each scanned area is one pixel smaller on every side than its pane, which keeps the pane's
    // edge out of the result.
    EXPECT_TRUE(hasGreenText(image, bar.paneRect(5).adjusted(1, 1, -1, -1)));
    EXPECT_FALSE(hasGreenText(image, bar.paneRect(3).adjusted(1, 1, -1, -1))) << "a pane never coloured is black";
    EXPECT_GT(darkPixels(image, bar.paneRect(3).adjusted(1, 1, -1, -1)), 0);
    // Pane 2 has a text but is disabled, so not one dark pixel may appear in it.
    EXPECT_EQ(darkPixels(image, bar.paneRect(2).adjusted(1, 1, -1, -1)), 0);
    // Index 9 is past the six panes and must give an empty string.
    EXPECT_EQ(bar.paneText(9), QString());
}

TEST(SkinStatusBar, OnlyATextWiderThanItsPaneHasAToolTip) {
    app();
    CSkinStatusBar bar;
    bar.resize(695, 26);
    bar.setPanes({83, 207, 50});
    bar.setPaneText(0, QStringLiteral("请确认设备是否已经正常接入电脑！"));
    bar.setPaneText(1, QStringLiteral("短"));
    // Sixteen characters in 83 pixels would leave about five pixels each, so this text is sure to
    // be clipped, while the single character in 207 pixels is sure to fit.
    EXPECT_EQ(bar.clippedTextAt(bar.paneRect(0).center()), QStringLiteral("请确认设备是否已经正常接入电脑！"));
    EXPECT_EQ(bar.clippedTextAt(bar.paneRect(1).center()), QString());
    EXPECT_EQ(bar.paneRect(0).width(), 83) << "the pane keeps its width";
}

// Bounding box of the dark (text) pixels inside a pane.
static QRect darkBounds(const QImage& image, const QRect& area) {
    // Uniting a null rectangle with another gives the other, so the box grows from the first dark
    // pixel and stays empty when there is none.
    QRect box;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (qGray(image.pixel(x, y)) < 128)
                box |= QRect(x, y, 1, 1);
    return box;
}

TEST(SkinStatusBar, PlacesTextsFromThePaneTopLeftInPaneZeroCentredElsewhere) {
    app();
    CSkinStatusBar bar;
    bar.resize(695, 26);
    bar.setPanes({83, 207, 50, 105, 40, 60});
    bar.setPaneText(0, QStringLiteral("ABC"));
    bar.setPaneText(3, QStringLiteral("ABC"));
    QImage image = bar.grab().toImage();
    const QRect first = darkBounds(image, bar.paneRect(0).adjusted(1, 1, -1, -1));
    const QRect other = darkBounds(image, bar.paneRect(3).adjusted(1, 1, -1, -1));
    // Fatal checks, because the edges of an empty box would make the gaps below meaningless.
    ASSERT_FALSE(first.isEmpty());
    ASSERT_FALSE(other.isEmpty());
    EXPECT_LE(first.left() - bar.paneRect(0).left(), 4);
    // Both right() values are the last column inside their rectangle, so the two gaps are measured
    // alike. Three pixels of difference are allowed for rounding and the blank margins of the
    // glyphs.
    const int leftGap = other.left() - bar.paneRect(3).left();
    const int rightGap = bar.paneRect(3).right() - other.right();
    EXPECT_LE(std::abs(leftGap - rightGap), 3);

    // The text hangs from one pixel below the pane's top: a taller bar
    // leaves it where it was instead of centring it lower.
    bar.setFixedHeight(60);
    bar.resize(695, 60);
    QImage tall = bar.grab().toImage();
    EXPECT_EQ(darkBounds(tall, bar.paneRect(3).adjusted(1, 1, -1, -1)).top(), other.top());
}

TEST(SkinToolBar, SplitsStripsAndMasksTheBarColour) {
    app();
    auto images = splitImageStrip(korven::resources::bitmap(korven::resources::kBitmapToolBarNormal));
    ASSERT_EQ(images.size(), 7u);
    QImage first = images[0].toImage().convertToFormat(QImage::Format_ARGB32);
    EXPECT_EQ(qAlpha(first.pixel(0, 0)), 0);   // the corner is bar colour: transparent
    // A null pixmap gives no images at all rather than seven empty ones.
    EXPECT_TRUE(splitImageStrip(QPixmap()).empty());
}

// Types each character as a key press carrying it, as an input method does.
void typeText(QWidget* w, const QString& text) {
    for (QChar c : text) {
        // The key code is 0, so the character travels only in the event's text. sendEvent delivers
        // at once, and each character is handled before the next is sent.
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
        QApplication::sendEvent(w, &press);
    }
}

// The wide-text limit as a user meets it: typing and pasting into the field.
TEST(SkinEdit, WideTextHoldsHalfTheLimit) {
    app();
    CSkinEdit name;
    name.setLimit(14);
    name.show();
    typeText(&name, QStringLiteral("张伟李娜王五赵"));
    EXPECT_EQ(name.text(), QStringLiteral("张伟李娜王五赵"));
    name.setCursorPosition(3);
    // Half of 14 is 7, so the field is full. The insertion makes eight characters with the caret
    // at 4; the rule puts back the accepted seven and moves the caret back to 3.
    typeText(&name, QStringLiteral("钱"));
    EXPECT_EQ(name.text(), QStringLiteral("张伟李娜王五赵")) << "the eighth character is refused";
    EXPECT_EQ(name.cursorPosition(), 3) << "the caret stays where it was";

    name.clear();
    typeText(&name, QStringLiteral("Abcdefghijklmnop"));
    EXPECT_EQ(name.text(), QStringLiteral("Abcdefghijklmn")) << "Latin text uses the whole limit";

    // An old accepted text never comes back over newer Latin text.
    name.clear();
    typeText(&name, QStringLiteral("Abcdefghij"));
    // The ten Latin characters armed the cut again, so the wide one makes eleven and the text is
    // cut to its first seven, which drops the wide character itself.
    typeText(&name, QStringLiteral("张"));
    EXPECT_EQ(name.text(), QStringLiteral("Abcdefg"));

    CSkinEdit paste;
    paste.setLimit(10);
    // One insert is one change, going from empty past half of 10 in a single step, so the first
    // five characters are kept.
    paste.insert(QStringLiteral("一二三四五六七八九十"));
    EXPECT_EQ(paste.text(), QStringLiteral("一二三四五"));

    CSkinEdit title;
    title.setLimit(50);
    title.setFrameFlag(false);
    // Wideness is judged before the cut: the 25 characters kept are all Latin, yet the half limit
    // still applies.
    title.insert(QString(30, QChar(u'a')) + QString(30, QChar(u'日')));
    EXPECT_EQ(title.text().size(), 25);
}

TEST(WideTextLimit, NoLimitNoRule) {
    // The limit starts at -1, so onChanged returns before it looks at the text.
    WideTextLimit rule;
    EXPECT_FALSE(rule.onChanged(u"日日日日日日日日日日日日日日日日日日日日", 5));
}
