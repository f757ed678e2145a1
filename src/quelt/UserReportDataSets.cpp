/*
 * Exposes a fixed set of the data module's data sets to user-designed reports under display names.
 * The Links table maps each name to a member pointer into TdmADOQuelt, so a case-insensitive
 * lookup by name resolves to the live data set of the module passed in. Field lists and the
 * readers bound into the report engine both open a closed data set on demand and pass on only the
 * fields hidden lets through. loadUserDataSet reopens the user-group clicks query for the
 * department current at the time of the call.
 */
#include "UserReportDataSets.h"

#include "ReportRows.h"

#include "core/db/TdmADOQuelt.h"
#include "report/engine/DataSetRegistry.h"

namespace quelt {

namespace {

struct Link
{
    // Display name, and the TdmADOQuelt member holding the data set.
    const char *name;
    db::DataSet *db::TdmADOQuelt::*source;
};

// names() returns these eight in this order.
const Link Links[] = {
    {"Account Codes", &db::TdmADOQuelt::atblAccountCodes},
    {"Billing History", &db::TdmADOQuelt::atblBillingHistory},
    {"Clicks", &db::TdmADOQuelt::atblClicks},
    {"Departments", &db::TdmADOQuelt::atblDepartments},
    {"Groups", &db::TdmADOQuelt::atblGroups},
    {"Machine Clicks", &db::TdmADOQuelt::atblMachineClicks},
    {"Machines", &db::TdmADOQuelt::atblMachines},
    {"UserGroupClicks", &db::TdmADOQuelt::qryReportUserGroupClicks},
};

// The mailbox password stays out of every report, print and export a user designs.
bool hidden(const QString &dataSet, const QString &field)
{
    // Password matches in any case, and only within Departments.
    return dataSet == QLatin1String("Departments")
        && field.compare(QLatin1String("Password"), Qt::CaseInsensitive) == 0;
}

} // namespace

UserReportDataSets::UserReportDataSets(db::TdmADOQuelt &dm)
    : m_dm(dm)
{
}

QStringList UserReportDataSets::names()
{
    QStringList list;
    for (const Link &link : Links)
        list << QString::fromLatin1(link.name);
    return list;
}

db::DataSet *UserReportDataSets::source(const QString &name) const
{
    // Case-insensitive: "machines" finds the Machines data set; an unknown name gives null.
    for (const Link &link : Links) {
        if (name.compare(QLatin1String(link.name), Qt::CaseInsensitive) == 0)
            return m_dm.*link.source;
    }
    return nullptr;
}

void UserReportDataSets::loadUserDataSet()
{
    db::DataSet *query = m_dm.qryReportUserGroupClicks;
    // Closed first so the new DepartmentID takes effect when it is opened again.
    query->close();
    query->setParameter(QStringLiteral("DepartmentID"), m_dm.currentDepartmentId());
    query->open();
}

QStringList UserReportDataSets::shownFields(const QString &name, const db::DataSet &source) const
{
    QStringList fields;
    for (const QString &field : source.fieldNames()) {
        if (!hidden(name, field))
            fields << field;
    }
    return fields;
}

QStringList UserReportDataSets::fields(const QString &name) const
{
    db::DataSet *ds = source(name);
    // An unknown name gives an empty list; a closed data set is opened so its field names are
    // known.
    if (!ds)
        return {};
    if (!ds->isOpen())
        ds->open();
    return shownFields(name, *ds);
}

void UserReportDataSets::bind(report::DataSetRegistry &registry) const
{
    for (const QString &name : names()) {
        // Each reader captures this and the name and resolves the data set only when read, so the
        // registry must not call it after this object is gone.
        registry.bindReader(name, [this, name] {
            // Never null here, since every name comes from names().
            db::DataSet *ds = source(name);
            if (!ds->isOpen())
                ds->open();
            return ReportRows::of(*ds, shownFields(name, *ds));
        });
    }
}

} // namespace quelt
