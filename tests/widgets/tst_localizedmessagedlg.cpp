/*
 * Tests the localized message dialog: which buttons a form gets and in what order, which one is
 * default, which one answers Esc, what keys and closing return when it runs modally, titles and
 * captions by language number, the icon, wrapping and centring. Forms built by
 * CreateLocalizedMessageDialog are inspected without being shown. LocalizedMessageDlg blocks while
 * it runs, so runModal queues the test's action on a zero-delay timer that fires inside the
 * dialog's own event loop. Object names of the buttons and labels are what the checks look up.
 */
#include "widgets/LocalizedMessageDlg.h"
#include "widgets/TMessageForm.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QTimer>

#include <memory>

using namespace quelt;

Q_DECLARE_METATYPE(quelt::MsgDlgType)

namespace {

// Names come in findChildren order, which the order checks compare with the expected list.
QStringList buttonNames(const TMessageForm &form)
{
    QStringList names;
    for (QPushButton *b : form.findChildren<QPushButton *>())
        names << b->objectName();
    return names;
}

// Gives an empty string when no button is default.
QString defaultButton(const TMessageForm &form)
{
    for (QPushButton *b : form.findChildren<QPushButton *>())
        if (b->isDefault())
            return b->objectName();
    return QString();
}

// Shows a dialog modally and, once it runs, does what the test asks to the active window.
int runModal(MsgDlgButtons buttons, const std::function<void(QWidget *)> &action)
{
    // The timer fires once LocalizedMessageDlg's modal loop runs. The action must end the dialog,
    // or the call never returns. QVERIFY here leaves only the lambda.
    QTimer::singleShot(0, [action] {
        QWidget *w = QApplication::activeModalWidget();
        QVERIFY(w);
        action(w);
    });
    return LocalizedMessageDlg(QStringLiteral("Message"), MsgDlgType::mtConfirmation, buttons, 0, 0);
}

} // namespace

class tst_LocalizedMessageDlg : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void defaultAndCancelButtons_data()
    {
        QTest::addColumn<int>("buttons");
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<QString>("defaultName");
        QTest::addColumn<QString>("cancelName");
        // With OK alone, OK is both the default and the cancel button.
        QTest::newRow("OK") << int(mbOK) << QStringList{"OK"} << "OK"
                            << "OK";
        QTest::newRow("Yes No") << int(mbYes | mbNo) << QStringList{"Yes", "No"} << "Yes"
                                << "No";
        QTest::newRow("Yes No Cancel") << int(mbYes | mbNo | mbCancel) << QStringList{"Yes", "No", "Cancel"} << "Yes"
                                       << "Cancel";
        QTest::newRow("OK Cancel") << int(mbOK | mbCancel) << QStringList{"OK", "Cancel"} << "OK"
                                   << "Cancel";
        // Retry is default and there is no cancel button, so Esc does nothing for this set.
        QTest::newRow("Abort Retry Ignore")
            << int(mbAbort | mbRetry | mbIgnore) << QStringList{"Abort", "Retry", "Ignore"} << "Retry"
            << "";
        // 0x7FF sets the low eleven bits, and the eleven buttons appear in this fixed order with
        // OK as default and Cancel as the cancel button.
        QTest::newRow("all in fixed order")
            << 0x7FF << QStringList{"Yes",    "No",  "OK",      "Cancel",   "Abort", "Retry",
                                    "Ignore", "All", "NoToAll", "YesToAll", "Help"}
            << "OK"
            << "Cancel";
    }
    void defaultAndCancelButtons()
    {
        QFETCH(int, buttons);
        QFETCH(QStringList, names);
        QFETCH(QString, defaultName);
        QFETCH(QString, cancelName);
        std::unique_ptr<TMessageForm> form(
            CreateLocalizedMessageDialog(QStringLiteral("Text"), MsgDlgType::mtError, MsgDlgButtons(buttons), 0));
        QCOMPARE(buttonNames(*form), names);
        QCOMPARE(defaultButton(*form), defaultName);
        QCOMPARE(form->cancelButton() ? form->cancelButton()->objectName() : QString(), cancelName);
        // Buttons stand in one row, left to right, all the same size.
        const auto list = form->findChildren<QPushButton *>();
        // Each button is compared with its neighbour for order and with the first button for row
        // and size.
        for (int i = 1; i < list.size(); ++i) {
            QCOMPARE(list[i]->y(), list[0]->y());
            QVERIFY(list[i]->x() > list[i - 1]->x());
            QCOMPARE(list[i]->size(), list[0]->size());
        }
    }

    void keysAndClosingGiveTheirResults_data()
    {
        QTest::addColumn<int>("buttons");
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("expected");
        QTest::newRow("OK: Enter") << int(mbOK) << int(Qt::Key_Return) << int(mrOk);
        // Esc on an OK-only dialog gives mrOk, since OK is its cancel button.
        QTest::newRow("OK: Esc") << int(mbOK) << int(Qt::Key_Escape) << int(mrOk);
        QTest::newRow("Yes No: Enter") << int(mbYes | mbNo) << int(Qt::Key_Return) << int(mrYes);
        QTest::newRow("Yes No: Esc") << int(mbYes | mbNo) << int(Qt::Key_Escape) << int(mrNo);
        // Key 0 means closing the window, which gives mrCancel even with no Cancel button.
        QTest::newRow("Yes No: close") << int(mbYes | mbNo) << 0 << int(mrCancel);
        QTest::newRow("Yes No Cancel: Esc") << int(mbYes | mbNo | mbCancel) << int(Qt::Key_Escape) << int(mrCancel);
    }
    void keysAndClosingGiveTheirResults()
    {
        QFETCH(int, buttons);
        QFETCH(int, key);
        QFETCH(int, expected);
        // The key goes to the focused widget when there is one, the way a keystroke would reach
        // it.
        const int result = runModal(MsgDlgButtons(buttons), [key](QWidget *w) {
            if (key == 0)
                w->close();
            else
                QTest::keyClick(w->focusWidget() ? w->focusWidget() : w, Qt::Key(key));
        });
        QCOMPARE(result, expected);
    }

    void escIsIgnoredWithoutACancelButton()
    {
        const int result = runModal(MsgDlgButtons(mbAbort | mbRetry | mbIgnore), [](QWidget *w) {
            QTest::keyClick(w, Qt::Key_Escape);
            // The dialog is still open after Esc; clicking Ignore is what ends the run.
            QVERIFY(w->isVisible());
            w->findChild<QPushButton *>(QStringLiteral("Ignore"))->click();
        });
        QCOMPARE(result, int(mrIgnore));
    }

    void helpButtonDoesNotClose()
    {
        const int result = runModal(MsgDlgButtons(mbOK | mbHelp), [](QWidget *w) {
            w->findChild<QPushButton *>(QStringLiteral("Help"))->click();
            // Help leaves the dialog open; only the later OK click ends it.
            QVERIFY(w->isVisible());
            w->findChild<QPushButton *>(QStringLiteral("OK"))->click();
        });
        QCOMPARE(result, int(mrOk));
    }

    void titlesAndCaptions_data()
    {
        QTest::addColumn<int>("language");
        QTest::addColumn<MsgDlgType>("type");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("yesCaption");
        QTest::addColumn<QString>("okCaption");
        // Languages are numbered 0 to 4; 7 and -1 fall back to the English texts.
        QTest::newRow("English error") << 0 << MsgDlgType::mtError << "Error"
                                       << "&Yes"
                                       << "OK";
        QTest::newRow("German confirm") << 1 << MsgDlgType::mtConfirmation << QString::fromUtf8("Bestätigen") << "&Ja"
                                        << "OK";
        QTest::newRow("French information") << 2 << MsgDlgType::mtInformation << "Information"
                                            << "&Oui"
                                            << "OK";
        // The Spanish table also changes the OK caption, unlike the others here.
        QTest::newRow("Spanish warning") << 3 << MsgDlgType::mtWarning << "Alerta" << QString::fromUtf8("&Sí")
                                         << QString::fromUtf8("Autorización");
        QTest::newRow("Italian information")
            << 4 << MsgDlgType::mtInformation << "Le informazioni" << QString::fromUtf8("&Sì") << "OK";
        QTest::newRow("language 7 reads English") << 7 << MsgDlgType::mtWarning << "Warning"
                                                  << "&Yes"
                                                  << "OK";
        QTest::newRow("negative reads English") << -1 << MsgDlgType::mtConfirmation << "Confirm"
                                                << "&Yes"
                                                << "OK";
    }
    void titlesAndCaptions()
    {
        QFETCH(int, language);
        QFETCH(MsgDlgType, type);
        QFETCH(QString, title);
        QFETCH(QString, yesCaption);
        QFETCH(QString, okCaption);
        std::unique_ptr<TMessageForm> form(
            CreateLocalizedMessageDialog(QStringLiteral("Text"), type, mbYes | mbOK, language));
        QCOMPARE(form->windowTitle(), title);
        QCOMPARE(form->findChild<QPushButton *>(QStringLiteral("Yes"))->text(), yesCaption);
        QCOMPARE(form->findChild<QPushButton *>(QStringLiteral("OK"))->text(), okCaption);
    }

    void administratorToolFrenchInformationTitle()
    {
        // The switch is reset right after the form is built, so a failing comparison cannot leave
        // it on for later tests.
        MessageDialogTables::setAdministratorToolTitles(true);
        std::unique_ptr<TMessageForm> form(
            CreateLocalizedMessageDialog(QStringLiteral("x"), MsgDlgType::mtInformation, mbOK, 2));
        MessageDialogTables::setAdministratorToolTitles(false);
        QCOMPARE(form->windowTitle(), QStringLiteral("L'information"));
    }

    void customKindHasNoIconAndTheProgramsTitle()
    {
        // mtCustom takes the application display name as title and gets no "Image" label.
        QApplication::setApplicationDisplayName(QStringLiteral("Quelt"));
        std::unique_ptr<TMessageForm> form(
            CreateLocalizedMessageDialog(QStringLiteral("x"), MsgDlgType::mtCustom, mbOK, 0));
        QCOMPARE(form->windowTitle(), QStringLiteral("Quelt"));
        QVERIFY(!form->findChild<QLabel *>(QStringLiteral("Image")));
        std::unique_ptr<TMessageForm> withIcon(
            CreateLocalizedMessageDialog(QStringLiteral("x"), MsgDlgType::mtError, mbOK, 0));
        const QLabel *image = withIcon->findChild<QLabel *>(QStringLiteral("Image"));
        QVERIFY(image);
        // Icons are 32 by 32, and the message label is placed to their right.
        QCOMPARE(image->size(), QSize(32, 32));
        // Without an icon the message starts at the margin, with one it starts right of the icon.
        QVERIFY(form->findChild<QLabel *>(QStringLiteral("Message"))->x()
                < withIcon->findChild<QLabel *>(QStringLiteral("Message"))->x());
    }

    void longMessagesWrapAtHalfTheScreen()
    {
        // Half the primary screen's width is the wrapping limit.
        const int half = QGuiApplication::primaryScreen()->geometry().width() / 2;
        const QString words = QStringLiteral("word ").repeated(400);
        std::unique_ptr<TMessageForm> wrapped(CreateLocalizedMessageDialog(words, MsgDlgType::mtError, mbOK, 0));
        const QLabel *message = wrapped->findChild<QLabel *>(QStringLiteral("Message"));
        QVERIFY(message->width() <= half);
        // 400 short words wrap into more than three lines within that half.
        QVERIFY(message->height() > 3 * message->fontMetrics().height());

        const QString oneWord = QStringLiteral("x").repeated(2000);
        std::unique_ptr<TMessageForm> wide(CreateLocalizedMessageDialog(oneWord, MsgDlgType::mtError, mbOK, 0));
        // A single unbreakable word cannot wrap, so both the label and the form grow past half the
        // screen.
        QVERIFY(wide->findChild<QLabel *>(QStringLiteral("Message"))->width() > half);
        QVERIFY(wide->width() > half);
    }

    void centredOnTheScreen()
    {
        std::unique_ptr<TMessageForm> form(
            CreateLocalizedMessageDialog(QStringLiteral("x"), MsgDlgType::mtError, mbOK, 0));
        const QRect screen = QGuiApplication::primaryScreen()->geometry();
        // The form is centred by integer halves, the same way as the folder dialog's screen
        // centre.
        QCOMPARE(form->x(), screen.width() / 2 - form->width() / 2);
        QCOMPARE(form->y(), screen.height() / 2 - form->height() / 2);
    }
};

QTEST_MAIN(tst_LocalizedMessageDlg)
#include "tst_localizedmessagedlg.moc"
