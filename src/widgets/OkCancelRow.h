#pragma once

class QHBoxLayout;
class QPushButton;
class QWidget;

namespace quelt {

// Where OK stands beside Cancel: the main program's dialogs put it first, the administrator
// tool's after Cancel.
enum class OkPlace {
    BeforeCancel,
    AfterCancel
};

// OK (the default button, named okName) and Cancel (btnCancel) at the right of a row; their texts
// and what they do are the caller's.
QHBoxLayout *okCancelRow(QWidget *parent, QPushButton *&ok, const char *okName, QPushButton *&cancel, OkPlace place);

} // namespace quelt
