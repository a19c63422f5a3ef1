// The floor the program is measured against: the smallest Qt Widgets program there is, one
// window with one label, opened maximised like the program so both paint the same area.
#include <QApplication>
#include <QLabel>

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    QLabel label(QStringLiteral("Velmora"));
    label.setWindowTitle(QStringLiteral("Floor"));
    label.resize(1024, 765);
    label.showMaximized();
    return QApplication::exec();
}
