/*
 * Keeps edits and check boxes in step with a db::PendingRow through signal connections.
 * stateChanged, and a valueChanged for the bound field, refresh the control; the user's changes go
 * back through setValue. m_writing marks writes that come from an edit, so the row's echo does not
 * reset the text being typed. Field names are compared case-insensitively.
 */
#include "RowBinding.h"

#include "core/common/Money.h"
#include "core/db/PendingRow.h"

#include <QCheckBox>
#include <QLineEdit>

namespace quelt {

RowBinding::RowBinding(db::PendingRow &row, QObject *parent)
    : QObject(parent)
    , m_row(row)
{
}

QString RowBinding::displayText(const QVariant &value, Kind kind)
{
    if (value.isNull())
        return QString();
    if (kind != Kind::Money)
        return value.toString();
    // A value that Money cannot read is shown as its plain text.
    const auto money = Money::fromVariant(value);
    if (!money)
        return value.toString();
    return money->toShortString();
}

QVariant RowBinding::storedValue(const QString &text, Kind kind)
{
    switch (kind) {
    case Kind::Text:
        return text;
    case Kind::Integer: {
        bool ok = false;
        // Empty or partial text such as "-" fails toInt and becomes a NULL of type int, so the row
        // stores NULL rather than 0.
        const int number = text.toInt(&ok, 10);
        return ok ? QVariant(number) : QVariant(QMetaType::fromType<int>());
    }
    case Kind::Money:
        // Money is stored as its text form; unparsable input becomes a NULL string.
        if (const auto money = Money::parse(text))
            return money->toString();
        return QVariant(QMetaType::fromType<QString>());
    }
    return {};
}

void RowBinding::bind(QLineEdit *edit, const QString &field, Kind kind)
{
    // With the edit as the context object, the connection ends when the edit is destroyed.
    const auto show = [this, edit, field, kind] { edit->setText(displayText(m_row.value(field), kind)); };
    connect(&m_row, &db::PendingRow::stateChanged, edit, show);
    // A value written by other means (a folder chosen by its button) shows at once; what the
    // user types stays as typed.
    connect(&m_row, &db::PendingRow::valueChanged, edit, [this, show, field](const QString &changed) {
        if (!m_writing && changed.compare(field, Qt::CaseInsensitive) == 0)
            show();
    });
    connect(edit, &QLineEdit::textEdited, this, [this, field, kind](const QString &text) {
        // Set only for this one setValue, so the valueChanged handler above skips its echo.
        m_writing = true;
        m_row.setValue(field, storedValue(text, kind));
        m_writing = false;
    });
    show();
}

void RowBinding::bind(QCheckBox *box, const QString &field)
{
    const auto show = [this, box, field] {
        const QVariant value = m_row.value(field);
        // NULL shows as unchecked.
        box->setChecked(!value.isNull() && value.toBool());
    };
    connect(&m_row, &db::PendingRow::stateChanged, box, show);
    // There is no m_writing guard here: re-showing a box the user just clicked sets it to the
    // value it already has.
    connect(&m_row, &db::PendingRow::valueChanged, box, [show, field](const QString &changed) {
        if (changed.compare(field, Qt::CaseInsensitive) == 0)
            show();
    });
    connect(box, &QCheckBox::clicked, this, [this, field](bool checked) { m_row.setValue(field, checked); });
    show();
}

} // namespace quelt
