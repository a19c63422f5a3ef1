/*
 * Builds the window menu and reports what is chosen from it. Each command's action carries its
 * number as data; one handler on triggered sends that number out through commandChosen, and
 * updateFor() finds entries by it, whatever their text or order.
 */
#include "ui/system_menu.h"

namespace velmora {

SystemMenu::SystemMenu(QWidget* parent) : QMenu(parent) {
    setObjectName(QStringLiteral("SystemMenu"));
    addCommand(QStringLiteral("Восстановить"), kCommandRestore);
    addCommand(QStringLiteral("Свернуть"), kCommandMinimize);
    addCommand(QStringLiteral("Развернуть"), kCommandMaximize);
    addSeparator();
    addCommand(QStringLiteral("Закрыть\tAlt+F4"), kCommandClose);
    connect(this, &QMenu::triggered, this,
            [this](QAction* action) { emit commandChosen(action->data().toInt()); });
}

void SystemMenu::addAboutEntry() {
    addSeparator()->setData(int(kCommandAbout));
    addCommand(QStringLiteral("О программе"), kCommandAbout);
}

void SystemMenu::updateFor(Qt::WindowStates states) {
    const bool maximised = states.testFlag(Qt::WindowMaximized);
    for (QAction* action : actions()) {
        // A separator without data gives 0 here, which matches no command.
        const int command = action->data().toInt();
        if (command == kCommandRestore) {
            action->setEnabled(maximised);
        } else if (command == kCommandMaximize) {
            action->setEnabled(!maximised);
        }
    }
}

QAction* SystemMenu::addCommand(const QString& text, int command) {
    QAction* action = addAction(text);
    action->setData(command);
    return action;
}

} // namespace velmora
