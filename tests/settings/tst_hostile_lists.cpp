// Choice lists that are no lists (nested past any parser's depth, cut short, of another kind)
// leave their combo box empty and the dialog usable, and what was read is still written back.
#include "SettingsDialogTest.h"

#include <QComboBox>
#include <QLineEdit>

using namespace SettingsDialogTest;

class TestHostileLists : public QObject
{
    Q_OBJECT

private slots:
    void cleanup()
    {
        ModalDriver::clearActions();
        QCOMPARE(SimWorld::openConnections(), 0);
        QCOMPARE(leftOverWindows(), QStringList());
    }
    void brokenListLeavesItsComboEmpty_data();
    void brokenListLeavesItsComboEmpty();
};

void TestHostileLists::brokenListLeavesItsComboEmpty_data()
{
    QTest::addColumn<QString>("list");
    QTest::addColumn<QString>("combo");
    QTest::addColumn<QByteArray>("text");
    const QByteArray deep(100000, '[');
    QTest::newRow("models nested 100,000 deep") << QStringLiteral("Model") << QStringLiteral("cmbModel") << deep;
    QTest::newRow("time zones nested 100,000 deep, closed")
        << QStringLiteral("TimeZone") << QStringLiteral("cmbTimeZone") << deep + QByteArray(100000, ']');
    QTest::newRow("speeds cut short") << QStringLiteral("BaudRate") << QStringLiteral("cmbBaudrate")
                                      << QByteArray(R"([{"key": "57600", "descr)");
    QTest::newRow("ports as an object") << QStringLiteral("Port") << QStringLiteral("cmbPort")
                                        << QByteArray(R"({"key": "0", "description": "COM-порт"})");
}

void TestHostileLists::brokenListLeavesItsComboEmpty()
{
    QFETCH(QString, list);
    QFETCH(QString, combo);
    QFETCH(QByteArray, text);
    SimWorld sim;
    QVERIFY(setHandleSettings(sim, QStringLiteral(R"({"Model": 61, "Port": 0, "ComFile": "/dev/ttyS0",
                                                      "BaudRate": 57600, "TimeZone": 4})")));
    const QJsonObject before = heldSettings(sim);
    zorvsim_set_list_text(list.toUtf8().constData(), text.constData());
    OpenedDialog d(sim);
    QVERIFY(d.waitForLists());

    QCOMPARE(d.get<QComboBox>(qPrintable(combo))->count(), 0);
    QVERIFY(d.get<QComboBox>("cmbOfdChannel")->count() > 0); // the other lists are unaffected
    QCOMPARE(d.get<QLineEdit>("leResult")->text(), QString());
    // Still usable: the check reaches the device, and ОК writes back what was read.
    QTest::mouseClick(d.get<QPushButton>("pbtnCheckConnection"), Qt::LeftButton);
    QVERIFY2(d.get<QLineEdit>("leResult")->text().startsWith(QStringLiteral("ЗОРВ-Ф 01")),
             qPrintable(d.get<QLineEdit>("leResult")->text()));
    QTest::mouseClick(d.get<QPushButton>("pbtnOk"), Qt::LeftButton);
    QCOMPARE(d.dialog->result(), int(QDialog::Accepted));
    QCOMPARE(heldSettings(sim), before);
}

QTEST_MAIN(TestHostileLists)
#include "tst_hostile_lists.moc"
