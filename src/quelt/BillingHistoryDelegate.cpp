/*
 * Supplies the editors for billing-history cells and moves values between them and the model. Each
 * step reads the cell's field name from the horizontal header, then asks the schema whether that
 * field is money, a date-time or plain text. createEditor builds the matching editor,
 * setEditorData fills it from the edit role, and setModelData writes back, storing a null value
 * for an empty or unreadable entry.
 */
#include "BillingHistoryDelegate.h"

#include "core/common/Money.h"
#include "core/common/NaiveDateTime.h"
#include "core/db/Schema.h"

#include <QAbstractProxyModel>
#include <QDateTimeEdit>
#include <QLineEdit>
#include <QLocale>
#include <QRegularExpressionValidator>

namespace quelt {

namespace {

bool isAmount(const QString &field)
{
    return db::schema::kindOfColumn(field) == db::schema::ColumnKind::Money;
}

bool isDateTime(const QString &field)
{
    return db::schema::kindOfColumn(field) == db::schema::ColumnKind::DateTime;
}

} // namespace

QString BillingHistoryDelegate::fieldOf(const QModelIndex &index)
{
    // The grid's columns are named after their fields.
    const QAbstractItemModel *model = index.model();
    if (!model)
        return QString();
    // Behind a proxy, the source model's header is read at the mapped column, so the field name
    // comes from the source's own column. Only one proxy level is unwrapped.
    const auto *proxy = qobject_cast<const QAbstractProxyModel *>(model);
    if (proxy && proxy->sourceModel()) {
        const QModelIndex source = proxy->mapToSource(index);
        return proxy->sourceModel()->headerData(source.column(), Qt::Horizontal, Qt::DisplayRole).toString();
    }
    return model->headerData(index.column(), Qt::Horizontal, Qt::DisplayRole).toString();
}

QVariant BillingHistoryDelegate::amountValue(const QString &text)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return QVariant();
    // Text such as " 12,50 " is parsed as "12,50"; text that Money cannot parse stores a null
    // value, the same as an empty cell.
    const std::optional<Money> money = Money::parse(trimmed);
    return money ? money->toVariant() : QVariant();
}

QWidget *BillingHistoryDelegate::createEditor(QWidget *parent, const QStyleOptionViewItem &,
                                              const QModelIndex &index) const
{
    const QString field = fieldOf(index);
    if (isDateTime(field)) {
        auto *editor = new QDateTimeEdit(parent);
        editor->setCalendarPopup(true);
        editor->setDisplayFormat(QLocale().dateFormat(QLocale::ShortFormat) + QStringLiteral(" HH:mm:ss"));
        return editor;
    }
    auto *editor = new QLineEdit(parent);
    if (isAmount(field)) {
        // Accepts an optional minus, up to 15 integer digits and an optional dot or comma with up
        // to four decimals. For example, "-1234,5" passes and "1.23456" is refused at the fifth
        // decimal.
        editor->setValidator(new QRegularExpressionValidator(
            QRegularExpression(QStringLiteral("^-?\\d{0,15}([.,]\\d{0,4})?$")), editor));
        editor->setAlignment(Qt::AlignRight);
    } else {
        // The width of the schema column whose name matches, ignoring case, becomes the length
        // limit. When no name matches or the width is zero, the line edit's default limit stays.
        for (const db::schema::Column &column : db::schema::table(db::schema::BillingHistory).columns)
            if (column.name.compare(field, Qt::CaseInsensitive) == 0 && column.width > 0)
                editor->setMaxLength(column.width);
    }
    return editor;
}

void BillingHistoryDelegate::setEditorData(QWidget *editor, const QModelIndex &index) const
{
    const QString field = fieldOf(index);
    const QVariant value = index.data(Qt::EditRole);
    if (auto *dateEdit = qobject_cast<QDateTimeEdit *>(editor)) {
        const QDateTime when = readDateTime(value);
        // A stored value is rebuilt from its date and time alone. An unreadable or empty value
        // starts the editor at the current moment.
        dateEdit->setDateTime(when.isValid() ? QDateTime(when.date(), when.time()) : QDateTime::currentDateTime());
        return;
    }
    auto *line = qobject_cast<QLineEdit *>(editor);
    if (!line)
        return;
    if (isAmount(field)) {
        const std::optional<Money> money = Money::fromVariant(value);
        line->setText(money ? money->toString() : QString());
    } else {
        line->setText(value.toString());
    }
}

void BillingHistoryDelegate::setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const
{
    const QString field = fieldOf(index);
    if (auto *dateEdit = qobject_cast<QDateTimeEdit *>(editor)) {
        const QDateTime when = dateEdit->dateTime();
        model->setData(index, naiveDateTime(when.date(), when.time()));
        return;
    }
    auto *line = qobject_cast<QLineEdit *>(editor);
    if (!line)
        return;
    if (isAmount(field))
        model->setData(index, amountValue(line->text()));
    else
        model->setData(index, line->text().isEmpty() ? QVariant() : QVariant(line->text()));
}

} // namespace quelt
