/*
 * Shared helpers for the report tests: fixture paths rooted at the source tree, filling the
 * "Accounts" data set from AccountRow values, and reading a prepared page's text items in reading
 * order or by exact text.
 */
#include "ReportTestSupport.h"

#include <QDir>

#include <algorithm>

namespace quelt::test {

QString reportFixture(const QString &name)
{
    // Rooted at the compile-time source directory, so fixtures are found whatever the working
    // directory is.
    return QDir(QStringLiteral(QUELT_SOURCE_DIR)).filePath(QStringLiteral("tests/report/fixtures/") + name);
}

void addAccounts(report::Report &report, const QList<AccountRow> &rows)
{
    QList<QVariantList> values;
    // An unset billing date goes in as a null QVariant, not as an invalid QDateTime.
    for (const AccountRow &r : rows)
        values.append(
            {r.department, r.account, r.device, r.pages, r.cost, r.billed.isValid() ? QVariant(r.billed) : QVariant()});
    report.dataSets().addRows(QStringLiteral("Accounts"), accountsDataSet(std::move(values)));
}

QStringList pageTexts(const report::PreparedPage &page)
{
    QList<const report::PreparedItem *> texts;
    for (const auto &item : page.items) {
        if (item.kind == report::PreparedItem::Kind::Text)
            texts.append(&item);
    }
    // Tops within 0.01 of each other count as one line, ordered by left; stable_sort keeps page
    // order for exact ties.
    std::stable_sort(texts.begin(), texts.end(), [](const auto *a, const auto *b) {
        if (qAbs(a->rect.top() - b->rect.top()) > 0.01)
            return a->rect.top() < b->rect.top();
        return a->rect.left() < b->rect.left();
    });
    QStringList list;
    for (const auto *item : texts)
        list.append(item->text);
    return list;
}

const report::PreparedItem *findText(const report::PreparedPage &page, const QString &text)
{
    for (const auto &item : page.items) {
        if (item.kind == report::PreparedItem::Kind::Text && item.text == text)
            return &item;
    }
    return nullptr;
}

} // namespace quelt::test
