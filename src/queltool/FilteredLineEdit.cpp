/*
 * Two independent filters. A validator upper-cases every input, pasted text included.
 * keyPressEvent drops single typed characters that the key filter refuses, before QLineEdit ever
 * sees them.
 */
#include "FilteredLineEdit.h"

#include "queltool/core/PasswordRules.h"

#include <QKeyEvent>
#include <QValidator>

namespace quelt::tool {

namespace {

// Upper-cases whatever enters the edit and refuses nothing.
class UpperCaseValidator : public QValidator
{
public:
    using QValidator::QValidator;
    State validate(QString &input, int &) const override
    {
        // Rewriting input in place is how a validator changes the edit's text; returning
        // Acceptable means nothing is ever refused.
        input = input.toUpper();
        return Acceptable;
    }
};

} // namespace

FilteredLineEdit::FilteredLineEdit(QWidget *parent)
    : QLineEdit(parent)
{
}

void FilteredLineEdit::setUpperCase(bool on)
{
    // Giving the edit as parent ties the validator's lifetime to the edit.
    setValidator(on ? new UpperCaseValidator(this) : nullptr);
}

void FilteredLineEdit::keyPressEvent(QKeyEvent *event)
{
    const QString text = event->text();
    // Ctrl and Meta chords such as Ctrl+V, keys without text and multi-character text go through
    // untouched, so shortcuts keep working.
    const bool typedCharacter = text.size() == 1 && !(event->modifiers() & (Qt::ControlModifier | Qt::MetaModifier));
    if (m_filter && typedCharacter && !PasswordRules::isPassingControlCode(text[0]) && !m_filter(text[0])) {
        // Accepting the event without passing it on keeps the character out of the edit.
        event->accept(); // dropped
        return;
    }
    QLineEdit::keyPressEvent(event);
}

} // namespace quelt::tool
