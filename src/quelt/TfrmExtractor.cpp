/*
 * Builds the export-set editor and keeps its lists in step with the chosen source. LoadFields
 * reads that source's columns from the database and refills the column list and both drop-down
 * lists. Switching the radio buttons calls LoadFields again, which drops every choice already
 * made. The move helpers shift entries between the two column lists and reorder the chosen ones.
 * exportSet turns the controls into an ExportSet, and btnSaveClick checks it, test-converts the
 * filter value, serialises it and writes it. LoadExportSet goes the other way: it reads a set
 * file, sets the source without a reload, reloads once, then moves the columns over and restores
 * the filter and ordering.
 */
#include "TfrmExtractor.h"

#include "core/common/MessageSink.h"
#include "core/db/SqlDialect.h"
#include "core/exchange/ExchangeError.h"
#include "core/exchange/ExportSetFile.h"
#include "core/exchange/ExportSetFolder.h"
#include "core/exchange/ExportStatement.h"
#include "core/exchange/FilterValue.h"
#include "core/texts/TextCatalogue.h"
#include "widgets/DropDownRows.h"
#include "widgets/GuardedCommand.h"
#include "widgets/NamedWidget.h"
#include "widgets/WindowPlacement.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QDir>
#include "widgets/filedialogs/QueltFileDialog.h"
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

namespace quelt {

namespace {

// This is the first entry of both drop-down lists. chosen() treats index 0 as no choice, so "None"
// must stay at index 0.
const QString None = QStringLiteral("None");
// How many rows a drop-down list shows at once when it opens.
constexpr int DropDownListRows = 16;

// Texts of the messages of Save.
constexpr int NoColumnChosen = 262;
constexpr int NoFilterValue = 279;
constexpr int NoFileName = 263;

// A flat, auto-raised tool button showing a standard icon from the parent's style.
QToolButton *pictureButton(QWidget *parent, const char *name, QStyle::StandardPixmap picture)
{
    auto *button = named(new QToolButton(parent), name);
    button->setIcon(parent->style()->standardIcon(picture));
    button->setAutoRaise(true);
    return button;
}

// Two picture buttons one above the other, centred in the column beside a field list.
QVBoxLayout *buttonColumn(QToolButton *upper, QToolButton *lower)
{
    auto *column = new QVBoxLayout;
    column->addStretch();
    column->addWidget(upper);
    column->addWidget(lower);
    column->addStretch();
    return column;
}

// The entry of a list or drop-down list equal to a name, without regard to case; -1 when none.
int indexOfName(const QStringList &entries, const QString &name)
{
    for (int i = 0; i < entries.size(); ++i) {
        if (entries.at(i).compare(name, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

// Every entry text in order, so that indexOfName can search a drop-down list the same way as a
// list.
QStringList entries(const QComboBox *box)
{
    QStringList list;
    for (int i = 0; i < box->count(); ++i)
        list << box->itemText(i);
    return list;
}

QStringList entries(const QListWidget *list)
{
    QStringList names;
    for (int i = 0; i < list->count(); ++i)
        names << list->item(i)->text();
    return names;
}

// A filter or ordering box: its choice, empty for "None" or no choice.
QString chosen(const QComboBox *box)
{
    // Index 0 is None and -1 is no entry, so both give an empty string. Any other index gives its
    // text; for example, index 1 of cmbOrderBy for Accounts gives the composite ordering.
    return box->currentIndex() <= 0 ? QString() : box->currentText();
}

} // namespace

// FormCreate ends with LoadFields. Constructing the editor therefore already reads the Accounts
// columns from the database, and a DbError from that leaves the constructor.
TfrmExtractor::TfrmExtractor(QSqlDatabase db, MessageSink &messages, const QString &appPath, QWidget *parent)
    : QDialog(parent)
    , m_db(std::move(db))
    , m_messages(messages)
    , m_appPath(appPath)
{
    setObjectName(QStringLiteral("frmExtractor"));
    setWindowFlags((windowFlags() | Qt::MSWindowsFixedSizeDialogHint) & ~Qt::WindowContextHelpButtonHint);
    buildControls();
    FormCreate();
    layout()->setSizeConstraint(QLayout::SetFixedSize);
    WindowPlacement::centreOnScreen(this);
}

void TfrmExtractor::buildControls()
{
    // Built top to bottom: the order of creation is the order of the Tab key.
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(buildHeading());
    layout->addWidget(buildReadingSelection());
    layout->addWidget(buildFieldSelection());
    layout->addWidget(buildFilterSelection());
    layout->addWidget(buildExportSet());
    layout->addLayout(buildButtons());
}

QWidget *TfrmExtractor::buildHeading()
{
    // Empty for a new set; LoadExportSet writes the set's name here.
    pnlTop = named(new QLabel(this), "pnlTop");
    pnlTop->setFrameStyle(QFrame::Panel | QFrame::Raised);
    pnlTop->setAlignment(Qt::AlignCenter);
    pnlTop->setFixedHeight(28);
    pnlTop->setStyleSheet(QStringLiteral("color: red; font-weight: bold"));
    return pnlTop;
}

QWidget *TfrmExtractor::buildReadingSelection()
{
    rgReadingSelection = named(new QGroupBox(QStringLiteral("Reading Selection"), this), "rgReadingSelection");
    auto *readingLayout = new QHBoxLayout(rgReadingSelection);
    rbAccounts = named(new QRadioButton(rgReadingSelection), "rbAccounts");
    rbMachines = named(new QRadioButton(QStringLiteral("Machines"), rgReadingSelection), "rbMachines");
    rbAccounts->setChecked(true);
    readingLayout->addWidget(rbAccounts);
    readingLayout->addWidget(rbMachines);
    // Changing the source may fail, which the command guard shows. The source changes when the
    // other item is chosen (not when the chosen one is clicked again).
    connect(rbMachines, &QRadioButton::toggled, this,
            [this] { GuardedCommand::run([this] { rgReadingSelectionClick(); }); });
    return rgReadingSelection;
}

QWidget *TfrmExtractor::buildFieldSelection()
{
    gbFieldSelection = named(new QGroupBox(this), "gbFieldSelection");
    auto *fields = new QGridLayout(gbFieldSelection);
    lblTableFields = named(new QLabel(gbFieldSelection), "lblTableFields");
    lbTableFields = named(new QListWidget(gbFieldSelection), "lbTableFields");
    lblSelectedFields = named(new QLabel(gbFieldSelection), "lblSelectedFields");
    lbSelectedFields = named(new QListWidget(gbFieldSelection), "lbSelectedFields");
    for (QListWidget *list : {lbTableFields, lbSelectedFields})
        list->setFixedSize(200, 240);
    sbtnSelectField = pictureButton(gbFieldSelection, "sbtnSelectField", QStyle::SP_ArrowRight);
    sbtnUnselectField = pictureButton(gbFieldSelection, "sbtnUnselectField", QStyle::SP_ArrowLeft);
    sbtnFieldUp = pictureButton(gbFieldSelection, "sbtnFieldUp", QStyle::SP_ArrowUp);
    sbtnFieldDn = pictureButton(gbFieldSelection, "sbtnFieldDn", QStyle::SP_ArrowDown);
    fields->addWidget(lblTableFields, 0, 0);
    fields->addWidget(lblSelectedFields, 0, 2);
    fields->addWidget(lbTableFields, 1, 0);
    fields->addLayout(buttonColumn(sbtnSelectField, sbtnUnselectField), 1, 1);
    fields->addWidget(lbSelectedFields, 1, 2);
    fields->addLayout(buttonColumn(sbtnFieldUp, sbtnFieldDn), 1, 3);

    connect(sbtnSelectField, &QToolButton::clicked, this, &TfrmExtractor::sbtnSelectFieldClick);
    // Double-clicking an entry makes it current, so the same move helper moves it.
    connect(lbTableFields, &QListWidget::itemDoubleClicked, this, &TfrmExtractor::sbtnSelectFieldClick);
    connect(sbtnUnselectField, &QToolButton::clicked, this, &TfrmExtractor::sbtnUnselectFieldClick);
    connect(lbSelectedFields, &QListWidget::itemDoubleClicked, this, &TfrmExtractor::sbtnUnselectFieldClick);
    connect(sbtnFieldUp, &QToolButton::clicked, this, &TfrmExtractor::sbtnFieldUpClick);
    connect(sbtnFieldDn, &QToolButton::clicked, this, &TfrmExtractor::sbtnFieldDnClick);
    return gbFieldSelection;
}

QWidget *TfrmExtractor::buildFilterSelection()
{
    gbFilterSelection = named(new QGroupBox(this), "gbFilterSelection");
    auto *filter = new QGridLayout(gbFilterSelection);
    lblWhere = named(new QLabel(gbFilterSelection), "lblWhere");
    cmbWhere = named(new QComboBox(gbFilterSelection), "cmbWhere");
    lblWhereValue = named(new QLabel(gbFilterSelection), "lblWhereValue");
    ebWhereValue = named(new QLineEdit(gbFilterSelection), "ebWhereValue");
    lblOrderBy = named(new QLabel(gbFilterSelection), "lblOrderBy");
    cmbOrderBy = named(new QComboBox(gbFilterSelection), "cmbOrderBy");
    for (QComboBox *box : {cmbWhere, cmbOrderBy}) {
        // Each drop-down list shows at most DropDownListRows rows at a time and is wide enough for
        // long column names.
        DropDownRows::limit(box, DropDownListRows);
        box->setMinimumWidth(260);
    }
    rbAscending = named(new QRadioButton(gbFilterSelection), "rbAscending");
    rbDescending = named(new QRadioButton(gbFilterSelection), "rbDescending");
    rbAscending->setChecked(true);
    auto *direction = new QHBoxLayout;
    direction->addWidget(rbAscending);
    direction->addWidget(rbDescending);
    direction->addStretch();
    filter->addWidget(lblWhere, 0, 0);
    filter->addWidget(cmbWhere, 0, 1);
    filter->addWidget(lblWhereValue, 1, 0);
    filter->addWidget(ebWhereValue, 1, 1);
    filter->addWidget(lblOrderBy, 2, 0);
    filter->addWidget(cmbOrderBy, 2, 1);
    filter->addLayout(direction, 3, 1);
    return gbFilterSelection;
}

QWidget *TfrmExtractor::buildExportSet()
{
    gbExportSet = named(new QGroupBox(this), "gbExportSet");
    auto *file = new QHBoxLayout(gbExportSet);
    lblFileName = named(new QLabel(gbExportSet), "lblFileName");
    ebFileName = named(new QLineEdit(gbExportSet), "ebFileName");
    // Read-only: the name comes from the Browse dialog or from LoadExportSet.
    ebFileName->setReadOnly(true);
    sbtnBrowse = named(new QToolButton(gbExportSet), "sbtnBrowse");
    sbtnBrowse->setText(QStringLiteral("..."));
    file->addWidget(lblFileName);
    file->addWidget(ebFileName, 1);
    file->addWidget(sbtnBrowse);
    connect(sbtnBrowse, &QToolButton::clicked, this, &TfrmExtractor::sbtnBrowseClick);
    return gbExportSet;
}

QLayout *TfrmExtractor::buildButtons()
{
    auto *buttons = new QHBoxLayout;
    btnSave = named(new QPushButton(this), "btnSave");
    btnCancel = named(new QPushButton(this), "btnCancel");
    buttons->addStretch();
    buttons->addWidget(btnSave);
    buttons->addWidget(btnCancel);
    // Save may fail, which the command guard shows.
    GuardedCommand::onClicked(btnSave, this, &TfrmExtractor::btnSaveClick);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    return buttons;
}

void TfrmExtractor::FormCreate()
{
    setWindowTitle(tx(274));
    gbFieldSelection->setTitle(tx(275));
    lblTableFields->setText(tx(246));
    lblSelectedFields->setText(tx(247));
    gbFilterSelection->setTitle(tx(276));
    lblWhere->setText(tx(249));
    lblWhereValue->setText(tx(250));
    lblOrderBy->setText(tx(251));
    gbExportSet->setTitle(tx(269));
    lblFileName->setText(tx(254));
    btnSave->setText(tx(278));
    btnCancel->setText(tx(33));
    rbAccounts->setText(tx(11));
    rbAscending->setText(tx(310));
    rbDescending->setText(tx(311));
    // The filter offers *.qes set files, then all files.
    m_dialogFilter = tx(306) + QStringLiteral(" (*.qes);;") + tx(358) + QStringLiteral(" (*)");
    // The lists are filled last, once every control exists, for the source that starts checked
    // (Accounts).
    LoadFields();
}

exchange::ExportSource TfrmExtractor::readingSelection() const
{
    return rbMachines->isChecked() ? exchange::ExportSource::Machines : exchange::ExportSource::Accounts;
}

void TfrmExtractor::setReadingSelection(exchange::ExportSource source)
{
    // The caller fills the lists for it.
    const QSignalBlocker blocker(rbMachines);
    (source == exchange::ExportSource::Machines ? rbMachines : rbAccounts)->setChecked(true);
}

void TfrmExtractor::fitFieldLists()
{
    // The width is the widest entry plus both frame edges plus a vertical scroll bar, so the
    // longest name fits even when the bar shows. Only lbTableFields is measured because every name
    // starts in it.
    const int wanted = lbTableFields->sizeHintForColumn(0) + 2 * lbTableFields->frameWidth()
        + lbTableFields->verticalScrollBar()->sizeHint().width();
    for (QListWidget *list : {lbTableFields, lbSelectedFields})
        if (wanted > list->width())
            list->setFixedWidth(wanted);
}

void TfrmExtractor::LoadFields()
{
    // Clearing everything first means any chosen columns, filter and ordering are lost on a
    // reload.
    lbTableFields->clear();
    lbSelectedFields->clear();
    cmbOrderBy->clear();
    cmbWhere->clear();
    QStringList columns;
    // Each column name passes through canonicalName before it enters any list.
    for (const QString &name : exchange::sourceColumns(m_db, readingSelection()))
        columns << db::SqlDialect::canonicalName(name);
    lbTableFields->addItems(columns);
    fitFieldLists();
    cmbWhere->addItem(None);
    cmbWhere->addItems(columns);
    cmbWhere->setCurrentIndex(0);
    cmbOrderBy->addItem(None);
    // The composite ordering is added only for Accounts, which shifts the columns down one place.
    // In cmbOrderBy the first column is then at index 2 for Accounts and at index 1 for Machines.
    if (readingSelection() == exchange::ExportSource::Accounts)
        cmbOrderBy->addItem(exchange::CompositeOrdering);
    cmbOrderBy->addItems(columns);
    cmbOrderBy->setCurrentIndex(0);
}

void TfrmExtractor::rgReadingSelectionClick()
{
    LoadFields();
}

void TfrmExtractor::moveHighlighted(QListWidget *from, QListWidget *to)
{
    const int row = from->currentRow();
    // With no current row, for example in an empty list, nothing moves.
    if (row < 0)
        return;
    // takeItem removes the item itself, and addItem appends it to the other list. Chosen columns
    // therefore keep the order in which they were picked.
    to->addItem(from->takeItem(row));
    // The entry now at the same place is highlighted; none after the last.
    from->setCurrentRow(row < from->count() ? row : -1);
}

void TfrmExtractor::sbtnSelectFieldClick()
{
    moveHighlighted(lbTableFields, lbSelectedFields);
}

void TfrmExtractor::sbtnUnselectFieldClick()
{
    moveHighlighted(lbSelectedFields, lbTableFields);
}

void TfrmExtractor::moveChosen(int offset)
{
    const int row = lbSelectedFields->currentRow();
    const int target = row + offset;
    // For example, with three entries and row 2, offset 1 gives target 3, which is out of range,
    // so nothing moves. Row 1 with offset -1 changes places with row 0, and the moved entry stays
    // highlighted.
    if (row < 0 || target < 0 || target >= lbSelectedFields->count())
        return;
    lbSelectedFields->insertItem(target, lbSelectedFields->takeItem(row));
    lbSelectedFields->setCurrentRow(target);
}

void TfrmExtractor::sbtnFieldUpClick()
{
    moveChosen(-1);
}

void TfrmExtractor::sbtnFieldDnClick()
{
    moveChosen(1);
}

void TfrmExtractor::sbtnBrowseClick()
{
    // Starts in the sets' folder. The default suffix adds .qes when the typed name has no suffix.
    QueltFileDialog dialog(this, QString(), exchange::ExportSetFolder(m_appPath).path(), m_dialogFilter);
    dialog.setObjectName(QStringLiteral("OpenDialog"));
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setDefaultSuffix(QStringLiteral("qes"));
    if (dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty())
        ebFileName->setText(QDir::toNativeSeparators(dialog.selectedFiles().first()));
}

exchange::ExportSet TfrmExtractor::exportSet() const
{
    exchange::ExportSet set;
    set.source = readingSelection();
    set.columns = entries(lbSelectedFields);
    set.filterColumn = chosen(cmbWhere);
    // The filter value is stored only when a filter column was chosen, so an unused value box
    // leaves the set's value at its default.
    if (set.hasFilter())
        set.filterValue = ebWhereValue->text();
    set.ordering = chosen(cmbOrderBy);
    // Descending needs both an ordering and rbAscending unchecked.
    set.descending = set.hasOrdering() && !rbAscending->isChecked();
    return set;
}

void TfrmExtractor::btnSaveClick()
{
    // The checks run in order (no column, an empty filter value, no file name), and the first one
    // that fails is reported.
    const exchange::ExportSet set = exportSet();
    if (set.columns.isEmpty()) {
        m_messages.error(tx(NoColumnChosen));
        return;
    }
    // A value made only of blanks counts as missing.
    if (set.hasFilter() && set.filterValue.trimmed().isEmpty()) {
        m_messages.error(tx(NoFilterValue));
        return;
    }
    if (ebFileName->text().isEmpty()) {
        m_messages.error(tx(NoFileName));
        return;
    }
    // A value that the run would refuse, or that the file cannot hold as typed (a line break, a
    // character outside the code page), is not saved.
    QByteArray bytes;
    try {
        if (set.hasFilter())
            exchange::FilterValue::convert(set.filterColumn, set.filterValue, QLocale::system());
        bytes = exchange::ExportSetFile::serialize(set);
    } catch (const exchange::ExchangeError &e) {
        m_messages.error(e.message());
        return;
    }
    // The write happens only after every check and the serialisation have succeeded. accept runs
    // only after write returns.
    exchange::ExportSetFile::write(QDir::fromNativeSeparators(ebFileName->text()), bytes);
    accept();
}

void TfrmExtractor::LoadExportSet(const QString &name)
{
    // The file name box then shows the loaded file's path, so Save writes back to it unless the
    // user browses elsewhere.
    const QString path = exchange::ExportSetFolder(m_appPath).filePath(name);
    pnlTop->setText(name);
    // Only the heading changes before load, so a failed load leaves the lists as they were.
    const exchange::ExportSet set = exchange::ExportSetFile::load(path);
    ebFileName->setText(QDir::toNativeSeparators(path));

    setReadingSelection(set.source);
    LoadFields();
    // Each saved column is appended even if the source lacks it. A matching entry, compared
    // without regard to case, is deleted from the column list so it is not offered twice; for
    // example, a saved "name" removes "Name".
    for (const QString &column : set.columns) {
        lbSelectedFields->addItem(column);
        const int row = indexOfName(entries(lbTableFields), column);
        if (row >= 0)
            delete lbTableFields->takeItem(row);
    }
    // A name the source no longer has leaves its box without a choice.
    if (set.hasOrdering()) {
        // indexOfName gives -1 for an unknown name, which leaves the box without a choice, and
        // chosen() then returns an empty string.
        cmbOrderBy->setCurrentIndex(indexOfName(entries(cmbOrderBy), set.ordering));
        (set.descending ? rbDescending : rbAscending)->setChecked(true);
    }
    if (set.hasFilter()) {
        cmbWhere->setCurrentIndex(indexOfName(entries(cmbWhere), set.filterColumn));
        ebWhereValue->setText(set.filterValue);
    }
}

} // namespace quelt
