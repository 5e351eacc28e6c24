// The input mask read without a widget takes exactly the texts that the line editor with that
// mask shows unchanged and as acceptable input: the import from the command line refuses what
// the dialog's editor would.
#include "params/InputMask.h"

#include <QLineEdit>
#include <QtTest>

// Checks InputMask against a live QLineEdit instead of against written answers. The data function
// pairs each mask with several texts, and the test gives one pair to both sides and compares their
// verdicts. A new row therefore needs no expected result.
class TestInputMask : public QObject
{
    Q_OBJECT

private slots:
    void acceptsWhatTheEditorAccepts_data();
    void acceptsWhatTheEditorAccepts();
};

void TestInputMask::acceptsWhatTheEditorAccepts_data()
{
    QTest::addColumn<QString>("mask");
    QTest::addColumn<QString>("text");

    // Both good and bad texts stand here, with no mark of which is which. The part after a
    // semicolon, as in ";_", sets the blank character of the mask. An empty mask means an editor
    // without a mask.
    const QList<QPair<QString, QStringList>> cases = {
        {QStringLiteral("+7 (999) 999-99-99;_"),
         {QStringLiteral("+7 (495) 123-45-67"), QStringLiteral("+7 (495) 12-45-67"), QStringLiteral("84951234567"),
          QStringLiteral("+7 (495) 123-45-6"), QStringLiteral("+7 (495) 123-45-678"), QString()}},
        {QStringLiteral("9999999999"), {QStringLiteral("7704211201"), QStringLiteral("770421120"), QStringLiteral("77042112a1"),
                                        QStringLiteral("٧٧٠٤٢١١٢٠١")}},
        {QStringLiteral("000.000.000.000;_"), {QStringLiteral("10.0.0.1"), QStringLiteral("192.168.100.200"),
                                                QStringLiteral("...")}},
        {QStringLiteral(">AAAA-aaaa"), {QStringLiteral("ABCD-efgh"), QStringLiteral("abcd-EFGH"), QStringLiteral("ABCD-"),
                                        QStringLiteral("ABCD-EF")}},
        {QStringLiteral("<NNN!xx"), {QStringLiteral("ab1Zz"), QStringLiteral("AB1zz"), QStringLiteral("ab1")}},
        {QStringLiteral("HH:HH:HH;*"), {QStringLiteral("0A:ff:12"), QStringLiteral("0G:ff:12"), QStringLiteral("0A:f*:12")}},
        {QStringLiteral("Dd#B\\A"), {QStringLiteral("10+1A"), QStringLiteral("1 -1A"), QStringLiteral("00+1A"),
                                     QStringLiteral("12+2A"), QStringLiteral("12+1B")}},
        {QStringLiteral("XXX;x"), {QStringLiteral("a b"), QStringLiteral("axb"), QStringLiteral("ab")}},
        {QStringLiteral("[99]{b}"), {QStringLiteral("120"), QStringLiteral("12 "), QStringLiteral("12")}},
        {QString(), {QStringLiteral("anything"), QString()}},
    };
    for (const auto &entry : cases) {
        // The row is named by mask and text together, so a failure shows the pair that disagreed.
        for (const QString &text : entry.second)
            QTest::newRow(qPrintable(entry.first + QStringLiteral(" | ") + text)) << entry.first << text;
    }
}

void TestInputMask::acceptsWhatTheEditorAccepts()
{
    QFETCH(QString, mask);
    QFETCH(QString, text);

    QLineEdit edit;
    edit.setInputMask(mask);
    edit.setText(text);
    // Both halves are needed. "84951234567" fails the first under the telephone mask, because the
    // editor adds the brackets and dashes. "770421120" under ten nines comes back unchanged but
    // leaves a required place blank, so the second half rejects it.
    const bool editorTakes = edit.text() == text && edit.hasAcceptableInput();
    QCOMPARE(InputMask(mask).accepts(text), editorTakes);
}

// QLineEdit needs a QApplication, which QTEST_MAIN makes when built with Qt Widgets.
QTEST_MAIN(TestInputMask)
#include "tst_input_mask.moc"
