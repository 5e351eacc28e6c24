// The properties window and the rules of its form: what it shows before the lists come, the
// tab order, the fields that enable one another, the file and directory pickers.
#include "SettingsDialogTest.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QSet>
#include <QTemporaryDir>
#include <QTimeEdit>

using namespace SettingsDialogTest;

namespace {

// Drives the properties dialog against a simulated driver core and checks the form around it. A
// test builds a SimWorld, in some cases puts settings on its handle first, opens the dialog with
// OpenedDialog and, except for the checks on the early window, waits for the lists before it looks
// at widgets by object name. The picker tests also register an answer with ModalDriver before the
// click that opens the file dialog; that answer fills this struct, and the test reads it
// afterwards.
struct SeenFileDialog {
    QString title;
    QStringList filters;
    // This default and the two below are the values the picker tests reject, so an answer that
    // never ran cannot pass for a correct dialog.
    QFileDialog::FileMode mode = QFileDialog::AnyFile;
    bool confirmsOverwrite = true;
    bool dirsOnly = false;
};

// Answers a file dialog with a path, or cancels it for a null path.
ModalDriver::Action answerFileDialog(SeenFileDialog *seen, const QString &path)
{
    // The path is copied but the record is held by pointer, so the caller's SeenFileDialog must
    // still exist when the dialog comes up.
    return [seen, path](QWidget *modal) {
        auto *dialog = qobject_cast<QFileDialog *>(modal);
        if (!dialog) {
            qWarning("expected a file dialog, got %s", modal->metaObject()->className());
            return;
        }
        // Everything is recorded before the dialog is answered, so the cancelled rows can check
        // title and options too.
        seen->title = dialog->windowTitle();
        seen->filters = dialog->nameFilters();
        seen->mode = dialog->fileMode();
        // The Qt option is a negative, hence the inversion: DontConfirmOverwrite set gives
        // confirmsOverwrite false.
        seen->confirmsOverwrite = !dialog->testOption(QFileDialog::DontConfirmOverwrite);
        seen->dirsOnly = dialog->testOption(QFileDialog::ShowDirsOnly);
        // Only a null string cancels; an empty but non-null one would go on as a path.
        if (path.isNull()) {
            dialog->reject();
            return;
        }
        // Typed into the name field, as the user does (selectFile leaves a focused field alone).
        const QFileInfo info(path);
        // This is the object name of the name field in Qt's own widget dialog; a native dialog has
        // no such child to type into.
        auto *name = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
        // An existing directory is entered and the name left empty, so that accepting returns the
        // directory itself. Anything else is split: for docs.sqlite in a temporary directory, the
        // dialog goes to that directory and docs.sqlite is typed, although no such file exists.
        if (info.isDir()) {
            dialog->setDirectory(path);
            name->clear();
        } else {
            dialog->setDirectory(info.absolutePath());
            name->setText(info.fileName());
        }
        // QFileDialog::accept is protected, so it is called by name through the meta-object.
        QMetaObject::invokeMethod(dialog, "accept"); // as its own "Open" or "Save" button does
    };
}

} // namespace

// Qt Test runs the private slots as tests; a slot ending in _data fills the table for the test of
// the same name, and cleanup runs after each row.
class TestForm : public QObject
{
    Q_OBJECT

private slots:
    void cleanup();
    void windowBeforeTheListsCome();
    void tabOrder();
    void labelsNameTheFieldsOfTheirRows();
    void buttonMnemonics();
    void fieldsEnableOneAnother();
    void documentsJournalPicker_data();
    void documentsJournalPicker();
    void scriptsDirectoryPicker_data();
    void scriptsDirectoryPicker();
};

void TestForm::cleanup()
{
    // Comes first: an answer still waiting after a failed test would otherwise be given to a
    // dialog of the next one.
    ModalDriver::clearActions();
    QCOMPARE(leftOverWindows(), QStringList());
}

void TestForm::labelsNameTheFieldsOfTheirRows()
{
    SimWorld sim;
    OpenedDialog d(sim);
    QVERIFY(d.waitForLists());
    const auto labels = d.get<QWidget>("scrollAreaWidgetContents")->findChildren<QLabel *>();
    // Guards the loop below, which would pass without checking anything if the labels were not
    // found.
    QVERIFY(labels.size() > 15);
    for (QLabel *label : labels) {
        const QByteArray name = label->objectName().toUtf8();
        QWidget *field = label->buddy();
        QVERIFY2(field, name.constData());
        QVERIFY2(!qobject_cast<QLabel *>(field), name.constData());
        // The field it names stands in its own group, on its own row.
        QCOMPARE(field->parentWidget(), label->parentWidget());
        // For a hidden pair only the shared parent is checked, as its geometry need not be laid
        // out.
        if (label->isVisible() && field->isVisible()) {
            const QRect labelRow = label->geometry();
            const QRect fieldRow = field->geometry();
            // Both rectangles are in the coordinates of the same parent, so overlapping vertical
            // spans mean one row. A label at 10 to 29 and a field at 5 to 34 pass; a field at 40
            // to 65 fails, since 40 is not above 29.
            QVERIFY2(labelRow.top() < fieldRow.bottom() && fieldRow.top() < labelRow.bottom(), name.constData());
        }
    }
}

void TestForm::buttonMnemonics()
{
    SimWorld sim;
    OpenedDialog d(sim);
    QVERIFY(d.waitForLists());
    QSet<QString> keys;
    for (const char *name : {"pbtnPortsWithDvcSearch", "pbtnCheckConnection", "pbtnEcrParams", "pbtnAbout"}) {
        const QKeySequence mnemonic = QKeySequence::mnemonic(d.get<QPushButton>(name)->text());
        QVERIFY2(!mnemonic.isEmpty(), name);
        // The set drops duplicates: two buttons sharing a letter would leave 3 keys instead of 4.
        keys << mnemonic.toString();
    }
    QCOMPARE(keys.size(), 4); // no two buttons answer the same Alt+letter
}

void TestForm::windowBeforeTheListsCome()
{
    SimWorld sim;
    QVERIFY(setHandleSettings(sim, QStringLiteral(R"({"RemoteServerAddr": "", "AutoTimeSyncTime": 300})")));
    // Set before the dialog is opened, so that its very first calls already carry the thread mark
    // searched for below.
    zorvsim_set_trace_threads(1);
    OpenedDialog d(sim);

    // The constructor shows the window; the lists are read on the pool and shown from the event
    // loop.
    QVERIFY(d.dialog->isVisible());
    QVERIFY(d.dialog->isModal());
    QCOMPARE(d.dialog->windowTitle(), QStringLiteral("Свойства"));
    QVERIFY(!(d.dialog->windowFlags() & Qt::WindowContextHelpButtonHint));
    // Nothing from here to waitForLists may run the event loop, or the lists could arrive and
    // these checks of the initial state would depend on timing.
    QCOMPARE(d.get<QComboBox>("cmbModel")->count(), 0);
    QCOMPARE(d.get<QTimeEdit>("teAutoTimeSync")->time(), QTime(0, 15));
    QVERIFY(!d.get<QTimeEdit>("teAutoTimeSync")->isEnabled());
    QVERIFY(!d.get<QLabel>("lbAutoTimeSync")->isEnabled());
    QVERIFY(!d.get<QLabel>("lbRemoteWarning")->isVisible());
    for (const char *hidden : {"lbUserPassword", "lbAccessPassword", "leUserPassword", "leAccessPassword"})
        QVERIFY2(!d.get<QWidget>(hidden)->isVisible(), hidden);
    // The groups cannot scroll sideways: they get the width they need.
    auto *contents = d.get<QWidget>("scrollAreaWidgetContents");
    QVERIFY(contents->width() >= contents->minimumSizeHint().width());
    // No folder icon in this process: the pickers show their text.
    for (const char *picker : {"btnDocJournalPathOpenDialog", "btnScriptsPathOpenDialog"}) {
        QVERIFY2(d.get<QToolButton>(picker)->icon().isNull(), picker);
        QCOMPARE(d.get<QToolButton>(picker)->text(), QStringLiteral("..."));
    }

    QVERIFY(d.waitForLists());
    QCOMPARE(d.get<QComboBox>("cmbModel")->count(), 5);
    // The 300 set above counts as minutes, 5 times 60, and replaces the initial 0:15 only now.
    QCOMPARE(d.get<QTimeEdit>("teAutoTimeSync")->time(), QTime(5, 0));
    for (const char *hidden : {"lbUserPassword", "lbAccessPassword", "leUserPassword", "leAccessPassword"})
        QVERIFY2(!d.get<QWidget>(hidden)->isVisible(), hidden);
    // Nothing, the settings included, was asked for on the GUI thread.
    const QString gui = QStringLiteral("[thread %1]").arg(zorvsim_current_thread());
    QStringList onGui;
    for (const QString &call : sim.trace()) {
        // Dropping the first word and cutting at the parenthesis leaves the bare function name, so
        // a failure lists which functions were called on the wrong thread.
        if (call.endsWith(gui))
            onGui << call.section(QLatin1Char(' '), 1).section(QLatin1Char('('), 0, 0);
    }
    onGui.removeDuplicates();
    QCOMPARE(onGui, QStringList());
    // An empty list above proves something only if calls were traced at all.
    QVERIFY(sim.trace().size() > 1);
}

void TestForm::tabOrder()
{
    SimWorld sim;
    OpenedDialog d(sim);
    QVERIFY(d.waitForLists());
    // Hidden and disabled fields, such as the passwords, are listed too, because the focus chain
    // contains them whatever their state. The closing cmbModel checks that the chain comes back to
    // its start.
    const QStringList expected{
        "cmbModel",      "leUserPassword",         "leAccessPassword",   "leRemoteAddr",
        "spinRemoteConnectionTimeout", "cbAutoReconnect", "cmbPort",     "cmbComFile",
        "cmbBaudrate",   "cmbUsbDevicePath",       "leIPAddress",        "spinIPPort",
        "leMACAddress",  "cmbOfdChannel",          "cbUseDocumentsJournal", "leDocumentsJournalPath",
        "btnDocJournalPathOpenDialog", "leScriptsPath", "btnScriptsPathOpenDialog", "cbInvertCashDrawerStatus",
        "cbValidateMarksWithFnmOnly", "cbAutoMeasurementUnit", "cmbSilentReboot", "cmbMergeReceiptItems",
        "cbAutoTimeSync", "teAutoTimeSync",        "cmbTimeZone",        "cbUseCommodityNameForAdvance",
        "leResult",      "pbtnPortsWithDvcSearch", "pbtnCheckConnection", "pbtnEcrParams",
        "pbtnAbout",     "pbtnCancel",             "pbtnOk",             "cmbModel"};
    QStringList chain;
    QWidget *w = d.get<QWidget>("cmbModel");
    for (int i = 0; i < expected.size(); ++i) {
        chain << w->objectName();
        // The next widget of the focus chain that takes the focus by Tab, inner editors aside.
        do {
            // Steps at least once before testing, so the current widget is not taken again;
            // unnamed widgets and Qt's inner editors, whose names start with qt_, are passed over.
            w = w->nextInFocusChain();
        } while (!(w->focusPolicy() & Qt::TabFocus) || w->objectName().isEmpty()
                 || w->objectName().startsWith(QLatin1String("qt_")));
    }
    QCOMPARE(chain, expected);
}

void TestForm::fieldsEnableOneAnother()
{
    SimWorld sim;
    OpenedDialog d(sim);
    QVERIFY(d.waitForLists());
    auto *journal = d.get<QCheckBox>("cbUseDocumentsJournal");
    auto *journalPath = d.get<QLineEdit>("leDocumentsJournalPath");
    auto *journalButton = d.get<QToolButton>("btnDocJournalPathOpenDialog");
    auto *timeSync = d.get<QCheckBox>("cbAutoTimeSync");
    auto *limit = d.get<QTimeEdit>("teAutoTimeSync");
    auto *limitLabel = d.get<QLabel>("lbAutoTimeSync");
    QVERIFY(!journalPath->isEnabled() && !journalButton->isEnabled());
    QVERIFY(!limit->isEnabled() && !limitLabel->isEnabled());

    // Clicked near the left edge, on the box itself: a check box wider than its text does not
    // react to a click at its centre.
    QTest::mouseClick(journal, Qt::LeftButton, {}, QPoint(2, journal->height() / 2));
    QVERIFY(journalPath->isEnabled() && journalButton->isEnabled());
    QTest::mouseClick(timeSync, Qt::LeftButton, {}, QPoint(2, timeSync->height() / 2));
    QVERIFY(limit->isEnabled() && limitLabel->isEnabled());
    // Unchecked from code this time, so the rules must follow the state of the box and not just
    // mouse clicks.
    journal->setChecked(false);
    timeSync->setChecked(false);
    QVERIFY(!journalPath->isEnabled() && !journalButton->isEnabled());
    QVERIFY(!limit->isEnabled() && !limitLabel->isEnabled());
    QCOMPARE(sim.calls(QStringLiteral("libzorv_set_settings")), QStringList()); // the rules write nothing
}

void TestForm::documentsJournalPicker_data()
{
    QTest::addColumn<bool>("chosen");
    QTest::newRow("a file chosen replaces the path") << true;
    QTest::newRow("cancelled keeps the path") << false;
}

void TestForm::documentsJournalPicker()
{
    QFETCH(bool, chosen);
    QTemporaryDir dir;
    // Only composes a path; the file is not created, which the check at the end of the test relies
    // on.
    const QString file = dir.filePath(QStringLiteral("docs.sqlite"));
    SimWorld sim;
    QVERIFY(setHandleSettings(sim, QStringLiteral(R"({"UseDocumentsJournal": true, "DocumentsJournalPath": "/old.db"})")));
    OpenedDialog d(sim);
    QVERIFY(d.waitForLists());

    SeenFileDialog seen;
    // Registered before the click, because the checks right after it expect the dialog to have
    // been answered already. The null QString makes the answer a cancel.
    ModalDriver::whenModal(answerFileDialog(&seen, chosen ? file : QString()));
    QTest::mouseClick(d.get<QToolButton>("btnDocJournalPathOpenDialog"), Qt::LeftButton);

    // Fails if the click brought up no modal window, which the cancelled row would otherwise
    // hardly notice in the path field.
    QVERIFY(ModalDriver::allActionsRun());
    QCOMPARE(d.get<QLineEdit>("leDocumentsJournalPath")->text(), chosen ? file : QStringLiteral("/old.db"));
    QCOMPARE(seen.title, QStringLiteral("Сохранять документы в БД"));
    QCOMPARE(seen.filters,
             (QStringList{"Файлы БД (*.db *.sdb *.sqlite *.db3 *.s3db *.sqlite3 *.sl3 *.db2 *.s2db *.sqlite2 *.sl)",
                          "Все файлы (*.*)"}));
    QVERIFY(!seen.confirmsOverwrite);
    QVERIFY(!QFile::exists(file)); // choosing a file creates nothing
    QCOMPARE(sim.calls(QStringLiteral("libzorv_set_settings")), QStringList());
}

void TestForm::scriptsDirectoryPicker_data()
{
    QTest::addColumn<bool>("chosen");
    QTest::newRow("a directory chosen replaces the path") << true;
    QTest::newRow("cancelled keeps the path") << false;
}

void TestForm::scriptsDirectoryPicker()
{
    QFETCH(bool, chosen);
    QTemporaryDir dir;
    SimWorld sim;
    QVERIFY(setHandleSettings(sim, QStringLiteral(R"({"ScriptsPath": "/old/scripts"})")));
    OpenedDialog d(sim);
    QVERIFY(d.waitForLists());

    SeenFileDialog seen;
    // The temporary directory exists, so the answer takes its directory branch and the field must
    // end up with exactly this path.
    ModalDriver::whenModal(answerFileDialog(&seen, chosen ? dir.path() : QString()));
    QTest::mouseClick(d.get<QToolButton>("btnScriptsPathOpenDialog"), Qt::LeftButton);

    QVERIFY(ModalDriver::allActionsRun());
    QCOMPARE(d.get<QLineEdit>("leScriptsPath")->text(), chosen ? dir.path() : QStringLiteral("/old/scripts"));
    QCOMPARE(seen.title, QStringLiteral("Открыть каталог скриптов"));
    // Excludes the file modes instead of naming one directory mode, since Qt 5 has both Directory
    // and DirectoryOnly.
    QVERIFY(seen.mode != QFileDialog::AnyFile && seen.mode != QFileDialog::ExistingFile);
    QVERIFY(seen.dirsOnly);
}

// The class has Q_OBJECT in a .cpp file, so its moc output has to be included here, after the
// declaration.
QTEST_MAIN(TestForm)
#include "tst_form.moc"
