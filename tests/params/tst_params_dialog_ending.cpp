// The parameters dialog's work ends with its window: an export, import or save whose window is
// closed stops at its next step (no file dialog, no file, no message, no write after the close);
// and a press that comes while the window is still loading is not lost.
#include "driver/ThreadPool.h"
#include "params/ParamsModel.h"
#include "params/ZorvParamsDialog.h"

#include "support/ModalDriver.h"
#include "ParamsDialogTest.h"
#include "ParamsFilesTest.h"

#include <QDir>
#include <QLabel>
#include <QMenu>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

using namespace dialogtest;

namespace {

// Changes both parameters of the world.
const QByteArray importedFile = R"json({"info": {"Model": 61}, "params": {"10": 99, "4": "Другая"}})json";

enum class Work { ExportJson, ExportCsv, Import, Save };
enum class Way { Escape, LeaveButton, TitleBar };

// Closes the window as the user does.
void leave(QDialog *dialog, Way way)
{
    switch (way) {
    case Way::Escape:
        QTest::keyClick(dialog, Qt::Key_Escape);
        break;
    case Way::LeaveButton:
        QTest::mouseClick(button(dialog, QStringLiteral("pbtnClose")), Qt::LeftButton);
        break;
    case Way::TitleBar:
        dialog->close();
        break;
    }
}

void start(QDialog *dialog, Work work)
{
    switch (work) {
    case Work::ExportJson:
    case Work::ExportCsv:
        button(dialog, QStringLiteral("pbtnExport"))->menu()->actions().at(work == Work::ExportJson ? 0 : 1)->trigger();
        break;
    case Work::Import:
        QTest::mouseClick(button(dialog, QStringLiteral("pbtnImport")), Qt::LeftButton);
        break;
    case Work::Save:
        QTest::mouseClick(button(dialog, QStringLiteral("pbtnApply")), Qt::LeftButton);
        break;
    }
}

ParamsModel *modelOf(QWidget *dialog)
{
    return qobject_cast<ParamsModel *>(tree(dialog)->model());
}

QLabel *mappingNotice(QWidget *dialog)
{
    return dialog->findChild<QLabel *>(QStringLiteral("lblMappingState"));
}

} // namespace

Q_DECLARE_METATYPE(Work)
Q_DECLARE_METATYPE(Way)

class TestParamsDialogEnding : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { QCoreApplication::setAttribute(Qt::AA_DontUseNativeDialogs); }
    void cleanup()
    {
        zorvsim_reset();
        QCOMPARE(endOfTest(), QStringList());
    }

    void closeDuringAStepEndsTheWork_data();
    void closeDuringAStepEndsTheWork();
    void saveDuringTheLoadWaitsAndSaves_data();
    void saveDuringTheLoadWaitsAndSaves();
};

void TestParamsDialogEnding::closeDuringAStepEndsTheWork_data()
{
    QTest::addColumn<Work>("work");
    // Which stretch of the model's busy time (1 the first) the window is closed in.
    QTest::addColumn<int>("step");
    // The driver call made slow so that the close comes while it runs; none: the step is quick,
    // and the close comes as it begins.
    QTest::addColumn<QString>("slowCall");
    QTest::addColumn<Way>("way");

    const QString query = QStringLiteral("libzorv_query_data");
    const QString read = QStringLiteral("libzorv_read_device_setting");
    QTest::newRow("JSON export, Escape while the device is asked") << Work::ExportJson << 1 << query << Way::Escape;
    QTest::newRow("JSON export, title bar while the values are read") << Work::ExportJson << 2 << read << Way::TitleBar;
    QTest::newRow("JSON export, Escape as its text is made") << Work::ExportJson << 3 << QString() << Way::Escape;
    QTest::newRow("CSV export, Escape while the device is asked") << Work::ExportCsv << 1 << query << Way::Escape;
    QTest::newRow("CSV export, Выйти без сохранения while the values are read")
        << Work::ExportCsv << 2 << read << Way::LeaveButton;
    QTest::newRow("CSV export, title bar as its text is made") << Work::ExportCsv << 3 << QString() << Way::TitleBar;
    QTest::newRow("import, Escape as the file is read") << Work::Import << 1 << QString() << Way::Escape;
    QTest::newRow("import, Escape while the device is asked") << Work::Import << 2 << query << Way::Escape;
    QTest::newRow("import, title bar while the values are read") << Work::Import << 3 << read << Way::TitleBar;
    const QString write = QStringLiteral("libzorv_write_device_setting");
    QTest::newRow("save, Выйти без сохранения while the first write runs") << Work::Save << 1 << write << Way::LeaveButton;
    // Escape with changes not saved asks first; "Да" leaves.
    QTest::newRow("save, Escape answered Да while the first write runs") << Work::Save << 1 << write << Way::Escape;
}

void TestParamsDialogEnding::closeDuringAStepEndsTheWork()
{
    QFETCH(Work, work);
    QFETCH(int, step);
    QFETCH(QString, slowCall);
    QFETCH(Way, way);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString importPath = dir.filePath(QStringLiteral("import.json"));
    QVERIFY(filetest::writeFile(importPath, importedFile));
    QTemporaryDir exportDir;
    QVERIFY(exportDir.isValid());
    const QString exportPath = exportDir.filePath(QStringLiteral("export.out"));

    ConnectedDevice device(QString::fromUtf8(filetest::faultsWorld));
    ZorvParamsDialog dialog(device.executor());
    QList<int> ends;
    connect(&dialog, &QDialog::finished, [&ends](int code) { ends << code; });
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    QVERIFY(mappingArrived(&dialog));
    ParamsModel *model = modelOf(&dialog);
    if (work == Work::Save) {
        QVERIFY(edit(&dialog, 10, 20));
        QVERIFY(edit(&dialog, 4, QStringLiteral("Другая")));
    }
    QTRY_VERIFY(!model->isBusy());
    SimWorld::clearTrace();
    if (!slowCall.isEmpty())
        zorvsim_set_delay(slowCall.toLatin1().constData(), 400);

    int stretch = 0;
    connect(model, &ParamsModel::busyChanged, &dialog, [&](bool busy) {
        if (!busy || ++stretch != step)
            return;
        if (slowCall.isEmpty())
            leave(&dialog, way);
        else
            QTimer::singleShot(0, &dialog, [&] { leave(&dialog, way); });
    });
    // The file dialog comes before the device is asked for an import, after it for an export.
    QList<ModalDriver::Action> answers;
    if (work == Work::Import)
        answers << ModalDriver::answerFileDialog(importPath);
    else if (work != Work::Save && step > 1)
        answers << ModalDriver::answerFileDialog(exportPath);
    else if (work == Work::Save && way == Way::Escape)
        answers << ModalDriver::clickButtonText(QStringLiteral("Да"));
    const QStringList unexpected = filetest::answering(answers, [&] { start(&dialog, work); });
    device.executor().waitUntilIdle();
    libraryThreadPool().waitForDone(10000);
    if (!slowCall.isEmpty())
        zorvsim_set_delay(slowCall.toLatin1().constData(), 0);

    QVERIFY(stretch >= step);
    QCOMPARE(ends, QList<int>{int(QDialog::Rejected)});
    QCOMPARE(unexpected, QStringList());
    QCOMPARE(QDir(exportDir.path()).entryList(QDir::Files | QDir::Hidden | QDir::System), QStringList());
    QCOMPARE(device.world.calls(QStringLiteral("libzorv_commit_settings")), QStringList());
    if (work == Work::Save) {
        // The write under way when the window closed ends; none comes after it.
        QCOMPARE(device.world.calls(QStringLiteral("libzorv_write_device_setting")).size(), 1);
        QCOMPARE(deviceValue(4), QJsonValue(QStringLiteral("Касса")));
    } else {
        QCOMPARE(device.world.calls(QStringLiteral("libzorv_write_device_setting")), QStringList());
        // Nothing of the file reached the tree.
        QCOMPARE(model->unsavedCount(), 0);
    }
}

void TestParamsDialogEnding::saveDuringTheLoadWaitsAndSaves_data()
{
    QTest::addColumn<bool>("sectionsRemembered");
    QTest::newRow("sections remembered expanded") << true;
    QTest::newRow("no section remembered") << false;
}

// Reopened with its sections expanded, the window reads the first screen as the tree comes; a
// save pressed while the mapping loads waits for those reads too, then saves.
void TestParamsDialogEnding::saveDuringTheLoadWaitsAndSaves()
{
    QFETCH(bool, sectionsRemembered);
    ConnectedDevice device(QString::fromUtf8(filetest::faultsWorld));
    {
        ZorvParamsDialog first(device.executor());
        first.show();
        QVERIFY(mappingArrived(&first));
        if (sectionsRemembered)
            tree(&first)->expandAll();
        QTRY_VERIFY(!modelOf(&first)->isBusy());
        first.reject();
    }
    SimWorld::clearTrace();
    zorvsim_set_delay("libzorv_util_mapping", 300);
    zorvsim_set_delay("libzorv_read_device_setting", 100);
    ZorvParamsDialog dialog(device.executor());
    QList<int> ends;
    connect(&dialog, &QDialog::finished, [&ends](int code) { ends << code; });
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    const bool pressedWhileLoading = mappingNotice(&dialog)->isVisible();
    QStringList unexpected;
    ModalDriver::whenModal(rejectUnexpected(&unexpected), 5000);
    QTest::mouseClick(button(&dialog, QStringLiteral("pbtnApply")), Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(!ends.isEmpty() || !dialog.isVisible(), 10000);
    ModalDriver::clearActions();
    device.executor().waitUntilIdle();
    zorvsim_set_delay("libzorv_util_mapping", 0);
    zorvsim_set_delay("libzorv_read_device_setting", 0);
    if (ends.isEmpty())
        dialog.reject();

    QVERIFY(pressedWhileLoading);
    QCOMPARE(unexpected, QStringList());
    QCOMPARE(ends, QList<int>{int(QDialog::Accepted)});
    QCOMPARE(device.world.calls(QStringLiteral("libzorv_commit_settings")).size(), 1);
    // The first screen was read before the save, as the window reopened.
    QCOMPARE(device.world.calls(QStringLiteral("libzorv_read_device_setting")).isEmpty(), !sectionsRemembered);
}

QTEST_MAIN(TestParamsDialogEnding)
#include "tst_params_dialog_ending.moc"
