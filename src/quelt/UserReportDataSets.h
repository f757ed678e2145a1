#pragma once

#include "report/widgets/DesignerDataSource.h"

#include <QString>
#include <QStringList>

namespace quelt {

namespace db {
class DataSet;
class TdmADOQuelt;
} // namespace db

// The data sets that users' own report templates may name, and the data module's data sets behind
// them. All but "Departments" and "UserGroupClicks" follow the current department; "Departments"
// lists every department without its mailbox password; "UserGroupClicks" holds the rows of the
// department that was current when it was last loaded (loadUserDataSet).
class UserReportDataSets : public report::DesignerDataSource
{
public:
    explicit UserReportDataSets(db::TdmADOQuelt &dm);

    // The eight names, in the order the designer lists them.
    static QStringList names();
    QStringList dataSetNames() const override { return names(); }

    // Closes the user data set, sets its DepartmentID to the current department's and opens it.
    // Throws db::DbError.
    void loadUserDataSet();

    // Binds the eight names on the registry. Each is read when a report first uses it: a closed
    // data set is opened then (and left open), an open one is read as it stands.
    void bind(report::DataSetRegistry &registry) const override;

    // The columns a template can use of one data set (empty for an unknown name). Opens a closed
    // data set. Throws db::DbError.
    QStringList fields(const QString &name) const override;

private:
    db::DataSet *source(const QString &name) const;
    // The columns shown to reports; the hidden ones left out.
    QStringList shownFields(const QString &name, const db::DataSet &source) const;

    db::TdmADOQuelt &m_dm;
};

} // namespace quelt
