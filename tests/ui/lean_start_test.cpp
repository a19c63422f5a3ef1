// What the waiting station holds: the first screen is the window and its two empty screens;
// each screen's controls, the window menu and the About box are made when first shown, and
// every picture is decoded once, from 8-bit images.
#include "tests/ui/ui_fixture.h"

#include "ui/main_window_layout.h"
#include "ui/program_icon.h"
#include "ui/system_menu.h"

#include <QComboBox>
#include <QDirIterator>
#include <QImageReader>
#include <QLabel>

using namespace velmora;
using namespace velmora::testing;

namespace {

template <std::size_t N> QStringList namesOf(const ControlSpec (&table)[N]) {
    QStringList names;
    for (const ControlSpec& spec : table) {
        names << QString::fromLatin1(spec.name);
    }
    return names;
}

// The controls of a screen that exist, found as any test or the accessibility tree finds
// them: by their objectName.
QStringList madeOf(const QWidget& window, const QStringList& names) {
    QStringList made;
    for (const QString& name : names) {
        if (window.findChild<QWidget*>(name) != nullptr) {
            made << name;
        }
    }
    return made;
}

bool aboutBoxMade() {
    const QWidgetList windows = QApplication::topLevelWidgets();
    return std::any_of(windows.begin(), windows.end(), [](const QWidget* w) {
        return w->objectName() == QLatin1String("AboutBox");
    });
}

} // namespace

class LeanStartTest : public QObject {
    Q_OBJECT
private slots:
    void eachScreenIsMadeWhenFirstShown();
    void picturesAreStoredAtEightBitsPerChannel_data();
    void picturesAreStoredAtEightBitsPerChannel();
    void aboutPictureIsTheWindowIconsOwn();
};

void LeanStartTest::eachScreenIsMadeWhenFirstShown() {
    const QStringList signIn = namesOf(kPasswordScreen), test = namesOf(kTestScreen);
    // As the program starts: the creation handler after the first frame, then the station waits.
    UiSession ui(FixedCredentials{}, UiSession::AfterFirstFrame);
    QTest::qWait(50);
    QCOMPARE(madeOf(ui.window(), signIn), QStringList());
    QCOMPARE(madeOf(ui.window(), test), QStringList());
    QVERIFY(ui.window().findChild<SystemMenu*>() == nullptr);
    QVERIFY(!aboutBoxMade());

    // The menu and the box when opened; the sign-in controls when OK reveals them.
    QTest::mouseClick(ui.window().windowHandle(), Qt::RightButton, {}, QPoint(4, 4));
    QVERIFY(ui.window().findChild<SystemMenu*>() != nullptr);
    QVERIFY(QTest::qWaitForWindowExposed(ui.window().systemMenu()));
    ui.window().systemMenu()->close();
    QVERIFY(!aboutBoxMade());
    ui.openAboutFromMenu();
    QVERIFY(aboutBoxMade());
    QCOMPARE(madeOf(ui.window(), signIn), QStringList());
    ui.clickAboutOk();
    QCOMPARE(madeOf(ui.window(), signIn), signIn);
    QCOMPARE(madeOf(ui.window(), test), QStringList());
    QCOMPARE(ui.state().Stage, StageSubjectEntry);
    // The entry creation selected is the list's when it is made.
    QCOMPARE(ui.window().findChild<QComboBox*>(QStringLiteral("cbSex"))->currentText(),
             QStringLiteral("Мужской"));

    // The test screen when the test comes up.
    ui.typeText(QStringLiteral("A-1"));
    ui.key(Qt::Key_Tab);
    ui.typeText(QStringLiteral("Иванов И.И."));
    ui.key(Qt::Key_Return);
    QCOMPARE(ui.state().Stage, StageTest);
    QCOMPARE(madeOf(ui.window(), test), test);
    for (const QString& name : {QStringLiteral("gbInstr"), QStringLiteral("mInstruction"),
                                QStringLiteral("bbStart"), QStringLiteral("sbShotInstr")}) {
        QVERIFY2(ui.window().findChild<QWidget*>(name)->isVisible(), qPrintable(name));
    }
}

void LeanStartTest::picturesAreStoredAtEightBitsPerChannel_data() {
    QTest::addColumn<QString>("path");
    for (const char* folder : {":/icons", ":/glyphs"}) {
        QDirIterator it(QString::fromLatin1(folder));
        while (it.hasNext()) {
            const QString path = it.next();
            QTest::newRow(qPrintable(path)) << path;
        }
    }
}

void LeanStartTest::picturesAreStoredAtEightBitsPerChannel() {
    // A 16-bit picture is decoded at twice the size and converted again for drawing.
    QFETCH(QString, path);
    QImageReader reader(path);
    QVERIFY2(reader.canRead(), qPrintable(reader.errorString()));
    const QImage::Format format = reader.imageFormat();
    QVERIFY2(QImage(1, 1, format).depth() <= 32, qPrintable(QString::number(int(format))));
}

void LeanStartTest::aboutPictureIsTheWindowIconsOwn() {
    // At the designed size the About box draws the very pixels the window icon decoded.
    const QPixmap icon = programIcon().pixmap(QSize(32, 32), 1.0);
    QCOMPARE(icon.size(), QSize(32, 32));
    QCOMPARE(aboutPicture(QSize(32, 32), 1.0).cacheKey(), icon.cacheKey());
    // Drawn larger, it is made from the large picture, not the small one stretched.
    const QPixmap large = aboutPicture(QSize(32, 32), 2.0);
    QCOMPARE(large.size(), QSize(64, 64));
    QVERIFY(large.toImage() !=
            icon.scaled(64, 64, Qt::IgnoreAspectRatio, Qt::SmoothTransformation).toImage());
}

QTEST_MAIN(LeanStartTest)
#include "lean_start_test.moc"
