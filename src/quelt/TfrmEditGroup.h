#pragma once

#include <QDialog>

namespace quelt {

// The group editor. It is created once at start, after the database is connected, lives for the
// whole run and is shown again and again by its command; its contents come with that command.
class TfrmEditGroup : public QDialog
{
    Q_OBJECT

public:
    explicit TfrmEditGroup(QWidget *parent = nullptr);
};

} // namespace quelt
