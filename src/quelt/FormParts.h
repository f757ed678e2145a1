#pragma once

class QFrame;
class QHBoxLayout;
class QLabel;
class QPushButton;
class QWidget;

namespace quelt {

// Parts that the editing dialogs share.
namespace FormParts {

// The raised panel pnlTop across the top with its text in bold red (set later through *text).
QFrame *mandatoryPanel(QWidget *parent, QLabel **text);
// OK (the default button) and Cancel at the right of a row; their texts come later.
QHBoxLayout *okCancelRow(QWidget *parent, QPushButton *&ok, const char *okName, QPushButton *&cancel);

} // namespace FormParts
} // namespace quelt
