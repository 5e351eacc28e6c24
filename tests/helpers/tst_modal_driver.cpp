// The modal helper answers every modal widget a test brings up, those that an answer itself
// opens included, and never leaves one waiting for ever.
#include "support/ModalDriver.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QtTest>

namespace {

// A question whose "Да" brings up a second one from inside its own click, as a save that
// meets a refused write asks what to do next.
struct Questions {
    QMessageBox first{QMessageBox::Question, QStringLiteral("Первый"), QStringLiteral("Продолжить?"),
                      QMessageBox::Yes | QMessageBox::No};
    int secondAnswer = -1;

    void askSecond()
    {
        QMessageBox second(QMessageBox::Warning, QStringLiteral("Второй"), QStringLiteral("Точно?"),
                           QMessageBox::Ok | QMessageBox::Cancel, &first);
        second.setObjectName(QStringLiteral("second"));
        secondAnswer = second.exec();
    }
};

} // namespace

class TestModalDriver : public QObject
{
    Q_OBJECT

private slots:
    void cleanup();
    void answersEveryQuestion_data();
    void answersEveryQuestion();
};

void TestModalDriver::cleanup()
{
    ModalDriver::clearActions();
    QCOMPARE(ModalDriver::visibleTopLevels(), QStringList());
}

void TestModalDriver::answersEveryQuestion_data()
{
    QTest::addColumn<bool>("fromInsideTheAnswer"); // the second question opens inside the first's click
    QTest::addColumn<QString>("secondFor");        // the name the second answer waits for, empty for any
    QTest::addColumn<int>("secondAnswer");

    QTest::newRow("one after the other") << false << QString() << int(QMessageBox::Ok);
    QTest::newRow("second from inside the first answer") << true << QString() << int(QMessageBox::Ok);
    QTest::newRow("second from inside, its answer waiting for another: rejected in time")
        << true << QStringLiteral("another") << int(QDialog::Rejected);
}

void TestModalDriver::answersEveryQuestion()
{
    QFETCH(bool, fromInsideTheAnswer);
    QFETCH(QString, secondFor);
    QFETCH(int, secondAnswer);

    Questions questions;
    if (!secondFor.isEmpty())
        QTest::ignoreMessage(QtWarningMsg, "ModalDriver: no answer came for second, rejecting it");
    if (fromInsideTheAnswer)
        connect(questions.first.button(QMessageBox::Yes), &QPushButton::clicked, &questions.first,
                [&questions] { questions.askSecond(); });
    ModalDriver::SeenBox seenFirst;
    ModalDriver::SeenBox seenSecond;
    ModalDriver::whenModal(ModalDriver::recordAndClick(&seenFirst, QStringLiteral("Yes")), 1000);
    ModalDriver::whenModalNamed(secondFor, ModalDriver::recordAndClick(&seenSecond, QStringLiteral("OK")), 1000);
    // Should the helper miss a question, it is turned down here, so that the test fails instead of hanging.
    QTimer rescue;
    connect(&rescue, &QTimer::timeout, [] {
        if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget()))
            box->reject();
    });
    rescue.start(5000);

    QCOMPARE(questions.first.exec(), int(QMessageBox::Yes));
    if (!fromInsideTheAnswer)
        questions.askSecond();

    QCOMPARE(seenFirst.title, QStringLiteral("Первый"));
    QCOMPARE(seenSecond.title, secondFor.isEmpty() ? QStringLiteral("Второй") : QString());
    QCOMPARE(questions.secondAnswer, secondAnswer);
    QVERIFY(ModalDriver::allActionsRun());
}

QTEST_MAIN(TestModalDriver)
#include "tst_modal_driver.moc"
