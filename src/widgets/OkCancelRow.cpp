#include "OkCancelRow.h"

#include "NamedWidget.h"

#include <QHBoxLayout>
#include <QPushButton>

namespace quelt {

// Creates a default OK button and a Cancel button on the parent, returns them through the
// reference parameters, and right-aligns them in a new row in the order that place asks for.
QHBoxLayout *okCancelRow(QWidget *parent, QPushButton *&ok, const char *okName, QPushButton *&cancel, OkPlace place)
{
    ok = named(new QPushButton(parent), okName);
    ok->setDefault(true);
    cancel = named(new QPushButton(parent), "btnCancel");
    auto *row = new QHBoxLayout;
    row->addStretch(1);
    row->addWidget(place == OkPlace::BeforeCancel ? ok : cancel);
    row->addWidget(place == OkPlace::BeforeCancel ? cancel : ok);
    return row;
}

} // namespace quelt
