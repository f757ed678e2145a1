#pragma once

#include <QWidget>

namespace quelt {

namespace db {
class TdmADOQuelt;
}

// The form created last at start and never shown: creating it starts the database. It connects
// (a failure has been shown by the data module's observer when connected() is false) and adds the
// default department when the connected database has none.
class TfrmLastInList : public QWidget
{
    Q_OBJECT

public:
    explicit TfrmLastInList(db::TdmADOQuelt *dm, QWidget *parent = nullptr);

    bool connected() const { return m_connected; }

private:
    void FormCreate();

    db::TdmADOQuelt *m_dm;
    bool m_connected = false;
};

} // namespace quelt
