/*
 * Creates menus, submenus and commands with empty captions and the object names their handlers
 * use. It also builds the Help menu and fills its captions from the text catalogue right away.
 */
#include "MenuCommands.h"

#include "core/texts/TextCatalogue.h"

namespace quelt::MenuCommands {

QMenu *addMenu(QMenuBar *bar, const QString &objectName)
{
    // The caption is left empty; the caller sets its text from the catalogue later.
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

HelpMenu addHelpMenu(QMenuBar *bar)
{
    // The struct hands the four pointers back to the caller, while the menu bar and the menu own
    // the objects.
    HelpMenu help;
    help.menu = addMenu(bar, QStringLiteral("mnuHelp"));
    help.contents = addCommand(help.menu, QStringLiteral("mnuContents"));
    help.index = addCommand(help.menu, QStringLiteral("mnuIndex"));
    help.menu->addSeparator();
    help.about = addCommand(help.menu, QStringLiteral("mnuAbout"));
    help.menu->setTitle(tx(16));
    help.contents->setText(tx(144));
    help.index->setText(tx(145));
    help.about->setText(tx(17));
    return help;
}

} // namespace quelt::MenuCommands
