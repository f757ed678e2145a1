#pragma once

#include <QValidator>

namespace quelt {

// What an edit of the department dialog lets in, typed or pasted: the characters its key filter
// passes, then what its column's type takes. Characters the filter refuses are dropped and the
// rest is kept; text the type cannot take (a sixth decimal, a letter in a port) is refused whole.
class KeyFilterValidator : public QValidator
{
    Q_OBJECT

public:
    enum class Filter {
        Name, // the blank to "~" (codes 32 to 126)
        Strict, // "!" to "~" (codes 33 to 126): no blank
    };
    enum class Type {
        Text,
        Integer,
        Money
    };

    KeyFilterValidator(Filter filter, Type type, QObject *parent = nullptr);

    State validate(QString &input, int &pos) const override;

    // Whether the filter passes a character. Control characters never reach the text: as keys
    // they edit it (Backspace, Tab, Enter), in pasted text they are dropped.
    static bool passes(Filter filter, QChar c);

private:
    State typeState(const QString &text) const;

    Filter m_filter;
    Type m_type;
};

} // namespace quelt
