#include "DropDownRows.h"

#include <QApplication>
#include <QComboBox>
#include <QPointer>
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

QStyle *listPopupStyle()
{
    static QPointer<QStyle> style;
    if (!style) {
        style = new ListPopupStyle;
        style->setParent(qApp); // lives as long as the application
    }
    return style;
}

} // namespace

void DropDownRows::limit(QComboBox *box, int rows)
{
    box->setMaxVisibleItems(rows);
    box->setStyle(listPopupStyle());
}

} // namespace quelt
