/*
 * Builds and runs the manual-entry dialog over a manualentry::ManualEntry session. On first show
 * the session is opened, giving the default reading date and time and the device list behind the
 * serial-number combo; picking a device fills location, device name and machine code from the
 * session. Enter Data hands a StandAloneHeader to the session and, once it is taken, locks the
 * header and enables the readings grid and the four totals, filled with the stored totals. OK
 * closes any open cell editor and closes the dialog only when acceptOk returns true; every other
 * result goes through cancel. Each command runs inside GuardedCommand::run.
 */
#include "TfrmUpdateStandAlone.h"

#include "StandAloneDataGrid.h"
#include "core/common/MessageTypes.h"
#include "core/db/DataSet.h"
#include "core/manualentry/ManualEntry.h"
#include "core/texts/TextCatalogue.h"
#include "widgets/DropDownRows.h"
#include "widgets/GuardedCommand.h"
#include "widgets/WindowPlacement.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QDateEdit>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimeEdit>
#include <QVBoxLayout>

namespace quelt {

namespace {

// Rows the device drop-down shows at once.
constexpr int DeviceRows = 16;
// These three are passed as the maximum text lengths of the location, device name and machine code
// edits.
constexpr int LocationWidth = 100;
constexpr int DeviceNameWidth = 50;
constexpr int MachineCodeWidth = 12;
// Red marks the serial number, date and time labels and the top caption, blue the location, device
// name and machine code labels; Enter Data turns the header labels black.
const QColor Mandatory(Qt::red);
const QColor Optional(Qt::blue);

// Creates a child of type W under parent with the given object name; FormCreate later finds the
// top caption by that name.
template<typename W>
W *named(QWidget *parent, const char *objectName)
{
    auto *widget = new W(parent);
    widget->setObjectName(QLatin1String(objectName));
    return widget;
}

// A line edit whose input is capped at maxLength characters.
QLineEdit *edit(QWidget *parent, const char *objectName, int maxLength)
{
    auto *line = named<QLineEdit>(parent, objectName);
    line->setMaxLength(maxLength);
    return line;
}

// A total edit starts at "0" and disabled; Enter Data fills it with the stored total and enables
// it.
QLineEdit *totalEdit(QWidget *parent, const char *objectName)
{
    auto *line = named<QLineEdit>(parent, objectName);
    line->setText(QStringLiteral("0"));
    line->setEnabled(false);
    line->setFixedWidth(90);
    return line;
}

} // namespace

TfrmUpdateStandAlone::TfrmUpdateStandAlone(manualentry::ManualEntry &entry, Confirm confirmDelete, QWidget *parent)
    : QDialog(parent)
    , m_entry(entry)
{
    setObjectName(QStringLiteral("frmUpdateStandAlone"));
    // Fixed-size hint and no context-help button; the final size is fixed once, at the end of the
    // constructor.
    setWindowFlags((windowFlags() | Qt::MSWindowsFixedSizeDialogHint) & ~Qt::WindowContextHelpButtonHint);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);

    pnlTop = named<QFrame>(this, "pnlTop");
    pnlTop->setFrameStyle(QFrame::Panel | QFrame::Raised);
    auto *topLayout = new QHBoxLayout(pnlTop);
    auto *topCaption = named<QLabel>(pnlTop, "lblTopCaption");
    QFont boldFont = topCaption->font();
    boldFont.setBold(true);
    topCaption->setFont(boldFont);
    colour(topCaption, Mandatory);
    topLayout->addWidget(topCaption, 0, Qt::AlignCenter);
    layout->addWidget(pnlTop);

    auto *body = new QWidget(this);
    auto *bodyLayout = new QVBoxLayout(body);
    bodyLayout->setContentsMargins(10, 4, 10, 4);
    buildHeader(body);
    // The grid edits the session's readings model and is given the delete confirmation; it stays
    // disabled until Enter Data.
    dbgStandAloneData = new StandAloneDataGrid(m_entry.readings(), std::move(confirmDelete), body);
    dbgStandAloneData->setEnabled(false);
    dbgStandAloneData->setMinimumHeight(180);
    // buildTotals adds the grid to the body layout ahead of the totals row, so the grid must
    // already exist; both builders assume body carries a QVBoxLayout.
    buildTotals(body);
    layout->addWidget(body, 1);

    pnlBottom = named<QFrame>(this, "pnlBottom");
    pnlBottom->setFrameStyle(QFrame::Panel | QFrame::Raised);
    auto *bottom = new QHBoxLayout(pnlBottom);
    bottom->addStretch(1);
    btnOK = named<QPushButton>(pnlBottom, "btnOK");
    btnCancel = named<QPushButton>(pnlBottom, "btnCancel");
    // Neither button is default or auto-default, so Enter reaches keyPressEvent instead of
    // pressing one.
    for (QPushButton *button : {btnOK, btnCancel}) {
        button->setAutoDefault(false);
        button->setDefault(false);
        bottom->addWidget(button);
    }
    layout->addWidget(pnlBottom);
    // Both buttons go through the overridden done, where OK can refuse to close.
    connect(btnOK, &QPushButton::clicked, this, [this] { done(mrOk); });
    connect(btnCancel, &QPushButton::clicked, this, [this] { done(mrCancel); });

    FormCreate();
    adjustSize();
    // The layout's preferred size, but at least 560 pixels wide, then frozen.
    setFixedSize(sizeHint().expandedTo(QSize(560, 0)));
    WindowPlacement::centreOnScreen(this);
}

void TfrmUpdateStandAlone::buildHeader(QWidget *parent)
{
    auto *grid = new QGridLayout;
    grid->setHorizontalSpacing(10);
    lblStandAloneMachinesOnly = named<QLabel>(parent, "lblStandAloneMachinesOnly");
    QFont bold = lblStandAloneMachinesOnly->font();
    bold.setBold(true);
    lblStandAloneMachinesOnly->setFont(bold);

    lblSerialNumber = named<QLabel>(parent, "lblSerialNumber");
    dblcbSerialNumber = named<QComboBox>(parent, "dblcbSerialNumber");
    DropDownRows::limit(dblcbSerialNumber, DeviceRows);
    dblcbSerialNumber->setMinimumWidth(240);
    lblReadingDate = named<QLabel>(parent, "lblReadingDate");
    dtpReadingDate = named<QDateEdit>(parent, "dtpReadingDate");
    dtpReadingDate->setCalendarPopup(true);
    lblReadingTime = named<QLabel>(parent, "lblReadingTime");
    dtpReadingTime = named<QTimeEdit>(parent, "dtpReadingTime");
    dtpReadingTime->setDisplayFormat(QStringLiteral("HH:mm:ss"));
    // The filter gives Home and End their section-selecting behaviour in both pickers.
    dtpReadingDate->installEventFilter(this);
    dtpReadingTime->installEventFilter(this);
    btnEnterData = named<QPushButton>(parent, "btnEnterData");
    btnEnterData->setAutoDefault(false);
    lblLocation = named<QLabel>(parent, "lblLocation");
    ebLocation = edit(parent, "ebLocation", LocationWidth);
    lblDeviceName = named<QLabel>(parent, "lblDeviceName");
    ebDeviceName = edit(parent, "ebDeviceName", DeviceNameWidth);
    lblMachineCode = named<QLabel>(parent, "lblMachineCode");
    ebMachineCode = edit(parent, "ebMachineCode", MachineCodeWidth);

    for (QLabel *label : {lblSerialNumber, lblReadingDate, lblReadingTime})
        colour(label, Mandatory);
    for (QLabel *label : {lblLocation, lblDeviceName, lblMachineCode})
        colour(label, Optional);

    grid->addWidget(lblStandAloneMachinesOnly, 0, 1);
    grid->addWidget(lblSerialNumber, 1, 0);
    grid->addWidget(dblcbSerialNumber, 1, 1);
    grid->addWidget(lblReadingDate, 2, 0);
    grid->addWidget(dtpReadingDate, 2, 1, Qt::AlignLeft);
    grid->addWidget(lblReadingTime, 3, 0);
    grid->addWidget(dtpReadingTime, 3, 1, Qt::AlignLeft);
    grid->addWidget(lblLocation, 1, 2);
    grid->addWidget(ebLocation, 1, 3);
    grid->addWidget(lblDeviceName, 2, 2);
    grid->addWidget(ebDeviceName, 2, 3);
    grid->addWidget(lblMachineCode, 3, 2);
    grid->addWidget(ebMachineCode, 3, 3);
    grid->addWidget(btnEnterData, 4, 3, Qt::AlignRight);
    grid->setColumnStretch(3, 1);
    // The grid layout has no parent until it is added here to the body's vertical layout.
    static_cast<QVBoxLayout *>(parent->layout())->addLayout(grid);

    // Every index change, from mouse or keyboard, refreshes the detail edits; FormActivate blocks
    // signals while loading so the load itself does not.
    connect(dblcbSerialNumber, &QComboBox::currentIndexChanged, this, &TfrmUpdateStandAlone::dblcbSerialNumberCloseUp);
    connect(btnEnterData, &QPushButton::clicked, this, &TfrmUpdateStandAlone::btnEnterDataClick);
}

void TfrmUpdateStandAlone::buildTotals(QWidget *parent)
{
    auto *bodyLayout = static_cast<QVBoxLayout *>(parent->layout());
    bodyLayout->addWidget(dbgStandAloneData, 1);
    auto *row = new QHBoxLayout;
    lblTotalCopies = named<QLabel>(parent, "lblTotalCopies");
    ebCopies = totalEdit(parent, "ebCopies");
    lblTotalPrints = named<QLabel>(parent, "lblTotalPrints");
    ebPrints = totalEdit(parent, "ebPrints");
    lblTotalScans = named<QLabel>(parent, "lblTotalScans");
    ebScans = totalEdit(parent, "ebScans");
    lblTotalFaxes = named<QLabel>(parent, "lblTotalFaxes");
    ebFaxes = totalEdit(parent, "ebFaxes");
    // The pairs set the on-screen order: copies, prints, scans, faxes.
    const std::pair<QLabel *, QLineEdit *> totals[]
        = {{lblTotalCopies, ebCopies}, {lblTotalPrints, ebPrints}, {lblTotalScans, ebScans}, {lblTotalFaxes, ebFaxes}};
    for (const auto &[label, line] : totals) {
        row->addWidget(label);
        row->addWidget(line);
        row->addSpacing(8);
    }
    row->addStretch(1);
    bodyLayout->addLayout(row);
}

// Changes only the label's text colour, in its own palette.
void TfrmUpdateStandAlone::colour(QLabel *label, const QColor &colour)
{
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, colour);
    label->setPalette(palette);
}

void TfrmUpdateStandAlone::FormCreate()
{
    setWindowTitle(tx(135));
    // The caption label has no member, so it is found by its object name under pnlTop.
    pnlTop->findChild<QLabel *>(QStringLiteral("lblTopCaption"))->setText(tx(39));
    btnCancel->setText(tx(33));
    btnOK->setText(tx(34));
    lblStandAloneMachinesOnly->setText(tx(140));
    lblSerialNumber->setText(tx(86));
    lblReadingDate->setText(tx(137));
    lblReadingTime->setText(tx(138));
    btnEnterData->setText(tx(139));
    lblLocation->setText(tx(59));
    lblDeviceName->setText(tx(60));
    lblMachineCode->setText(tx(61));
    lblTotalPrints->setText(tx(313));
    lblTotalCopies->setText(tx(342));
    lblTotalScans->setText(tx(333));
    lblTotalFaxes->setText(tx(334));
    // The three column titles come from the readings model (texts 65, 295 and 296).
}

void TfrmUpdateStandAlone::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Once, when first shown: a box shown over the dialog does not open it again.
    if (!m_activated) {
        m_activated = true;
        GuardedCommand::run([this] { FormActivate(); });
    }
}

// Opens the session, whose returned date and time become the reading's defaults, then points the
// combo at the session's device list with nothing chosen.
void TfrmUpdateStandAlone::FormActivate()
{
    const QDateTime now = m_entry.open();
    dtpReadingDate->setDate(now.date());
    dtpReadingTime->setTime(now.time());
    db::DataSet &devices = m_entry.devices();
    // Setting the model and clearing the index would otherwise call dblcbSerialNumberCloseUp.
    const QSignalBlocker quiet(dblcbSerialNumber);
    dblcbSerialNumber->setModel(&devices);
    // The label is a calculated field, after the columns the statement reads.
    dblcbSerialNumber->setModelColumn(qMax(0, devices.fieldNames().indexOf(QStringLiteral("Machine"))));
    // Index -1 leaves the combo empty, so chosenSerialNumber returns an empty string until a
    // device is picked.
    dblcbSerialNumber->setCurrentIndex(-1);
}

QString TfrmUpdateStandAlone::chosenSerialNumber() const
{
    // The data set itself is the combo's model, so combo row 3 reads SerialNumber from record 3.
    const int row = dblcbSerialNumber->currentIndex();
    // -1 means no choice; a missing model means FormActivate has not run yet.
    if (row < 0 || !dblcbSerialNumber->model())
        return QString();
    return m_entry.devices().recordAt(row).value(QStringLiteral("SerialNumber")).toString();
}

// Runs on every current-index change of the combo, not only when the list closes.
void TfrmUpdateStandAlone::dblcbSerialNumberCloseUp()
{
    GuardedCommand::run([this] {
        const std::optional<manualentry::ManualEntry::DeviceDetails> details
            = m_entry.deviceDetails(chosenSerialNumber());
        if (!details)
            return; // the edits keep what they hold
        ebLocation->setText(details->location);
        ebDeviceName->setText(details->deviceName);
        ebMachineCode->setText(details->machineCode);
    });
}

void TfrmUpdateStandAlone::btnEnterDataClick()
{
    GuardedCommand::run([this] {
        manualentry::StandAloneHeader header;
        header.serialNumber = chosenSerialNumber();
        header.modelName = m_entry.modelName(header.serialNumber);
        header.readingDate = dtpReadingDate->date();
        header.readingTime = dtpReadingTime->time();
        header.location = ebLocation->text();
        header.deviceName = ebDeviceName->text();
        header.machineCode = ebMachineCode->text();
        // When the session does not take the header, nothing is locked and the user can change it
        // and press again.
        if (!m_entry.enterData(header))
            return;
        for (QLabel *label :
             {lblSerialNumber, lblReadingDate, lblReadingTime, lblLocation, lblDeviceName, lblMachineCode})
            colour(label, Qt::black);
        // Nothing in the dialog enables these again, so the header stays as entered.
        for (QWidget *locked : std::initializer_list<QWidget *>{dblcbSerialNumber, dtpReadingDate, dtpReadingTime,
                                                                btnEnterData, ebLocation, ebDeviceName, ebMachineCode})
            locked->setEnabled(false);
        dbgStandAloneData->setEnabled(true);
        dbgStandAloneData->setTitlesHighlighted(true);
        // The device's totals as stored; what is left as shown is not written.
        const manualentry::ManualEntry::TotalsText stored = m_entry.storedTotals();
        ebCopies->setText(stored.copies);
        ebScans->setText(stored.scans);
        ebFaxes->setText(stored.faxes);
        ebPrints->setText(stored.prints);
        for (QLineEdit *total : {ebCopies, ebPrints, ebScans, ebFaxes})
            total->setEnabled(true);
        // Focus moves to the grid so readings can be typed at once.
        dbgStandAloneData->setFocus();
    });
}

void TfrmUpdateStandAlone::done(int result)
{
    if (result == mrOk) {
        // A reading still in its cell editor belongs to the row that OK stores; one the row does
        // not take keeps the dialog open.
        if (!dbgStandAloneData->closeOpenEditor())
            return;
        // acceptOk takes the totals as copies, scans, faxes, prints, unlike their on-screen order.
        bool accepted = false;
        // accepted becomes true only when the guarded call completes with true, so any other
        // outcome keeps the dialog open.
        GuardedCommand::run([&] {
            accepted = m_entry.acceptOk({ebCopies->text(), ebScans->text(), ebFaxes->text(), ebPrints->text()});
        });
        if (!accepted)
            return;
        QDialog::done(mrOk);
        return;
    }
    // Every result other than mrOk, including the close box, goes through cancel before closing.
    m_entry.cancel();
    QDialog::done(mrCancel);
}

void TfrmUpdateStandAlone::closeEvent(QCloseEvent *event)
{
    // The title bar's close box is Cancel.
    event->ignore();
    // The event is ignored so the window closes only through done, after cancel has run.
    done(mrCancel);
}

bool TfrmUpdateStandAlone::eventFilter(QObject *watched, QEvent *event)
{
    auto *picker = qobject_cast<QDateTimeEdit *>(watched);
    if (picker && event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        if ((key->key() == Qt::Key_Home || key->key() == Qt::Key_End) && key->modifiers() == Qt::NoModifier) {
            // Home picks section 0 and End the last; in a three-section date display End selects
            // section 2.
            const int section = key->key() == Qt::Key_Home ? 0 : picker->sectionCount() - 1;
            picker->setCurrentSectionIndex(section);
            picker->setSelectedSection(picker->sectionAt(section));
            // Returning true keeps the key from the picker's own Home and End handling.
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TfrmUpdateStandAlone::keyPressEvent(QKeyEvent *event)
{
    // Neither button is the dialog's default or cancel button: Enter and Esc press nothing.
    switch (event->key()) {
    case Qt::Key_Escape:
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // Accepting the key stops it here, so QDialog neither rejects on Esc nor presses a button
        // on Enter.
        event->accept();
        return;
    default:
        QDialog::keyPressEvent(event);
    }
}

} // namespace quelt
