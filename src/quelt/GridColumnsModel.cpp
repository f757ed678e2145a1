/*
 * Puts a fixed list of grid columns in front of a source model and finds each column's source
 * field by name. It mirrors only the source's top-level rows and keeps its own count in m_rows.
 * Every change the source makes to its rows, including a reset, reaches views as removals and
 * insertions. That way the column set never changes, and the grid keeps its header and widths.
 * findSourceColumns rebuilds the field-to-source-column map whenever the source model, its layout
 * or its horizontal header changes. data() then uses that map, turning NULLs into empty text and
 * date-times, including SQLite's text form, into locale text.
 */
#include "GridColumnsModel.h"

#include "core/texts/TextCatalogue.h"

#include <QDateTime>
#include <QLocale>
#include <QRegularExpression>
#include <QSqlQueryModel>
#include <QSqlRecord>

namespace quelt {

namespace {

// The text form in which SQLite hands back a stored date-time.
bool looksLikeStoredDateTime(const QString &text)
{
    // Built once and reused: four-digit year, dashes, a T or a blank, then hh:mm:ss with up to
    // three optional fractional digits.
    static const QRegularExpression pattern(
        QStringLiteral("^\\d{4}-\\d{2}-\\d{2}[T ]\\d{2}:\\d{2}:\\d{2}(\\.\\d{1,3})?$"));
    return pattern.match(text).hasMatch();
}

QString dateTimeText(const QDateTime &when)
{
    // The date uses the system locale's short format and the time is always 24-hour with seconds,
    // whatever the locale.
    return QLocale::system().toString(when.date(), QLocale::ShortFormat) + QLatin1Char(' ')
        + when.time().toString(QStringLiteral("HH:mm:ss"));
}

} // namespace

GridColumnsModel::GridColumnsModel(QList<GridColumn> columns, QObject *parent)
    : QAbstractProxyModel(parent)
    , m_columns(std::move(columns))
{
    // Titles are looked up once, here; headerData serves this list and never calls tx again.
    for (const GridColumn &c : m_columns)
        m_titles << tx(c.titleText);
}

int GridColumnsModel::columnOf(const QString &field) const
{
    // Case-insensitive, and the first matching column wins.
    for (int i = 0; i < m_columns.size(); ++i)
        if (m_columns[i].field.compare(field, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

void GridColumnsModel::setSourceModel(QAbstractItemModel *source)
{
    // The old rows are removed before the source changes, so that no view asks for a row of the
    // old source through the new one.
    if (m_rows > 0) {
        beginRemoveRows({}, 0, m_rows - 1);
        m_rows = 0;
        endRemoveRows();
    }
    // Drops the signals of the previous source, so its later changes no longer move m_rows.
    for (const auto &c : std::as_const(m_connections))
        disconnect(c);
    m_connections.clear();

    QAbstractProxyModel::setSourceModel(source);
    // The column map is built before any rows are announced, so mapToSource works as soon as the
    // views see rows.
    findSourceColumns();
    if (!source)
        return;

    m_connections << connect(source, &QAbstractItemModel::modelAboutToBeReset, this,
                             &GridColumnsModel::sourceAboutToBeReset);
    m_connections << connect(source, &QAbstractItemModel::modelReset, this, &GridColumnsModel::sourceReset);
    // Only top-level rows are mirrored. The same parent test in the matching "done" handler keeps
    // each begin call paired with its end call.
    m_connections << connect(source, &QAbstractItemModel::rowsAboutToBeInserted, this,
                             [this](const QModelIndex &parent, int first, int last) {
                                 if (!parent.isValid())
                                     beginInsertRows({}, first, last);
                             });
    m_connections << connect(source, &QAbstractItemModel::rowsInserted, this,
                             [this](const QModelIndex &parent, int first, int last) {
                                 if (parent.isValid())
                                     return;
                                 // The count changes between begin and end, as the view protocol
                                 // requires; for example, inserting source rows 3 to 5 adds 3.
                                 m_rows += last - first + 1;
                                 endInsertRows();
                             });
    m_connections << connect(source, &QAbstractItemModel::rowsAboutToBeRemoved, this,
                             [this](const QModelIndex &parent, int first, int last) {
                                 if (!parent.isValid())
                                     beginRemoveRows({}, first, last);
                             });
    m_connections << connect(source, &QAbstractItemModel::rowsRemoved, this,
                             [this](const QModelIndex &parent, int first, int last) {
                                 if (parent.isValid())
                                     return;
                                 m_rows -= last - first + 1;
                                 endRemoveRows();
                             });
    m_connections << connect(source, &QAbstractItemModel::dataChanged, this,
                             [this](const QModelIndex &topLeft, const QModelIndex &bottomRight) {
                                 // The whole width of the affected rows is marked as changed,
                                 // because a changed source column may map to any grid column or
                                 // to none.
                                 if (!m_columns.isEmpty() && topLeft.isValid() && bottomRight.isValid())
                                     Q_EMIT dataChanged(index(topLeft.row(), 0),
                                                        index(bottomRight.row(), int(m_columns.size()) - 1));
                             });
    m_connections << connect(source, &QAbstractItemModel::layoutAboutToBeChanged, this,
                             [this] { Q_EMIT layoutAboutToBeChanged(); });
    // A layout change can move the source's columns, so the map is rebuilt before views re-read
    // it.
    m_connections << connect(source, &QAbstractItemModel::layoutChanged, this, [this] {
        findSourceColumns();
        Q_EMIT layoutChanged();
    });
    // Sources that are not SQL models are matched by header text, so a change in the horizontal
    // header can change the map.
    m_connections << connect(source, &QAbstractItemModel::headerDataChanged, this, [this](Qt::Orientation o, int, int) {
        if (o == Qt::Horizontal)
            findSourceColumns();
    });

    // The rows already present are announced as an insertion, never as a reset.
    const int rows = source->rowCount();
    if (rows > 0) {
        beginInsertRows({}, 0, rows - 1);
        m_rows = rows;
        endInsertRows();
    }
}

void GridColumnsModel::findSourceColumns()
{
    m_sourceColumns.clear();
    QAbstractItemModel *source = sourceModel();
    // A SQL query model is searched by field name in its record; any other model is searched by
    // the display text of its horizontal header, compared case-insensitively.
    const auto *sql = qobject_cast<QSqlQueryModel *>(source);
    for (const GridColumn &c : std::as_const(m_columns)) {
        int found = -1;
        if (sql) {
            found = sql->record().indexOf(c.field);
        } else if (source) {
            for (int i = 0; i < source->columnCount() && found < 0; ++i)
                if (source->headerData(i, Qt::Horizontal, Qt::DisplayRole)
                        .toString()
                        .compare(c.field, Qt::CaseInsensitive)
                    == 0)
                    found = i;
        }
        // An unmatched field stores -1, which keeps this list index-aligned with m_columns.
        m_sourceColumns << found;
    }
}

void GridColumnsModel::sourceAboutToBeReset()
{
    // Removing the rows here, before the source drops them, means no view reads stale rows while
    // the reset runs.
    if (m_rows > 0) {
        beginRemoveRows({}, 0, m_rows - 1);
        m_rows = 0;
        endRemoveRows();
    }
}

void GridColumnsModel::sourceReset()
{
    // The rows went already in sourceAboutToBeReset; a reset without that notice still has to
    // drop what the grid believes it shows.
    if (m_rows > 0) {
        beginRemoveRows({}, 0, m_rows - 1);
        m_rows = 0;
        endRemoveRows();
    }
    findSourceColumns();
    // After a reset to no source, or to an empty source, the grid simply stays empty.
    const int rows = sourceModel() ? sourceModel()->rowCount() : 0;
    if (rows > 0) {
        beginInsertRows({}, 0, rows - 1);
        m_rows = rows;
        endInsertRows();
    }
}

QModelIndex GridColumnsModel::index(int row, int column, const QModelIndex &parent) const
{
    // Rows are checked against m_rows rather than the source, so the source is never asked for a
    // row that has not yet been announced.
    if (parent.isValid() || row < 0 || row >= m_rows || column < 0 || column >= m_columns.size())
        return {};
    return createIndex(row, column);
}

QModelIndex GridColumnsModel::parent(const QModelIndex &) const
{
    return {};
}

int GridColumnsModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_rows;
}

int GridColumnsModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_columns.size());
}

QModelIndex GridColumnsModel::mapToSource(const QModelIndex &proxyIndex) const
{
    // A grid column whose field was not found maps to no source index.
    if (!proxyIndex.isValid() || !sourceModel() || proxyIndex.column() >= m_sourceColumns.size())
        return {};
    const int sourceColumn = m_sourceColumns[proxyIndex.column()];
    if (sourceColumn < 0)
        return {};
    return sourceModel()->index(proxyIndex.row(), sourceColumn);
}

QModelIndex GridColumnsModel::mapFromSource(const QModelIndex &sourceIndex) const
{
    if (!sourceIndex.isValid())
        return {};
    // When two grid columns show the same source column, only the first one is reported.
    const int column = int(m_sourceColumns.indexOf(sourceIndex.column()));
    if (column < 0)
        return {};
    return index(sourceIndex.row(), column);
}

QString GridColumnsModel::displayText(const QVariant &value)
{
    // A SQL NULL value gives empty text, and so does an invalid variant.
    if (value.isNull() || !value.isValid())
        return QString();
    if (value.typeId() == QMetaType::QDateTime)
        return dateTimeText(value.toDateTime());
    if (value.typeId() == QMetaType::QString) {
        const QString text = value.toString();
        // SQLite returns date-times as text. A string that fits the pattern is parsed as ISO, and
        // if that fails it is parsed again with the blank replaced by T. A string that fits but
        // does not parse is shown unchanged.
        if (looksLikeStoredDateTime(text)) {
            QDateTime when = QDateTime::fromString(text, Qt::ISODateWithMs);
            if (!when.isValid())
                when = QDateTime::fromString(QString(text).replace(QLatin1Char(' '), QLatin1Char('T')),
                                             Qt::ISODateWithMs);
            if (when.isValid())
                return dateTimeText(when);
        }
        return text;
    }
    return value.toString();
}

QVariant GridColumnsModel::data(const QModelIndex &index, int role) const
{
    // Served before the index is mapped, so a column whose field is missing still shows its
    // colour.
    if (!index.isValid() || index.row() >= m_rows)
        return {};
    const GridColumn &column = m_columns[index.column()];
    if (role == Qt::BackgroundRole)
        return column.background.isValid() ? QVariant(column.background) : QVariant();
    const QModelIndex source = mapToSource(index);
    if (!source.isValid())
        return {};
    if (role == Qt::DisplayRole)
        return displayText(source.data(Qt::DisplayRole));
    if (role == Qt::EditRole)
        return source.data(Qt::EditRole);
    if (role == Qt::TextAlignmentRole) {
        const QVariant v = source.data(Qt::DisplayRole);
        const int type = v.typeId();
        // Integer and floating-point source values are right-aligned; every other type uses the
        // view's default alignment.
        if (type == QMetaType::Int || type == QMetaType::LongLong || type == QMetaType::Double
            || type == QMetaType::UInt)
            return QVariant(Qt::AlignRight | Qt::AlignVCenter);
        return {};
    }
    // Any other role is passed through to the source cell unchanged.
    return source.data(role);
}

QVariant GridColumnsModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    // Only horizontal display titles come from this model; the vertical header and all other roles
    // get nothing.
    if (orientation == Qt::Horizontal && section >= 0 && section < m_titles.size() && role == Qt::DisplayRole)
        return m_titles[section];
    return {};
}

Qt::ItemFlags GridColumnsModel::flags(const QModelIndex &index) const
{
    // A cell of an unmatched column stays enabled and selectable, so whole-row selection still
    // covers it.
    const QModelIndex source = mapToSource(index);
    if (!source.isValid())
        return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::NoItemFlags;
    return sourceModel()->flags(source);
}

} // namespace quelt
