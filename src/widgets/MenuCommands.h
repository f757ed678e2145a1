#pragma once

#include "GuardedCommand.h"

#include <QMenu>
#include <QMenuBar>

namespace quelt {

// The menus of the programs' windows: each menu and command carries the object name its handler
// is named after; the captions come from the text catalogue afterwards.
namespace MenuCommands {

QMenu *addMenu(QMenuBar *bar, const QString &objectName);
QMenu *addSubmenu(QMenu *menu, const QString &objectName);
QAction *addCommand(QMenu *menu, const QString &objectName);

// The Help menu that ends both programs' main windows: Contents, Index, a separator and About,
// captioned with texts 16, 144, 145 and 17.
struct HelpMenu
{
    QMenu *menu;
    QAction *contents;
    QAction *index;
    QAction *about;
};
HelpMenu addHelpMenu(QMenuBar *bar);

// The same for a main window: its members mnuHelp, mnuContents, mnuIndex and mnuAbout, the commands
// running its handlers mnuContentsClick, mnuIndexClick and mnuAboutClick guarded.
template<typename Window>
void addHelpMenu(QMenuBar *bar, Window *window)
{
    const HelpMenu help = addHelpMenu(bar);
    window->mnuHelp = help.menu;
    window->mnuContents = help.contents;
    window->mnuIndex = help.index;
    window->mnuAbout = help.about;
    GuardedCommand::onTriggered(help.contents, window, &Window::mnuContentsClick);
    GuardedCommand::onTriggered(help.index, window, &Window::mnuIndexClick);
    GuardedCommand::onTriggered(help.about, window, &Window::mnuAboutClick);
}

// A command that runs the window's handler guarded.
template<typename Window>
QAction *addCommand(QMenu *menu, const QString &objectName, Window *window, void (Window::*handler)())
{
    QAction *command = addCommand(menu, objectName);
    GuardedCommand::onTriggered(command, window, handler);
    return command;
}

} // namespace MenuCommands
} // namespace quelt
