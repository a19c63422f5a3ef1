#include "tests/ui/ui_fixture.h"

#include "core/resource.h"
#include "ui/answer_scale.h"
#include "ui/design_scale.h"
#include "ui/glyph_button.h"
#include "ui/main_window_layout.h"

#include <QGroupBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStatusBar>
#include <QTextDocument>
#include <QTextLayout>

#include <cmath>
#include <vector>

using namespace velmora;
using namespace velmora::testing;

namespace {

// The screens a station may have, at the device scales a desktop may set. The window gets
// the screen less a title bar, in logical pixels.
struct Screen {
    int width;
    int height;
};
const Screen kScreens[] = {{1024, 600},  {1024, 768},  {1280, 720},  {1280, 800},
                           {1280, 1024}, {1366, 768},  {1440, 900},  {1600, 900},
                           {1920, 1080}, {1920, 1200}, {2560, 1440}, {3840, 2160}};
const double kDeviceScales[] = {1.0, 1.25, 1.5, 2.0};
constexpr int kTitleBar = 19;

QRect inWindow(const QWidget* w) {
    return QRect(w->mapTo(w->window(), QPoint(0, 0)), w->size());
}

// The controls shown on the screen in front: those of the design, the scale buttons, the
// status bar and its panels.
std::vector<QWidget*> shownControls(QWidget* screen) {
    std::vector<QWidget*> controls;
    for (QWidget* w : screen->findChildren<QWidget*>()) {
        const bool designed = !designGeometry(w).isEmpty();
        const bool status = w->objectName().startsWith(QLatin1String("sbShotInstr"));
        if ((designed || status) && w->isVisibleTo(screen->window())) {
            controls.push_back(w);
        }
    }
    return controls;
}

QString describe(const QWidget* w) {
    const QRect r = inWindow(w);
    return QStringLiteral("%1 (%2,%3 %4x%5)")
        .arg(w->objectName())
        .arg(r.x())
        .arg(r.y())
        .arg(r.width())
        .arg(r.height());
}

// What the subject or operator must be able to read on a control, and the room it has.
int textWidth(const QWidget* w, const QString& text) {
    return QFontMetrics(w->font()).horizontalAdvance(text);
}

// The statements a box cannot show whole: wrapped at the box's width in its font, their lines
// are taller than the box (it has no scroll bar).
QStringList statementsCut(const QPlainTextEdit* box, bool left) {
    const QFontMetrics metrics(box->font());
    const qreal margin = box->document()->documentMargin();
    const qreal width = box->viewport()->width() - 2 * margin;
    const qreal height = box->viewport()->height() - 2 * margin;
    QStringList cut;
    for (int i = 1; i <= kItemCount; ++i) {
        const auto& pair = Resource::StatementPairs[std::size_t(i)];
        const std::string_view text = left ? pair.left : pair.right;
        QTextLayout layout(QString::fromUtf8(text.data(), qsizetype(text.size())), box->font());
        QTextOption option;
        option.setWrapMode(QTextOption::WordWrap);
        layout.setTextOption(option);
        layout.beginLayout();
        int lines = 0;
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            line.setLineWidth(width);
            ++lines;
        }
        layout.endLayout();
        if (lines * metrics.lineSpacing() > height) {
            cut << QStringLiteral("%1 (%2 lines)").arg(i).arg(lines);
        }
    }
    return cut;
}

} // namespace

// The window in every room a station's screen gives it: nothing outside the client area,
// no control over another, the status bar over nothing, every caption whole.
class ScreenScaleTest : public QObject {
    Q_OBJECT
private slots:
    void fit_data();
    void fit();
    void everyStage_data();
    void everyStage();
    void whilePlaced_data();
    void whilePlaced();

private:
    void checkScreen(MainWindow& window, QWidget* screen, const QString& stage, bool texts);
};

void ScreenScaleTest::fit_data() {
    QTest::addColumn<QSize>("client");
    QTest::addColumn<double>("factor");
    QTest::addColumn<QPoint>("offset");
    // The design at its own size: the restored window, the 1024 x 768 station under a title bar
    // and down to where the status bar would reach the buttons; wider, it is centred.
    QTest::newRow("designed") << QSize(1024, 765) << 1.0 << QPoint(0, 0);
    QTest::newRow("1024x768 framed") << QSize(1024, 749) << 1.0 << QPoint(0, 0);
    QTest::newRow("status bar at the buttons") << QSize(1024, 736) << 1.0 << QPoint(0, 0);
    QTest::newRow("1366x768 framed") << QSize(1366, 749) << 1.0 << QPoint(171, 0);
    // Shorter: shrunk until the status bar just meets the buttons.
    QTest::newRow("1280x720 framed") << QSize(1280, 701) << 701.0 / 736 << QPoint(152, 0);
    QTest::newRow("narrow") << QSize(800, 765) << 800.0 / 1024 << QPoint(0, 84);
    // Larger: the largest uniform size, centred.
    QTest::newRow("1920x1080") << QSize(1920, 1080) << 1080.0 / 765 << QPoint(237, 0);
    QTest::newRow("1280x1024 framed") << QSize(1280, 1005) << 1.25 << QPoint(0, 24);
}

void ScreenScaleTest::fit() {
    QFETCH(QSize, client);
    QFETCH(double, factor);
    QFETCH(QPoint, offset);
    const DesignScale scale = DesignScale::fitClientArea(client);
    QVERIFY2(std::abs(scale.factor() - factor) < 1e-9,
             qPrintable(QStringLiteral("factor %1, expected %2").arg(scale.factor()).arg(factor)));
    QCOMPARE(scale.offset(), offset);
}

void ScreenScaleTest::everyStage_data() {
    QTest::addColumn<QSize>("client");
    for (const Screen& s : kScreens) {
        for (double dpr : kDeviceScales) {
            const QSize logical(int(s.width / dpr), int(s.height / dpr) - kTitleBar);
            QTest::addRow("%dx%d@%g", s.width, s.height, dpr) << logical;
        }
    }
}

void ScreenScaleTest::checkScreen(MainWindow& window, QWidget* screen, const QString& stage,
                                  bool texts) {
    const QRect client = window.rect();
    const std::vector<QWidget*> controls = shownControls(screen);
    QVERIFY2(!controls.empty(), qPrintable(stage));
    const QWidget* status = window.findChild<QWidget*>(QStringLiteral("sbShotInstr"));
    for (const QWidget* w : controls) {
        if (w->size().isEmpty()) {
            continue; // shrunk to nothing while the window is all but closed up: covers nothing
        }
        QVERIFY2(client.contains(inWindow(w)),
                 qPrintable(stage + QStringLiteral(": outside the client area: ") + describe(w)));
        for (const QWidget* other : controls) {
            if (other != w && !other->size().isEmpty() &&
                other->parentWidget() == w->parentWidget() &&
                inWindow(w).intersects(inWindow(other))) {
                QFAIL(qPrintable(stage + QStringLiteral(": ") + describe(w) +
                                 QStringLiteral(" over ") + describe(other)));
            }
        }
        const bool ofStatus = w == status || (status != nullptr && status->isAncestorOf(w));
        if (status != nullptr && screen->isAncestorOf(status) && status->isVisible() && !ofStatus &&
            inWindow(status).intersects(inWindow(w))) {
            QFAIL(qPrintable(stage + QStringLiteral(": the status bar covers ") + describe(w)));
        }
        if (!texts) {
            continue;
        }
        if (auto* button = qobject_cast<const QPushButton*>(w)) {
            const auto* glyphs = qobject_cast<const GlyphButton*>(w);
            const int glyph =
                glyphs != nullptr ? glyphs->glyphSize().width() + glyphs->scaledSpacing() : 0;
            QVERIFY2(textWidth(w, button->text()) + glyph < button->width(),
                     qPrintable(stage + QStringLiteral(": text clipped in ") + describe(w)));
        } else if (auto* box = qobject_cast<const QGroupBox*>(w)) {
            QVERIFY2(textWidth(w, box->title()) < box->width(),
                     qPrintable(stage + QStringLiteral(": caption clipped in ") + describe(w)));
        } else if (auto* label = qobject_cast<const QLabel*>(w)) {
            QVERIFY2(textWidth(w, label->text()) <= label->contentsRect().width(),
                     qPrintable(stage + QStringLiteral(": text clipped in ") + describe(w)));
        }
    }
}

void ScreenScaleTest::everyStage() {
    QFETCH(QSize, client);
    UiSession ui;
    MainWindow& window = ui.window();
    window.resize(client);
    QTRY_COMPARE(window.size(), client);
    auto* password = ui.find<QWidget>("PaPassword");
    auto* test = ui.find<QWidget>("paTest");

    ui.openAboutFromMenu();
    QVERIFY(QTest::qWaitForWindowExposed(&ui.aboutBox()));
    QVERIFY(ui.aboutBox().screen()->availableGeometry().contains(ui.aboutBox().geometry()));
    ui.clickAboutOk();
    QCOMPARE(ui.state().Stage, 1);
    checkScreen(window, password, QStringLiteral("subject entry"), true);
    if (QTest::currentTestFailed()) {
        return;
    }
    ui.typeText(QStringLiteral("A-17"));
    ui.key(Qt::Key_Tab);
    ui.typeText(QStringLiteral("Петрова А.Б."));
    ui.key(Qt::Key_Return);
    QCOMPARE(ui.state().Stage, 3);
    checkScreen(window, test, QStringLiteral("ready"), true);
    if (QTest::currentTestFailed()) {
        return;
    }
    // Clicks where the controls are drawn reach them.
    UiSession::click(ui.find<QPushButton>("bbStart"));
    QCOMPARE(ui.state().ItemNo, 1);
    ui.pressScale(5);
    QVERIFY(ui.find<QPushButton>("bbFinish")->isEnabled());
    checkScreen(window, test, QStringLiteral("pair rated"), true);
    // Every statement of the questionnaire shows whole in its box.
    for (const char* name : {"meLeft", "meRight"}) {
        const QStringList cut =
            statementsCut(ui.find<QPlainTextEdit>(name), qstrcmp(name, "meLeft") == 0);
        QVERIFY2(cut.isEmpty(), qPrintable(QStringLiteral("%1 cuts statements %2")
                                               .arg(QString::fromLatin1(name), cut.join(", "))));
    }
}

// While the window manager places the window, it may have any size for a moment, down to
// almost nothing: the controls still keep inside it and apart.
void ScreenScaleTest::whilePlaced_data() {
    QTest::addColumn<QSize>("client");
    QTest::newRow("1x1") << QSize(1, 1);
    QTest::newRow("160x120") << QSize(160, 120);
    QTest::newRow("tall") << QSize(300, 2000);
    QTest::newRow("wide") << QSize(3000, 200);
}

void ScreenScaleTest::whilePlaced() {
    QFETCH(QSize, client);
    UiSession ui;
    ui.toReadyScreen();
    ui.window().resize(client);
    QTRY_COMPARE(ui.window().size(), client);
    checkScreen(ui.window(), ui.find<QWidget>("paTest"), QStringLiteral("ready"), false);
    // And back to the designed size, drawn as designed.
    ui.window().resize(kClientWidth, kClientHeight);
    QTRY_COMPARE(ui.find<QWidget>("bbStart")->geometry(), QRect(896, 682, 108, 32));
    QCOMPARE(ui.find<QWidget>("bbStart")->font().pixelSize(), 16);
}

QTEST_MAIN(ScreenScaleTest)
#include "screen_scale_test.moc"
