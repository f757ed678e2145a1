#pragma once

#include <QDialog>

namespace quelt {

// The group prompt. It is created once at start, after the database is connected, lives for the
// whole run and is shown again and again by its command; its contents come with that command.
class TfrmAddGroup : public QDialog
{
    Q_OBJECT

public:
    explicit TfrmAddGroup(QWidget *parent = nullptr);
};

} // namespace quelt
