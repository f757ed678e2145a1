#pragma once

#include <QString>
#include <QStringList>

namespace quelt::report {

class DataSetRegistry;

// What the report designer offers as data: the data sets a template may name with their columns
// (for the data tree), and their rows for the preview.
class DesignerDataSource
{
public:
    virtual ~DesignerDataSource() = default;
    virtual QStringList dataSetNames() const = 0;
    // The columns of one data set; may throw when the database cannot be read.
    virtual QStringList fields(const QString &dataSet) const = 0;
    // Registers the data sets on the registry of the report about to be previewed.
    virtual void bind(DataSetRegistry &registry) const = 0;
};

} // namespace quelt::report
