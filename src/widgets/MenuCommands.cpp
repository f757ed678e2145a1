#include "MenuCommands.h"

namespace quelt::MenuCommands {

QMenu *addMenu(QMenuBar *bar, const QString &objectName)
{
    QMenu *menu = bar->addMenu(QString());
    menu->setObjectName(objectName);
    return menu;
}

QMenu *addSubmenu(QMenu *menu, const QString &objectName)
{
    QMenu *submenu = menu->addMenu(QString());
    submenu->setObjectName(objectName);
    return submenu;
}

QAction *addCommand(QMenu *menu, const QString &objectName)
{
    QAction *command = menu->addAction(QString());
    command->setObjectName(objectName);
    return command;
}

} // namespace quelt::MenuCommands
