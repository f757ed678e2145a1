#include "DropDownRows.h"

#include <QApplication>
#include <QComboBox>
#include <QProxyStyle>
#include <QStyleFactory>

namespace quelt {

namespace {

// The application's style, except that drop-down lists open as lists.
class ListPopupStyle : public QProxyStyle
{
public:
    ListPopupStyle()
        : QProxyStyle(QStyleFactory::create(QApplication::style()->name()))
    {
    }

    int styleHint(StyleHint hint, const QStyleOption *option, const QWidget *widget,
                  QStyleHintReturn *returnData) const override
    {
        if (hint == SH_ComboBox_Popup)
            return 0;
        return QProxyStyle::styleHint(hint, option, widget, returnData);
    }
};

// One for the application, its child: it lives as long as the application and is found again by
// its name.
QStyle *listPopupStyle()
{
    const QString name = QStringLiteral("quelt-list-popup-style");
    if (auto *style = qApp->findChild<QStyle *>(name, Qt::FindDirectChildrenOnly))
        return style;
    auto *style = new ListPopupStyle;
    style->setObjectName(name);
    style->setParent(qApp);
    return style;
}

} // namespace

void DropDownRows::limit(QComboBox *box, int rows)
{
    box->setMaxVisibleItems(rows);
    box->setStyle(listPopupStyle());
}

} // namespace quelt
