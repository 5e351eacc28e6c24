// Qt's own texts are Russian while the dialog is up, and the host's own again after the call.
#include <zorv10/zorv10_gui.h>

#include "support/ModalDriver.h"
#include "support/SimWorld.h"

#include <QDialogButtonBox>
#include <QMessageBox>
#include <QPushButton>
#include <QtTest>

#include <memory>

namespace {

// A host's own translation of Qt's standard button texts.
class HostTranslator : public QTranslator
{
public:
    // A translator without loaded messages counts as empty, and Qt reports failure when asked to
    // install an empty one; the test requires that installing succeeds.
    bool isEmpty() const override { return false; }
    // Answers for the context of the standard button texts alone. A null string elsewhere means
    // "no translation", and Qt goes on to the next translator or the source text.
    QString translate(const char *context, const char *sourceText, const char *disambiguation = nullptr,
                      int n = -1) const override
    {
        Q_UNUSED(disambiguation)
        Q_UNUSED(n)
        if (qstrcmp(context, "QPlatformTheme") != 0)
            return QString();
        // The mark is dropped from the source, so "&Yes" becomes "host Yes".
        return QStringLiteral("host ") + QString::fromUtf8(sourceText).remove(QLatin1Char('&'));
    }
};

// What Qt writes on the standard buttons of a question, mnemonics left out.
QStringList questionButtons(QWidget *parent)
{
    // Never shown: the buttons get their texts when they are made, so a new box tells which
    // translators are in force at this moment.
    QMessageBox box(QMessageBox::Question, QStringLiteral("?"), QStringLiteral("?"),
                    QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, parent);
    QStringList texts;
    for (const QMessageBox::StandardButton which : {QMessageBox::Yes, QMessageBox::No, QMessageBox::Cancel})
        texts << box.button(which)->text().remove(QLatin1Char('&'));
    return texts;
}

} // namespace

// Reads the standard button texts before, during and after the call, and once more when the host
// has removed its translator, so a translator left behind would show.
class TestEntryTranslation : public QObject
{
    Q_OBJECT

private slots:
    void cleanup();
    void russianWhileUpHostsOwnAfter_data();
    void russianWhileUpHostsOwnAfter();
};

// Runs after each data row, so no callback or window carries over to the next.
void TestEntryTranslation::cleanup()
{
    ModalDriver::clearActions();
    QTRY_COMPARE(ModalDriver::visibleTopLevels(), QStringList());
}

void TestEntryTranslation::russianWhileUpHostsOwnAfter_data()
{
    QTest::addColumn<bool>("hostTranslates");
    QTest::addColumn<QString>("button");
    QTest::addColumn<int>("result");
    QTest::addColumn<QStringList>("hostTexts");
    const QStringList english = {"Yes", "No", "Cancel"};
    const QStringList hosts = {"host Yes", "host No", "host Cancel"};
    // Both ways out of the dialog are covered, since either must bring the host's texts back.
    QTest::newRow("host's own translation, ОК") << true << "pbtnOk" << 0 << hosts;
    QTest::newRow("host's own translation, Отмена") << true << "pbtnCancel" << 1 << hosts;
    QTest::newRow("host without a translation, Отмена") << false << "pbtnCancel" << 1 << english;
}

void TestEntryTranslation::russianWhileUpHostsOwnAfter()
{
    QFETCH(bool, hostTranslates);
    QFETCH(QString, button);
    QFETCH(int, result);
    QFETCH(QStringList, hostTexts);
    SimWorld world;
    // Outlives the call and, should a check fail early, takes itself off the application when
    // destroyed.
    HostTranslator hostTranslator;
    if (hostTranslates)
        QVERIFY(QCoreApplication::installTranslator(&hostTranslator));
    // Confirms the starting point, so that equal texts after the call mean restored ones.
    QCOMPARE(questionButtons(nullptr), hostTexts);

    QStringList whileUp;
    ModalDriver::whenModal([&](QWidget *dialog) {
        // Taken from inside the modal loop, the only time the Russian texts are due, and before
        // the click that ends it.
        whileUp = questionButtons(dialog);
        ModalDriver::clickButton(button)(dialog);
    });
    QCOMPARE(libzorv_gui_show_properties(world.handle(), 2, nullptr, nullptr), result);

    QCOMPARE(whileUp, QStringList({"Да", "Нет", "Отмена"}));
    QCOMPARE(questionButtons(nullptr), hostTexts);
    // Still the host's to remove: it was installed all along.
    if (hostTranslates)
        QVERIFY(QCoreApplication::removeTranslator(&hostTranslator));
    // With the host's translator gone Qt's source texts must appear; Russian ones here would mean
    // that the call left its own installed underneath.
    QCOMPARE(questionButtons(nullptr), QStringList({"Yes", "No", "Cancel"}));
}

QTEST_MAIN(TestEntryTranslation)
#include "tst_entry_translation.moc"
