/*
 * Lays out the machine-details tab as a scrolling panel of six group boxes stacked at fixed
 * positions. Each box holds four label and value pairs, and each value is a DbText bound to one
 * field. The table in groups() drives all three methods. The constructor builds the widgets in
 * table order, setModel hands one model to every value, and localise walks the same order to set
 * titles and label texts.
 */
#include "MachineDetailsTab.h"

#include "DbText.h"
#include "core/texts/TextCatalogue.h"

#include <QGroupBox>
#include <QLabel>

namespace quelt {

namespace {

constexpr int GroupWidth = 593;
constexpr int GroupHeight = 65;
constexpr int GroupLeft = 4;
constexpr int FirstGroupTop = 4;
constexpr int GroupStep = 72;
// Left edges of the four columns of a group; the table gives every group four values to match.
constexpr int ValueLefts[] = {8, 160, 288, 440};
constexpr int LabelTop = 20;
constexpr int ValueTop = 40;
constexpr int RowHeight = 18;

} // namespace

const QList<MachineDetailsTab::Group> &MachineDetailsTab::groups()
{
    // Each entry gives the box name, the title text number, and for each value a label text number
    // and a field name.
    static const QList<Group> list = {
        {QStringLiteral("gbDeviceTotals"),
         312,
         {{342, QStringLiteral("TotalCopies")},
          {313, QStringLiteral("TotalPrints")},
          {333, QStringLiteral("TotalScans")},
          {334, QStringLiteral("TotalFaxes")}}},
        {QStringLiteral("gbCopies"),
         342,
         {{237, QStringLiteral("CumulativeCopiesBW")},
          {236, QStringLiteral("CumulativeCopiesColour")},
          {308, QStringLiteral("CumulativeCopiesSingleColour")},
          {309, QStringLiteral("CumulativeCopiesTwoColour")}}},
        {QStringLiteral("gbPrints"),
         313,
         {{237, QStringLiteral("CumulativePrintsBW")},
          {236, QStringLiteral("CumulativePrintsColour")},
          {315, QStringLiteral("CumulativeOtherPrintsBW")},
          {316, QStringLiteral("CumulativeOtherPrintsColour")}}},
        {QStringLiteral("gbScans"),
         333,
         {{237, QStringLiteral("CumulativeScanBW")},
          {236, QStringLiteral("CumulativeScanColour")},
          {308, QStringLiteral("CumulativeScanSingleColour")},
          {309, QStringLiteral("CumulativeScanTwoColour")}}},
        {QStringLiteral("gbDocFiling"),
         314,
         {{237, QStringLiteral("CumulativeFilingPrintsBW")},
          {236, QStringLiteral("CumulativeFilingPrintsColour")},
          {308, QStringLiteral("CumulativeFilingPrintsSingleColour")},
          {309, QStringLiteral("CumulativeFilingPrintsTwoColour")}}},
        {QStringLiteral("gbFaxes"),
         334,
         {{343, QStringLiteral("CumulativeFaxPrint")},
          {344, QStringLiteral("CumulativeFaxSent")},
          {345, QStringLiteral("CumulativeIFaxPrint")},
          {346, QStringLiteral("CumulativeIFaxSent")}}},
    };
    return list;
}

MachineDetailsTab::MachineDetailsTab(QWidget *parent)
    : QScrollArea(parent)
{
    setObjectName(QStringLiteral("tsMachineDetails"));
    setFrameShape(QFrame::NoFrame);
    auto *panel = new QWidget(this);
    panel->setObjectName(QStringLiteral("pnlMachineDetails"));
    int top = FirstGroupTop;
    for (const Group &group : groups()) {
        auto *box = new QGroupBox(panel);
        box->setObjectName(group.name);
        box->setGeometry(GroupLeft, top, GroupWidth, GroupHeight);
        groupBoxes << box;
        const QString stem = group.name.mid(2); // "gbCopies" -> "Copies"
        for (int i = 0; i < group.values.size(); ++i) {
            auto *label = new QLabel(box);
            label->setObjectName(QStringLiteral("lbl%1%2").arg(stem).arg(i + 1));
            // Each column is as wide as the gap to the next left edge minus 4; the last one runs
            // to 8 pixels short of the box edge. For example, the first is 160 − 8 − 4 = 148, and
            // the last is 585 − 440 − 4 = 141.
            const int width = (i + 1 < 4 ? ValueLefts[i + 1] : GroupWidth - 8) - ValueLefts[i] - 4;
            label->setGeometry(ValueLefts[i], LabelTop, width, RowHeight);
            labels << label;
            // Value names follow the field, for example "dbtTotalCopies"; labels follow the box
            // stem and position, for example "lblCopies1".
            auto *value = new DbText(QStringLiteral("dbt%1").arg(group.values[i].field), group.values[i].field, box);
            value->setGeometry(ValueLefts[i], ValueTop, width, RowHeight);
            QFont bold = value->font();
            bold.setBold(true);
            value->setFont(bold);
            values << value;
        }
        top += GroupStep;
    }
    // After six groups, top is 4 + 6·72 = 436. That gives a height of 436 − 72 + 65 + 4 = 433 and
    // a width of 4 + 593 + 4 = 601.
    panel->setFixedSize(GroupLeft + GroupWidth + 4, top - GroupStep + GroupHeight + 4);
    setWidget(panel);
}

void MachineDetailsTab::setModel(QAbstractItemModel *model)
{
    // Every value follows the same model, so all of them show the same row.
    for (DbText *value : std::as_const(values))
        value->setModel(model);
}

void MachineDetailsTab::localise()
{
    // The labels list is flat, and this counter follows the order in which the constructor
    // appended them, group by group.
    int i = 0;
    for (int g = 0; g < groups().size(); ++g) {
        const Group &group = groups()[g];
        groupBoxes[g]->setTitle(tx(group.titleText));
        for (const Value &v : group.values) {
            labels[i]->setText(tx(v.labelText));
            ++i;
        }
    }
}

} // namespace quelt
