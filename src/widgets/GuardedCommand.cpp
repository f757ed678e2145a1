/*
 * Runs command bodies inside a catch-all that shows any escaping exception as a message, and wires
 * actions and buttons so that their bodies run that way. Failures go to the replaceable presenter
 * or, while none is set, to a critical message box over the active window.
 */
#include "GuardedCommand.h"

#include "core/common/ExceptionText.h"

#include <QApplication>
#include <QMessageBox>

#include <exception>

namespace quelt {

namespace {

GuardedCommand::Presenter &presenter()
{
    // Function-local static, empty until setPresenter fills it, and shared by every run.
    static GuardedCommand::Presenter p;
    return p;
}

void show(const QString &message)
{
    if (presenter()) {
        presenter()(message);
        return;
    }
    QMessageBox::critical(QApplication::activeWindow(), QApplication::applicationDisplayName(), message);
}

} // namespace

bool GuardedCommand::run(const std::function<void()> &body)
{
    try {
        body();
        return true;
    } catch (const std::exception &e) {
        show(exceptionText(e));
    } catch (...) {
        show(QStringLiteral("Unknown failure."));
    }
    return false;
}

void GuardedCommand::onTriggered(QAction *command, QObject *context, std::function<void()> body)
{
    // The body is moved into the lambda, and the connection ends when the context object is
    // destroyed.
    QObject::connect(command, &QAction::triggered, context, [body = std::move(body)] { run(body); });
}

void GuardedCommand::onClicked(QAbstractButton *button, QObject *context, std::function<void()> body)
{
    QObject::connect(button, &QAbstractButton::clicked, context, [body = std::move(body)] { run(body); });
}

void GuardedCommand::setPresenter(Presenter p)
{
    presenter() = std::move(p);
}

} // namespace quelt
