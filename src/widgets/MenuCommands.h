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
