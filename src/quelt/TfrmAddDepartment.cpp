/*
 * Builds the department dialog, binds its edits to a pending department row, and runs it as the
 * Add Department and Edit Department commands. The controls are laid out in code, RowBinding ties
 * each one to a column of the PendingRow, and the mail-type radios together with the port and IMAP
 * folder edits follow the row's MailType. OK first checks the mandatory fields and the charges;
 * the command then posts the row, a new department being inserted in a write transaction and an
 * edited one saved against a fresh read of its columns. The folder buttons refuse names that are
 * too long and folders the database check rejects.
 */
#include "TfrmAddDepartment.h"

#include "DialogInstance.h"
#include "FormParts.h"
#include "LiveForms.h"
#include "KeyFilterValidator.h"
#include "QueltServices.h"
#include "RowBinding.h"
#include "core/collection/CollectionFolders.h"
#include "core/collection/MailboxTest.h"
#include "core/common/MessageSink.h"
#include "core/db/DatabaseConnection.h"
#include "core/db/DbError.h"
#include "core/db/EditSaver.h"
#include "core/db/EditedRow.h"
#include "core/db/EditingCommand.h"
#include "core/db/PendingRow.h"
#include "core/db/RecordWriter.h"
#include "core/db/Schema.h"
#include "core/db/TdmADOQuelt.h"
#include "core/db/Transaction.h"
#include "core/mail/MailboxClientFactory.h"
#include "core/processing/DataModuleProcessing.h"
#include "core/settings/AppPath.h"
#include "core/texts/TextCatalogue.h"
#include "widgets/TFolderDialog.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScopeGuard>
#include <QVBoxLayout>

namespace quelt {

namespace {

using Filter = KeyFilterValidator::Filter;
using Type = KeyFilterValidator::Type;
using Kind = RowBinding::Kind;

// The widths of the text columns the dialog edits.
constexpr int NameWidth = 50;
// Each becomes its edit's setMaxLength, so typing stops at the column's width; a password, for
// example, stops at 20 characters.
constexpr int MailBoxIdWidth = 50;
constexpr int PasswordWidth = 20;
constexpr int MailServerWidth = 100;
constexpr int ImapFolderWidth = 100;

// A mandatory field is marked by a red label.
QLabel *label(const QString &objectName, QWidget *parent, bool mandatory = false)
{
    auto *l = new QLabel(parent);
    l->setObjectName(objectName);
    if (mandatory)
        l->setStyleSheet(QStringLiteral("color: red;"));
    return l;
}

// The validator is owned by the edit; a maxLength of 0 or less leaves the QLineEdit's own limit.
QLineEdit *edit(const QString &objectName, QWidget *parent, Filter filter, Type type, int maxLength = 0)
{
    auto *e = new QLineEdit(parent);
    e->setObjectName(objectName);
    e->setValidator(new KeyFilterValidator(filter, type, e));
    if (maxLength > 0)
        e->setMaxLength(maxLength);
    return e;
}

QLineEdit *moneyEdit(const QString &objectName, QWidget *parent)
{
    auto *e = new QLineEdit(parent);
    e->setObjectName(objectName);
    // No key filter: the column's own type check only.
    e->setValidator(new KeyFilterValidator(Filter::Name, Type::Money, e));
    return e;
}

QCheckBox *checkBox(const QString &objectName, QWidget *parent)
{
    auto *c = new QCheckBox(parent);
    c->setObjectName(objectName);
    return c;
}

QFrame *panel(const QString &objectName, QWidget *parent)
{
    auto *p = new QFrame(parent);
    p->setObjectName(objectName);
    p->setFrameStyle(QFrame::Panel | QFrame::Raised);
    return p;
}

} // namespace

// The dialog keeps references to the pending row, the message sink and the mailbox factory, so all
// three must outlive it.
TfrmAddDepartment::TfrmAddDepartment(db::PendingRow &department, MessageSink &messages,
                                     const mail::MailboxClientFactory &mailboxes, QWidget *parent)
    : QDialog(parent)
    , m_department(department)
    , m_messages(messages)
    , m_mailboxes(mailboxes)
{
    setObjectName(QStringLiteral("frmAddDepartment"));
    setWindowFlags((windowFlags() | Qt::MSWindowsFixedSizeDialogHint) & ~Qt::WindowContextHelpButtonHint);
    BrowseForFolder = new TFolderDialog(this);
    BrowseForFolder->setObjectName(QStringLiteral("BrowseForFolder"));
    buildControls();
    bindControls();
    FormCreate();
    // Sized once all controls and texts exist: the layout's height and at least 520 wide, then
    // fixed so the user cannot resize it.
    setFixedSize(sizeHint().expandedTo(QSize(520, 0)));
}

void TfrmAddDepartment::buildControls()
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);

    // No label pointer is taken here; FormCreate later finds the panel's label by the name lblTop,
    // so the panel must hold one.
    pnlTop = FormParts::mandatoryPanel(this, nullptr);
    layout->addWidget(pnlTop);

    auto *body = new QWidget(this);
    auto *grid = new QGridLayout(body);
    grid->setContentsMargins(10, 4, 10, 4);
    lblName = label(QStringLiteral("lblName"), body, true);
    dbeDName = edit(QStringLiteral("dbeDName"), body, Filter::Name, Type::Text, NameWidth);
    lblDefaultChargeBW = label(QStringLiteral("lblDefaultChargeBW"), body);
    dbeDDefaultCharge = moneyEdit(QStringLiteral("dbeDDefaultCharge"), body);
    lblDefaultChargeColour = label(QStringLiteral("lblDefaultChargeColour"), body);
    DBEdit1 = moneyEdit(QStringLiteral("DBEdit1"), body);
    grid->addWidget(lblName, 0, 0);
    grid->addWidget(dbeDName, 0, 1, 1, 3);
    grid->addWidget(lblDefaultChargeBW, 1, 0);
    grid->addWidget(dbeDDefaultCharge, 1, 1);
    grid->addWidget(lblDefaultChargeColour, 1, 2);
    grid->addWidget(DBEdit1, 1, 3);
    layout->addWidget(body);

    layout->addWidget(buildEmailSettings());
    layout->addWidget(buildDirectories());

    pnlBottom = panel(QStringLiteral("pnlBottom"), this);
    btnOK = new QPushButton(pnlBottom);
    btnOK->setObjectName(QStringLiteral("btnOK"));
    btnOK->setDefault(true);
    btnCancel = new QPushButton(pnlBottom);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    auto *bottom = new QHBoxLayout(pnlBottom);
    bottom->setContentsMargins(8, 6, 8, 6);
    bottom->addStretch(1);
    bottom->addWidget(btnOK);
    bottom->addWidget(btnCancel);
    layout->addWidget(pnlBottom);

    // OK goes through the overridden done, which validates before closing.
    connect(btnOK, &QPushButton::clicked, this, [this] { done(QDialog::Accepted); });
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
}

QWidget *TfrmAddDepartment::buildEmailSettings()
{
    gbEmailSettings = new QGroupBox(this);
    gbEmailSettings->setObjectName(QStringLiteral("gbEmailSettings"));
    auto *grid = new QGridLayout(gbEmailSettings);

    DBRadioGroup1 = new QGroupBox(gbEmailSettings);
    DBRadioGroup1->setObjectName(QStringLiteral("DBRadioGroup1"));
    rbPop3 = new QRadioButton(QStringLiteral("POP3"), DBRadioGroup1);
    rbPop3->setObjectName(QStringLiteral("rbPop3"));
    rbImap = new QRadioButton(QStringLiteral("IMAP"), DBRadioGroup1);
    rbImap->setObjectName(QStringLiteral("rbImap"));
    m_mailTypes = new QButtonGroup(this);
    // The ids are the MailType values, 0 for POP3 and 1 for IMAP; showMailType and mailTypeIndex
    // both rely on this mapping.
    m_mailTypes->addButton(rbPop3, 0);
    m_mailTypes->addButton(rbImap, 1);
    auto *radios = new QHBoxLayout(DBRadioGroup1);
    radios->addWidget(rbPop3);
    radios->addWidget(rbImap);
    grid->addWidget(DBRadioGroup1, 0, 0, 1, 4);

    lblMailBoxID = label(QStringLiteral("lblMailBoxID"), gbEmailSettings, true);
    dbeDMailBoxID = edit(QStringLiteral("dbeDMailBoxID"), gbEmailSettings, Filter::Strict, Type::Text, MailBoxIdWidth);
    lblPassword = label(QStringLiteral("lblPassword"), gbEmailSettings, true);
    dbeDPassword = edit(QStringLiteral("dbeDPassword"), gbEmailSettings, Filter::Strict, Type::Text, PasswordWidth);
    dbeDPassword->setEchoMode(QLineEdit::Password);
    dbeDPassword->setStyleSheet(QStringLiteral("lineedit-password-character: 42;")); // "*"

    lblMailServer = label(QStringLiteral("lblMailServer"), gbEmailSettings, true);
    dbeDMailServer
        = edit(QStringLiteral("dbeDMailServer"), gbEmailSettings, Filter::Strict, Type::Text, MailServerWidth);
    lblIMAPFolder = label(QStringLiteral("lblIMAPFolder"), gbEmailSettings);
    lblIMAPFolder->setText(QStringLiteral("IMAP Folder"));
    DBEdImapFolder
        = edit(QStringLiteral("DBEdImapFolder"), gbEmailSettings, Filter::Strict, Type::Text, ImapFolderWidth);
    Label1 = label(QStringLiteral("Label1"), gbEmailSettings);
    Label1->setText(QStringLiteral("Port"));
    // The port edits take integers and have no length limit.
    DBEdPopport = edit(QStringLiteral("DBEdPopport"), gbEmailSettings, Filter::Strict, Type::Integer);
    DBEdImapPort = edit(QStringLiteral("DBEdImapPort"), gbEmailSettings, Filter::Strict, Type::Integer);
    dbckUseSPA = checkBox(QStringLiteral("dbckUseSPA"), gbEmailSettings);
    dbckUseSSL = checkBox(QStringLiteral("dbckUseSSL"), gbEmailSettings);
    dbcbDDeleteOnRead = checkBox(QStringLiteral("dbcbDDeleteOnRead"), gbEmailSettings);
    btnTestConnection = new QPushButton(gbEmailSettings);
    btnTestConnection->setObjectName(QStringLiteral("btnTestConnection"));

    // The two port edits share one place; only one of them shows.
    auto *ports = new QHBoxLayout;
    ports->setContentsMargins(0, 0, 0, 0);
    ports->addWidget(DBEdPopport);
    ports->addWidget(DBEdImapPort);
    DBEdPopport->setFixedWidth(70);
    DBEdImapPort->setFixedWidth(70);
    ports->addStretch(1);

    grid->addWidget(lblMailBoxID, 1, 0);
    grid->addWidget(dbeDMailBoxID, 1, 1);
    grid->addWidget(lblPassword, 1, 2);
    grid->addWidget(dbeDPassword, 1, 3);
    grid->addWidget(lblMailServer, 2, 0);
    grid->addWidget(dbeDMailServer, 2, 1);
    grid->addWidget(lblIMAPFolder, 2, 2);
    grid->addWidget(DBEdImapFolder, 2, 3);
    grid->addWidget(Label1, 3, 0);
    grid->addLayout(ports, 3, 1);
    grid->addWidget(dbckUseSSL, 3, 2, 1, 2);
    grid->addWidget(dbckUseSPA, 4, 0, 1, 4);
    grid->addWidget(dbcbDDeleteOnRead, 5, 0, 1, 3);
    grid->addWidget(btnTestConnection, 5, 3, Qt::AlignRight);

    // A click writes the id straight into MailType and then updates which port and folder edits
    // show.
    connect(m_mailTypes, &QButtonGroup::idClicked, this, [this](int id) {
        m_department.setValue(QStringLiteral("MailType"), id);
        DBRadioGroup1Change();
    });
    connect(btnTestConnection, &QPushButton::clicked, this, &TfrmAddDepartment::btnTestConnectionClick);
    return gbEmailSettings;
}

QWidget *TfrmAddDepartment::buildDirectories()
{
    gbDirectories = new QGroupBox(this);
    gbDirectories->setObjectName(QStringLiteral("gbDirectories"));
    auto *grid = new QGridLayout(gbDirectories);
    // Each folder uses three grid rows: label, read-only path with its browse button, then the
    // check box, hence rows 0 and 3. The member pointers are passed by reference so the lambda
    // fills them.
    const auto folderRow
        = [&](int row, QLabel *&lbl, const QString &labelName, QLineEdit *&folder, const QString &editName,
              QPushButton *&button, const QString &buttonName, QCheckBox *&box, const QString &boxName) {
              lbl = label(labelName, gbDirectories, true);
              folder = new QLineEdit(gbDirectories);
              folder->setObjectName(editName);
              // Read-only: a path reaches the row only through chooseFolder, which checks it
              // first.
              folder->setReadOnly(true);
              button = new QPushButton(QStringLiteral("..."), gbDirectories);
              button->setObjectName(buttonName);
              button->setFixedWidth(30);
              box = checkBox(boxName, gbDirectories);
              grid->addWidget(lbl, row, 0, 1, 2);
              grid->addWidget(folder, row + 1, 0);
              grid->addWidget(button, row + 1, 1);
              grid->addWidget(box, row + 2, 0, 1, 2);
          };
    folderRow(0, lblArchiveDirectory, QStringLiteral("lblArchiveDirectory"), dbeDArchiveDirectory,
              QStringLiteral("dbeDArchiveDirectory"), btnChooseArchiveDir, QStringLiteral("btnChooseArchiveDir"),
              dbcbDAutoArchive, QStringLiteral("dbcbDAutoArchive"));
    folderRow(3, lblTemporaryDirectory, QStringLiteral("lblTemporaryDirectory"), dbeDTemporaryDirectory,
              QStringLiteral("dbeDTemporaryDirectory"), btnChooseTemporaryDir, QStringLiteral("btnChooseTemporaryDir"),
              dbcbDAutoPurge, QStringLiteral("dbcbDAutoPurge"));
    connect(btnChooseArchiveDir, &QPushButton::clicked, this, &TfrmAddDepartment::btnChooseArchiveDirClick);
    connect(btnChooseTemporaryDir, &QPushButton::clicked, this, &TfrmAddDepartment::btnChooseTemporaryDirClick);
    return gbDirectories;
}

void TfrmAddDepartment::bindControls()
{
    // The mail-type radios are not bound; their value goes through the idClicked handler and
    // showMailType instead.
    m_binding = new RowBinding(m_department, this);
    m_binding->bind(dbeDName, QStringLiteral("Name"));
    m_binding->bind(dbeDDefaultCharge, QStringLiteral("DefaultChargeBW"), Kind::Money);
    m_binding->bind(DBEdit1, QStringLiteral("DefaultChargeColour"), Kind::Money);
    m_binding->bind(dbeDMailBoxID, QStringLiteral("MailBoxID"));
    m_binding->bind(dbeDPassword, QStringLiteral("Password"));
    m_binding->bind(DBEdImapFolder, QStringLiteral("IMAPFolder"));
    m_binding->bind(dbeDMailServer, QStringLiteral("MailServer"));
    m_binding->bind(DBEdPopport, QStringLiteral("PopPort"), Kind::Integer);
    m_binding->bind(DBEdImapPort, QStringLiteral("ImapPort"), Kind::Integer);
    m_binding->bind(dbeDArchiveDirectory, QStringLiteral("ArchiveDirectory"));
    m_binding->bind(dbeDTemporaryDirectory, QStringLiteral("TemporaryDirectory"));
    m_binding->bind(dbckUseSPA, QStringLiteral("UseSPA"));
    m_binding->bind(dbckUseSSL, QStringLiteral("UseSSL"));
    m_binding->bind(dbcbDDeleteOnRead, QStringLiteral("DeleteOnRead"));
    m_binding->bind(dbcbDAutoArchive, QStringLiteral("AutoArchive"));
    m_binding->bind(dbcbDAutoPurge, QStringLiteral("AutoPurge"));
    // Whenever the pending row changes state, the radios and the visible edits are brought in line
    // with its MailType; the direct call covers the row as it is at construction.
    connect(&m_department, &db::PendingRow::stateChanged, this, [this] {
        showMailType();
        SetIMAPVisible();
    });
    showMailType();
}

void TfrmAddDepartment::FormCreate()
{
    setWindowTitle(tx(52));
    pnlTop->findChild<QLabel *>(QStringLiteral("lblTop"))->setText(tx(39));
    btnCancel->setText(tx(33));
    btnOK->setText(tx(34));
    lblName->setText(tx(28));
    lblDefaultChargeBW->setText(tx(292));
    lblDefaultChargeColour->setText(tx(293));
    gbEmailSettings->setTitle(tx(41));
    lblMailBoxID->setText(tx(42));
    lblPassword->setText(tx(43));
    lblMailServer->setText(tx(44));
    dbcbDDeleteOnRead->setText(tx(45));
    btnTestConnection->setText(tx(46));
    gbDirectories->setTitle(tx(47));
    lblArchiveDirectory->setText(tx(48));
    dbcbDAutoArchive->setText(tx(49));
    lblTemporaryDirectory->setText(tx(50));
    dbcbDAutoPurge->setText(tx(51));
    DBRadioGroup1->setTitle(tx(349));
    dbckUseSPA->setText(tx(350));
    dbckUseSSL->setText(tx(351));
}

// Each show re-applies the visibility, since the row's mail type may have been set after
// construction.
void TfrmAddDepartment::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    SetIMAPVisible();
}

// Example: MailType 1 checks IMAP; a null MailType becomes -1, and a value such as 5 has no button
// either, so both fall through to the clearing below.
void TfrmAddDepartment::showMailType()
{
    const QVariant type = m_department.value(QStringLiteral("MailType"));
    const int index = type.isNull() ? -1 : type.toInt();
    if (QAbstractButton *button = m_mailTypes->button(index)) {
        button->setChecked(true);
        return;
    }
    // A value that is neither POP3 nor IMAP selects no button.
    m_mailTypes->setExclusive(false);
    rbPop3->setChecked(false);
    rbImap->setChecked(false);
    m_mailTypes->setExclusive(true);
}

int TfrmAddDepartment::mailTypeIndex() const
{
    // -1 when no radio is checked.
    return m_mailTypes->checkedId();
}

void TfrmAddDepartment::DBRadioGroup1Change()
{
    SetIMAPVisible();
}

void TfrmAddDepartment::SetIMAPVisible()
{
    // With no type checked the POP3 port shows and the IMAP folder and port are hidden.
    const bool imap = mailTypeIndex() == 1;
    DBEdImapFolder->setVisible(imap);
    lblIMAPFolder->setVisible(imap);
    DBEdImapPort->setVisible(imap);
    DBEdPopport->setVisible(!imap);
}

void TfrmAddDepartment::btnTestConnectionClick()
{
    // The test takes what the edits show now, not the row's stored values, so it can run before
    // OK; pop3 is false both for IMAP and for no selection.
    collection::MailboxTest::Entries entries;
    entries.pop3 = mailTypeIndex() == 0;
    entries.server = dbeDMailServer->text();
    entries.mailBoxId = dbeDMailBoxID->text();
    entries.password = dbeDPassword->text();
    entries.popPort = DBEdPopport->text();
    entries.imapPort = DBEdImapPort->text();
    entries.imapFolder = DBEdImapFolder->text();
    entries.useSpa = dbckUseSPA->isChecked();
    entries.useSsl = dbckUseSSL->isChecked();

    QApplication::setOverrideCursor(Qt::WaitCursor);
    // The guard restores the cursor if the test throws; on the normal path it is dismissed and the
    // cursor restored before the result box, so the box does not appear under the wait cursor.
    auto restoreCursor = qScopeGuard([] { QApplication::restoreOverrideCursor(); });
    const collection::MailboxTest::Outcome outcome = collection::MailboxTest::run(m_mailboxes, entries);
    restoreCursor.dismiss();
    QApplication::restoreOverrideCursor();
    // The outcome carries both the text and its message type.
    m_messages.message(outcome.text, outcome.type, mbOK);
}

void TfrmAddDepartment::btnChooseArchiveDirClick()
{
    chooseFolder(QStringLiteral("ArchiveDirectory"));
}

void TfrmAddDepartment::btnChooseTemporaryDirClick()
{
    chooseFolder(QStringLiteral("TemporaryDirectory"));
}

// field is the column name; only a folder that passes both checks is written to the row.
void TfrmAddDepartment::chooseFolder(const QString &field)
{
    // The browser always opens on the program's folder, whatever the field holds.
    BrowseForFolder->setDirectory(AppPath::get());
    // A cancelled browse leaves the field as it was.
    if (!BrowseForFolder->Execute())
        return;
    const QString folder = BrowseForFolder->Directory();
    // A name longer than FolderWidth characters is refused with a message before the database
    // check runs.
    if (folder.size() > FolderWidth) {
        m_messages.error(QStringLiteral("The folder %1 cannot be used: its name is longer than %2 characters.")
                             .arg(folder)
                             .arg(FolderWidth));
        return;
    }
    // A collection there would list, copy and purge the database's own files.
    const QString reason = collection::folders::databaseFolderReason(folder, m_databaseFile);
    if (!reason.isEmpty()) {
        m_messages.error(reason);
        return;
    }
    m_department.setValue(field, folder);
}

bool TfrmAddDepartment::FormCloseQuery()
{
    // The mandatory edits are checked in this order and the first empty one stops with text 201;
    // an empty charge is not mandatory.
    for (const QLineEdit *mandatory :
         {dbeDName, dbeDMailBoxID, dbeDPassword, dbeDMailServer, dbeDArchiveDirectory, dbeDTemporaryDirectory}) {
        if (mandatory->text().isEmpty()) {
            m_messages.error(tx(201));
            return false;
        }
    }
    // Neither default charge may be negative: each becomes the charge of the department's new devices.
    for (const QLineEdit *charge : {dbeDDefaultCharge, DBEdit1}) {
        // Any minus sign in the text counts, wherever it stands.
        if (charge->text().contains(QLatin1Char('-'))) {
            m_messages.error(tx(202));
            return false;
        }
    }
    return true;
}

void TfrmAddDepartment::done(int result)
{
    // Only OK is checked, and a refusal keeps the dialog open with the message shown; Cancel and
    // close always go through.
    if (result == QDialog::Accepted && !FormCloseQuery())
        return;
    QDialog::done(result);
}

namespace {

const QString DepartmentID = QStringLiteral("DepartmentID");

// The department as it is now, read anew (not the list's cached row): what the dialog shows and
// what its changes are measured against. Its columns are those the data set gives the row.
QVariantMap readDepartment(db::TdmADOQuelt &dm, int departmentId, QSqlRecord &record)
{
    QStringList columns;
    for (int i = 0; i < record.count(); ++i) {
        // Only columns both in the record and in the Departments schema are read; the key is left
        // out because it is the read's condition.
        if (db::schema::hasColumn(db::schema::Departments, record.fieldName(i)) && record.fieldName(i) != DepartmentID)
            columns.append(record.fieldName(i));
    }
    const std::optional<QVariantMap> now
        = db::RecordWriter::read(dm.database(), db::schema::Departments, {{DepartmentID, departmentId}}, columns);
    // A department deleted since the list was read gives a MissingRow refusal.
    if (!now)
        throw db::DbError(QStringLiteral("The department %1 no longer exists").arg(departmentId),
                          db::DbError::Refusal::MissingRow);
    // The fresh values go into the record so the dialog starts from them; the returned map is the
    // baseline the saved row starts from.
    for (auto it = now->begin(); it != now->end(); ++it)
        record.setValue(it.key(), it.value());
    return *now;
}

// Add Department and Edit Department: the editing pattern around the dialog. A new department is
// inserted at OK; an edited one gets only the columns the user changed (EditSaver).
void runDepartmentCommand(db::TdmADOQuelt &dm, QueltServices &services, QWidget *parent, bool adding)
{
    MessageSink &messages = *services.messages;
    // The department current when the command starts: the edit path edits it, Cancel returns to
    // it, and a value below 0 means there is none.
    const int before = dm.currentDepartmentId();
    // Stays empty on the add path; the edit path's prepare fills it, and the post action sees it
    // by reference.
    QVariantMap read;
    // The row's post action. Adding inserts through postDepartment inside a write transaction,
    // committed only after it returns. Editing builds one EditedRow keyed by DepartmentID with the
    // read values as its start and sets each read column from the record, so EditSaver writes only
    // the columns that differ; the department list is then re-read.
    db::PendingRow department([&](QSqlRecord &record) {
        if (adding) {
            db::Transaction transaction(dm.database(), db::Transaction::Intent::Writes);
            dm.postDepartment(record);
            transaction.commit();
            return;
        }
        QList<db::EditedRow> rows{db::EditedRow(db::schema::Departments, {{DepartmentID, before}}, read)};
        for (auto it = read.begin(); it != read.end(); ++it)
            rows.first().setValue(it.key(), record.value(it.key()));
        db::EditSaver(dm.database(), db::EditSaver::askWith(messages)).save(rows);
        dm.atblDepartments->refresh();
    });
    DialogInstance<TfrmAddDepartment> dialog(services.liveForms->frmAddDepartment, department, messages,
                                             *services.mailboxes, parent);
    // The database file is what chooseFolder checks a chosen folder against.
    dialog->setDatabaseFile(db::DatabaseConnection::embeddedFile(dm.database()));

    DataModuleProcessing processing(dm, messages, *services.clock, *services.serialNumberMatched, nullptr);
    db::EditingCommand command(messages, [&processing] { processing.run().RefreshMasters(); });
    db::EditingCommand::Steps steps;
    if (adding) {
        steps.prepare = [&] {
            // The department list is read anew; the current department stays current.
            dm.atblDepartments->refresh();
            QSqlRecord fresh = dm.newDepartmentRecord();
            // A new mailbox does not send its password in the clear unless the user says so.
            fresh.setValue(QStringLiteral("UseSSL"), true);
            department.insert(fresh);
            dialog->setWindowTitle(tx(52));
        };
        // A failed add is reported with its cause, a failed edit without it.
        steps.failureText = &db::EditingCommand::failureWithCause;
    } else {
        steps.prepare = [&] {
            // With no current department, prepare fails with a DbError.
            if (before < 0)
                throw db::DbError(QStringLiteral("There is no department to edit"));
            QSqlRecord current = dm.currentDepartment();
            read = readDepartment(dm, before, current);
            department.edit(current);
            dialog->setWindowTitle(tx(38));
        };
        steps.failureText = &db::EditingCommand::failureWithoutCause;
    }
    steps.showModal = [&] { return dialog->exec(); };
    steps.post = [&] { department.post(); };
    steps.cancel = [&] {
        // Drops the pending insert or edit.
        department.cancel();
        // The list is read again and returns to the department that was current before.
        dm.atblDepartments->refresh();
        if (before >= 0)
            dm.setCurrentDepartment(before);
    };
    command.run(steps);
}

} // namespace

// Add Department: a fresh row, inserted at OK.
void TfrmAddDepartment::mnuAddDepartmentClick(db::TdmADOQuelt &dm, QueltServices &services, QWidget *parent)
{
    runDepartmentCommand(dm, services, parent, true);
}

// Edit Department: the current department read anew, its changed columns saved at OK.
void TfrmAddDepartment::mnuEditDepartmentClick(db::TdmADOQuelt &dm, QueltServices &services, QWidget *parent)
{
    runDepartmentCommand(dm, services, parent, false);
}

} // namespace quelt
