#pragma once

#include <QDialog>

namespace quelt {

// The device-report dialog. It is created once at start, after the database is connected, lives for the
// whole run and is shown again and again by its command; its contents come with that command.
class TfrmDeviceReports : public QDialog
{
    Q_OBJECT

public:
    explicit TfrmDeviceReports(QWidget *parent = nullptr);
};

} // namespace quelt
