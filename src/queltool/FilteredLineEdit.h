#pragma once

#include <QLineEdit>

#include <functional>

namespace quelt::tool {

// An edit that can drop typed characters its filter refuses and turn every letter into upper case.
// The filter sees only characters typed one at a time (control codes below 14 always pass); text
// pasted into the edit is not filtered here, so its dialog checks the whole entry on OK.
class FilteredLineEdit : public QLineEdit
{
    Q_OBJECT

public:
    using Filter = std::function<bool(QChar)>;

    explicit FilteredLineEdit(QWidget *parent = nullptr);

    void setKeyFilter(Filter filter) { m_filter = std::move(filter); }
    // Every letter put into the edit, typed or pasted, becomes upper case.
    void setUpperCase(bool on);

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    Filter m_filter;
};

} // namespace quelt::tool
