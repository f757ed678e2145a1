#pragma once

#include "report/engine/DataRows.h"

#include <QList>
#include <QVariant>

namespace quelt::test {

// The data set "Accounts" that fixtures/accounts.fr3 reads, over the given rows: department,
// account code, device, pages, cost and billing date, typed as the program's report rows type them.
inline report::DataRows accountsDataSet(QList<QVariantList> values)
{
    using report::FieldKind;
    return {{QStringLiteral("Name"), QStringLiteral("AccountCode"), QStringLiteral("DeviceName"),
             QStringLiteral("CumulativeTotalBW"), QStringLiteral("TotalCost"), QStringLiteral("BillingAmountDate")},
            {FieldKind::AsRead, FieldKind::AsRead, FieldKind::AsRead, FieldKind::Integer, FieldKind::Money,
             FieldKind::DateTime},
            std::move(values)};
}

} // namespace quelt::test
