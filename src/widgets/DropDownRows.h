#pragma once

class QComboBox;

namespace quelt {

// How many rows a drop-down list shows before it scrolls. Styles that open a drop-down list as a
// menu around its current item (Fusion among them) show every row and ignore the box's own
// limit; a limited box opens its list below itself, as a scrolling list.
class DropDownRows
{
public:
    static void limit(QComboBox *box, int rows);
};

} // namespace quelt
