/*
 * Holds per-language title and button-caption tables indexed by language rows 0 to 4, plus button
 * object names and modal results indexed by ButtonKind. Lookups read any out-of-range language as
 * row 0, and a process-wide flag swaps one French title.
 */
#include "MessageDialogTables.h"

namespace quelt {

namespace {

bool administratorToolTitles = false;

// Rows are languages and columns are MsgDlgType values 0 to 3; types beyond 3 have no column.
const char16_t *const titles[5][4] = {
    {u"Warning", u"Error", u"Information", u"Confirm"},
    {u"Warnung", u"Fehler", u"Informationen", u"Bestätigen"},
    {u"Avertissement", u"Erreur", u"Information", u"Confirmation"},
    {u"Alerta", u"Error", u"Información", u"Confirmar"},
    {u"Avviso", u"Errore", u"Le informazioni", u"Conferma"},
};

// Rows follow ButtonKind order and columns the language rows; & marks the mnemonic letter.
const char16_t *const captions[ButtonKindCount][5] = {
    {u"&Yes", u"&Ja", u"&Oui", u"&Sí", u"&Sì"},
    {u"&No", u"&Nein", u"&Non", u"&No", u"&No"},
    {u"OK", u"OK", u"OK", u"Autorización", u"OK"},
    {u"Cancel", u"Abbrechen", u"Annuler", u"Cancelan", u"Annullano"},
    {u"&Abort", u"&Abbruch", u"&Arrêt", u"&Aborto", u"&Terminazione"},
    {u"&Retry", u"&Wiederholung", u"&Relance", u"&Recomprobación", u"&Altra prova"},
    {u"&Ignore", u"&Ignorieren", u"&Ignorent", u"&No hacen caso", u"&Ignorano"},
    {u"&All", u"&Alles", u"&Tout", u"&Todo", u"&Tutto"},
    {u"N&o to All", u"N&icht zu allem", u"N&on A Tout", u"N&o a todo", u"N&o a tutto"},
    {u"Yes to &All", u"Ja zu &allem", u"Oui A &Tout", u"Sí a &todo", u"Sì a &tutto"},
    {u"&Help", u"&Hilfe", u"&Aide", u"&Ayuda", u"&Aiuto"},
};

const char *const names[ButtonKindCount] = {
    "Yes", "No", "OK", "Cancel", "Abort", "Retry", "Ignore", "All", "NoToAll", "YesToAll", "Help",
};

// Help has mrNone, because the dialog connects its button to the help handler rather than to a
// result.
const int results[ButtonKindCount] = {
    mrYes, mrNo, mrOk, mrCancel, mrAbort, mrRetry, mrIgnore, mrAll, mrNoToAll, mrYesToAll, mrNone,
};

} // namespace

int MessageDialogTables::tableLanguage(int language)
{
    // Example: 7 or -1 gives 0, while 3 stays 3.
    return (language < 0 || language > 4) ? 0 : language;
}

QString MessageDialogTables::title(MsgDlgType type, int language)
{
    const int kind = static_cast<int>(type);
    // Types past the table's four columns get an empty title; the dialog uses the application's
    // name for mtCustom instead.
    if (kind < 0 || kind > 3)
        return QString();
    const int row = tableLanguage(language);
    // Only the French Information title changes, and only while the flag is on.
    if (row == 2 && type == MsgDlgType::mtInformation && administratorToolTitles)
        return QStringLiteral("L'information");
    return QString::fromUtf16(titles[row][kind]);
}

QString MessageDialogTables::buttonCaption(ButtonKind kind, int language)
{
    // Kind indexes the table directly, so it must be a real ButtonKind below ButtonKindCount.
    return QString::fromUtf16(captions[static_cast<int>(kind)][tableLanguage(language)]);
}

QString MessageDialogTables::buttonName(ButtonKind kind)
{
    return QString::fromLatin1(names[static_cast<int>(kind)]);
}

int MessageDialogTables::buttonResult(ButtonKind kind)
{
    return results[static_cast<int>(kind)];
}

void MessageDialogTables::setAdministratorToolTitles(bool on)
{
    administratorToolTitles = on;
}

} // namespace quelt
