// The parameter files through the parameters dialog on the simulated driver core: the JSON and
// CSV exports, the import, their failures, the progress shown on a slow device, the CSV writer.
#include "params/CsvWriter.h"
#include "params/DeviceIdentity.h"
#include "params/ParamsImport.h"
#include "params/ParamsModel.h"
#include "params/ParamsMessages.h"
#include "params/ProgressGuard.h"
#include "params/StyledJsonWriter.h"
#include "driver/HandleExecutor.h"
#include "params/ZorvParamsDialog.h"

#include "driver/DriverCalls.h"
#include "driver/Settings.h"

#include "support/ModalDriver.h"
#include "support/SimWorld.h"
#include "ParamsDialogTest.h"
#include "ParamsFilesTest.h"

#include <json/value.h>
#include <json/writer.h>

#include <QFileDialog>
#include <QGuiApplication>
#include <QScreen>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMenu>
#include <QMessageBox>
#include <QProgressBar>
#include <QProgressDialog>
#include <QPushButton>
#include <QSaveFile>
#include <QTemporaryDir>
#include <QTreeView>
#include <QtTest>

// The test of the JSON writer passes QVector<Json::Value> as a test column. Qt can keep such a
// container in a QVariant once its element type is declared as a metatype, and the macro has to
// stand outside any namespace.
Q_DECLARE_METATYPE(Json::Value)

#include <cerrno>
#include <climits>
#include <cmath>
#include <csignal>
#include <cstdint>
#include <sys/resource.h>
#include <unistd.h>
#include <functional>

namespace {

using filetest::answering;
using filetest::contents;
using filetest::writeFile;

// One device, "ABC 12" with configuration 1.2.3, with a parameter of every kind; the device
// refuses to read 12 and 14.
// Quotes inside the texts are written \u0022: moc misreads a backslash before a quote in a raw
// string and would then miss the test class.
const char *const filesWorld = R"json({
  "mapping": [
    {"section": "Основные", "parameters": [
      {"number": 3, "name": "Звук", "type": "bool"},
      {"number": 10, "name": "Десять", "type": "int"},
      {"number": 9, "name": "Девять", "type": "int"},
      {"number": 4, "name": "Текст", "type": "string"},
      {"number": 5, "name": "Список", "type": "list",
       "values": [{"key": 0, "description": "Нет"}, {"key": 7, "description": "Семь"}]},
      {"number": 6, "name": "Цвет", "type": "color"},
      {"number": 11, "name": "Клише", "type": "string", "is_cliche": true},
      {"number": 12, "name": "Запрещённый", "type": "int"},
      {"number": 13, "name": "Без типа"}
    ]},
    {"section": "Второй", "parameters": [
      {"number": 2, "name": "Строка", "type": "string"},
      {"number": 14, "name": "Запрещённая строка", "type": "string"},
      {"number": 15, "name": "Выключено", "type": "bool"}
    ]}
  ],
  "devices": [
    {"model": 61, "name": "ABC 12", "serial": "0001234567", "version": "3.0.12", "configuration": "1.2.3",
     "fiscal": true, "blocked": false, "drawer": true, "queryFails": false,
     "channel": {"port": 0, "comFile": "/dev/ttyS0", "baudRate": 57600},
     "settings": {
       "3": {"type": "bool", "value": true},
       "10": {"type": "int", "value": 10},
       "9": {"type": "int", "value": -9},
       "4": {"type": "string", "value": "Say \u0022hi\u0022, world"},
       "5": {"type": "int", "value": 7},
       "6": {"type": "color", "value": 16744448},
       "11": {"type": "string", "value": "Kassa #1"},
       "12": {"type": "int", "value": 5},
       "13": {"type": "int", "value": 42},
       "2": {"type": "string", "value": "Да"},
       "14": {"type": "string", "value": "x"},
       "15": {"type": "bool", "value": false}
     },
     "refuseRead": [12, 14], "refuseWrite": [], "commitFails": false}
  ]
})json";

// The 9 parameters of the first section of filesWorld and the 3 of the second. It counts the
// refused 12 and 14 too: they are asked for like the others, and the CSV export gives them a row.
// A parameter added to that world changes this number, the list in worldRefusingEverything and the
// two reference files.
constexpr int ParameterCount = 12;
// Both constants are positions in the menu's list of actions, used as an index by triggerExport,
// so they change with the order of the menu. Tests that also cover the import pass -1 in the same
// column.
constexpr int ExportJson = 0; // entries of the Export menu
constexpr int ExportCsv = 1;

// The world of `json` with one member of its device replaced.
QString worldWithDevice(const char *json, const QString &key, const QJsonValue &value)
{
    // Qt's JSON classes are values: toArray, at and toObject give copies. A change made in the
    // device is therefore carried back by hand, the device into its array and the array into the
    // world, and without either step the returned text would hold the old member. Only the first
    // device is touched.
    QJsonObject world = QJsonDocument::fromJson(QByteArray(json)).object();
    QJsonArray devices = world.value(QStringLiteral("devices")).toArray();
    QJsonObject device = devices.at(0).toObject();
    // Replaces the member when the device has it and adds it otherwise, so a misspelt key gives a
    // world that behaves like the unchanged one.
    device.insert(key, value);
    devices.replace(0, device);
    world.insert(QStringLiteral("devices"), devices);
    return QString::fromUtf8(QJsonDocument(world).toJson(QJsonDocument::Compact));
}

// The list names each of the twelve parameters of filesWorld. A parameter added there and not here
// would be read, and its value would turn up in the exports that are expected to hold none.
QString worldRefusingEverything()
{
    return worldWithDevice(filesWorld, QStringLiteral("refuseRead"), QJsonArray{3, 10, 9, 4, 5, 6, 11, 12, 13, 2, 14, 15});
}

// One device with a parameter for each rule an editor applies to what it takes.
const char *const importWorld = R"json({
  "mapping": [
    {"section": "Правила", "parameters": [
      {"number": 20, "name": "Предел", "type": "int", "min": 1, "max": 100},
      {"number": 28, "name": "Без пределов", "type": "int"},
      {"number": 21, "name": "Короткий", "type": "string", "max_length": 5},
      {"number": 22, "name": "Маска", "type": "string", "mask": "999.999;_"},
      {"number": 23, "name": "Адрес", "type": "string", "validator": "IPv4"},
      {"number": 24, "name": "Буквы", "type": "string", "validator": "[A-Z]+"},
      {"number": 25, "name": "Выбор", "type": "list",
       "values": [{"key": 1, "description": "Один"}, {"key": 2, "description": "Два"}]},
      {"number": 26, "name": "Флажок", "type": "bool"},
      {"number": 27, "name": "Цвет", "type": "color"},
      {"number": 30, "name": "Клише", "type": "string", "is_cliche": true, "max_length": 10},
      {"number": 29, "name": "Режим", "type": "int", "min": 0, "max": 10,
       "on_change_warning": "Смена режима требует перезагрузки ККТ. Продолжить?"},
      {"number": 31, "name": "Налог", "type": "list",
       "values": [{"key": 3, "description": "Общий"}, {"key": 5, "description": "Общий"}, {"key": 6, "description": "Иной"}],
       "on_change_warning": "Смена налога требует перерегистрации ККТ. Продолжить?"}
    ]}
  ],
  "devices": [
    {"model": 61, "name": "ABC 12", "serial": "0001234567", "version": "3.0.12", "configuration": "1.2.3",
     "fiscal": true, "blocked": false, "drawer": true, "queryFails": false,
     "channel": {"port": 0, "comFile": "/dev/ttyS0", "baudRate": 57600},
     "settings": {
       "20": {"type": "int", "value": 50},
       "28": {"type": "int", "value": 7},
       "21": {"type": "string", "value": "abc"},
       "22": {"type": "string", "value": "123.456"},
       "23": {"type": "string", "value": "10.0.0.1"},
       "24": {"type": "string", "value": "ABC"},
       "25": {"type": "int", "value": 1},
       "26": {"type": "bool", "value": false},
       "27": {"type": "color", "value": 1056816},
       "30": {"type": "string", "value": "Кассир"},
       "29": {"type": "int", "value": 0},
       "31": {"type": "int", "value": 5}
     },
     "refuseRead": [], "refuseWrite": [], "commitFails": false}
  ]
})json";

// What the value cell shows: its text, or the check state of a check box.
QVariant shown(QWidget *dialog, int number)
{
    // A check box is told from the other cells by its check state being valid, so callers compare
    // a bool parameter with Qt::Checked or Qt::Unchecked and the others with text or a number. A
    // parameter the device refused has neither, and the result is an invalid QVariant, which
    // importSkipsWhatTheDeviceRefuses checks for.
    const QModelIndex index = valueIndex(dialog, number);
    const QVariant check = index.data(Qt::CheckStateRole);
    return check.isValid() ? check : index.data();
}

// Triggers the action without opening the menu, so no popup comes between the test and the windows
// of the export. The entry must be a valid index: at() does not take -1, which is why callers send
// the import to clickImport.
void triggerExport(QWidget *dialog, int entry)
{
    button(dialog, QStringLiteral("pbtnExport"))->menu()->actions().at(entry)->trigger();
}

// Unlike the exports, the import is a plain button and is clicked with the mouse, so the button
// has to be enabled and the dialog shown.
void clickImport(QWidget *dialog)
{
    QTest::mouseClick(button(dialog, QStringLiteral("pbtnImport")), Qt::LeftButton);
}

// Root passes over file permissions. For as long as the object lives the whole process (the
// library's pool threads too: the C library changes the ids of every thread) acts as an
// unprivileged user who owns the given paths, and meets them as any user does.
class AsUnprivilegedOwner
{
public:
    // Does nothing when the process is not root: the files then belong to the user who runs the
    // test and the permissions bind him already. When a chown fails the ids stay as they are, and
    // a test has to find out for itself whether the permissions hold, as
    // exportWhereNoTemporaryFileCanBeMade does with its probe.
    explicit AsUnprivilegedOwner(const QStringList &paths)
    {
        if (geteuid() != 0)
            return;
        for (const QString &owned : paths) {
            if (chown(owned.toLocal8Bit().constData(), kUser, kUser) != 0)
                return;
        }
        // The group goes first: once the effective user is no longer root, the process may not
        // change its group. Only the effective ids are set, so the saved user id stays root and
        // the destructor can take it back.
        m_switched = setegid(kUser) == 0 && seteuid(kUser) == 0;
    }
    ~AsUnprivilegedOwner()
    {
        // The reverse order of the constructor: the user id must be root again before the group
        // may be set. Nothing is restored when nothing was switched.
        if (m_switched && seteuid(0) == 0)
            (void)setegid(0);
    }
    // A copy would carry m_switched along, and its destructor would give root back while the first
    // object is still meant to hold the lower rights.
    AsUnprivilegedOwner(const AsUnprivilegedOwner &) = delete;
    AsUnprivilegedOwner &operator=(const AsUnprivilegedOwner &) = delete;

private:
    static constexpr uid_t kUser = 65534;
    bool m_switched = false;
};

// What the import says once it has stored what it took, by how many parameters it changed.
QString importedNotice(int count)
{
    // The Russian wording depends on the count, in the noun as well as in the verb, so 0, 1 and 2
    // have sentences of their own and the last one takes the form for counts such as 5. The tests
    // here ask for 0, 1 and 2.
    if (count == 0)
        return QStringLiteral("Ни один параметр не изменён: в файле нет принятых значений, отличных от текущих");
    if (count == 1)
        return QStringLiteral("Импортирован 1 параметр; он будет записан в устройство кнопкой «Сохранить и выйти»");
    if (count == 2)
        return QStringLiteral("Импортировано 2 параметра; они будут записаны в устройство кнопкой «Сохранить и выйти»");
    return QStringLiteral("Импортировано %1 параметров; они будут записаны в устройство кнопкой «Сохранить и выйти»").arg(count);
}

// Watches for progress dialogs being shown and records every step they show.
class ProgressWatcher : public QObject
{
public:
    // The filter sits on the application object, so it sees the events of each widget of the GUI
    // thread, including a progress window that does not exist yet and that the test has no pointer
    // to. The application must exist before the watcher does.
    ProgressWatcher() { qApp->installEventFilter(this); }
    ~ProgressWatcher() override { qApp->removeEventFilter(this); }

    QElapsedTimer clock; // started by the test
    // Stays -1 until a progress window is shown, so a check for at least 500 fails when none came
    // up.
    qint64 shownAfterMs = -1;
    int shownCount = 0;
    bool windowModal = false;
    // A QPointer turns null when the window is deleted, which is how the test sees that the window
    // is gone without touching freed memory.
    QPointer<QProgressDialog> dialog;
    // Values and labels grow together, one entry each for the showing and for each later step, so
    // the same index in both lists belongs to the same moment.
    QList<int> values;
    QStringList labels;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        auto *progress = qobject_cast<QProgressDialog *>(watched);
        // Events of other widgets drop out at the cast. The comparison with the window already
        // known keeps a repeated Show of it from being counted twice and from connecting the bar a
        // second time, which would record each step double.
        if (progress && event->type() == QEvent::Show && progress != dialog) {
            ++shownCount;
            shownAfterMs = clock.elapsed();
            dialog = progress;
            windowModal = progress->windowModality() == Qt::WindowModal;
            // Steps made before the window was shown sent their signals before the connection
            // below existed, so the value it opens with is taken here. It is the first entry the
            // test compares with its label.
            values << progress->value();
            labels << progress->labelText();
            // Each window's steps are its own: a second window must not make the first one's unreadable.
            connect(progress->findChild<QProgressBar *>(), &QProgressBar::valueChanged, progress, [this, progress](int value) {
                // The label is read at the moment the bar changes. For the last label to say 12 of
                // 12, as progressShowsOnSlowDevice expects, the new label text must be set before
                // the new value.
                values << value;
                labels << progress->labelText();
            });
        }
        // The base class returns false, so the event goes on to its window: the watcher looks and
        // holds nothing back.
        return QObject::eventFilter(watched, event);
    }
};

} // namespace

// Most tests here follow one path: a simulated device is built from a JSON world, a
// ZorvParamsDialog is opened on its executor, and a list of actions answers the modal windows in
// the order they come up while an export, an import or a save runs. The checks then compare the
// recorded boxes, the written files, the cells and the trace of driver calls. A slot ending in
// _data feeds the rows of the slot it is named after, and init and cleanup run around each row. A
// few tests call the writers and helpers directly.
class TestParamsFiles : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void proposesNamesFromDeviceAndConfiguration_data();
    void proposesNamesFromDeviceAndConfiguration();
    void exportWritesExpectedFile_data();
    void exportWritesExpectedFile();
    void jsonHasInfoOnlyWhenDeviceAnswersNoParameter();
    void deviceQueryFailureIsShown_data();
    void deviceQueryFailureIsShown();
    void exportFileThatCannotBeCreated_data();
    void exportFileThatCannotBeCreated();

    void importOfOwnExportChangesNothing();
    void importAsksAboutOtherModel_data();
    void importAsksAboutOtherModel();
    void importSkipsWhatTheDeviceRefuses();
    void importRefusesWhatIsNoParametersFile_data();
    void importRefusesWhatIsNoParametersFile();
    void importTakesOnlyWhatAnEditorWouldAccept_data();
    void importTakesOnlyWhatAnEditorWouldAccept();
    void importAsksTheChangeWarning_data();
    void importAsksTheChangeWarning();
    void importReadsModelAsUnsigned();
    void importRefusesFileTooBig();
    void importFileThatCannotBeOpened();
    void exportListsUnreadParameters_data();
    void exportListsUnreadParameters();
    void fileDeviceNameReplacesEveryWhitespace_data();
    void fileDeviceNameReplacesEveryWhitespace();
    void defaultFileNameNamesNoDirectory_data();
    void defaultFileNameNamesNoDirectory();

    void progressShowsOnSlowDevice_data();
    void progressShowsOnSlowDevice();
    void cancelledOrFailedExportKeepsOldFile_data();
    void cancelledOrFailedExportKeepsOldFile();
    void cancelledImportChangesNothing();
    void closingTheWindowStopsTheExport();
    void progressCancelOnlyWhenOffered_data();
    void progressCancelOnlyWhenOffered();

    void csvWriterQuotesEveryField_data();
    void csvWriterQuotesEveryField();
    void jsonWriterWritesTheStyledWritersBytes_data();
    void jsonWriterWritesTheStyledWritersBytes();
    void russianPluralForms_data();
    void russianPluralForms();

    void filesCallNoDriverOnTheGuiThread();
    void longListShowsItsFirstLines();
    void longListOfLocalSettingsShowsItsFirstLines();
    void exportWhereNoTemporaryFileCanBeMade_data();
    void exportWhereNoTemporaryFileCanBeMade();

private:
    // Usable between init and cleanup only: outside of them m_dir is null.
    QString path(const QString &name) const { return m_dir->filePath(name); }
    QString exportFile(QWidget *dialog, int entry, const QString &name, ModalDriver::SeenBox *notice = nullptr);
    QStringList importBytes(QWidget *dialog, const QByteArray &bytes, const QList<ModalDriver::Action> &then);

    // Made anew for each row, so tests may list the whole directory and demand that nothing but
    // their own file is in it.
    std::unique_ptr<QTemporaryDir> m_dir;
};

void TestParamsFiles::initTestCase()
{
    // A platform theme named by the environment could bring native file dialogs, which the
    // modal helper cannot answer; the offscreen platform has none of its own.
    QCoreApplication::setAttribute(Qt::AA_DontUseNativeDialogs);
}

void TestParamsFiles::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    // A failed check in init makes Qt Test skip the test function, so no test runs with a
    // directory that is not there.
    QVERIFY(m_dir->isValid());
}

void TestParamsFiles::cleanup()
{
    // Answers a test has queued and not used must not be given to the windows of the next one.
    // Such leftovers are normal: several tests queue an answer for a notice that some of their
    // rows never show.
    ModalDriver::clearActions();
    // Sections a test opened must not open with the next test's dialog.
    ZorvParamsDialog::forgetRememberedLayout();
    // The directory goes before the last check because a failing QCOMPARE returns at once and
    // would leave it behind until the next init.
    m_dir.reset();
    // The dialogs are locals of the test functions and are gone by now, so a window still visible
    // here was left behind by the code under test.
    QCOMPARE(ModalDriver::visibleTopLevels(), QStringList());
}

// Exports through the Export menu into the test's directory, taking note of the notice of
// unread parameters that follows when the device refused reads; the path written.
QString TestParamsFiles::exportFile(QWidget *dialog, int entry, const QString &name, ModalDriver::SeenBox *notice)
{
    // The first answer goes to the file dialog, the second to the notice. On a device that answers
    // each read the second stays unused, and the box the caller passed remains empty;
    // exportListsUnreadParameters takes that as proof that no notice came.
    const QString file = path(name);
    ModalDriver::SeenBox ignored;
    const QStringList unexpected =
        answering({ModalDriver::answerFileDialog(file), ModalDriver::recordAndClick(notice ? notice : &ignored, QStringLiteral("OK"))},
                  [&] { triggerExport(dialog, entry); });
    // QCOMPARE returns from its function without a value and so cannot stand in one that returns a
    // QString. An unexpected window is therefore only logged here, and the caller's checks of the
    // file have to show the failure.
    if (!unexpected.isEmpty())
        qWarning("unexpected while exporting: %s", qPrintable(unexpected.join(QLatin1Char(','))));
    return file;
}

// The proposed name is the device name, an underscore, the configuration and the extension, with
// blanks and dots turned to underscores: "ABC 12" and "1.2.3" give "ABC_12_1_2_3.json". The row
// with a no-break space must give the same name as the one with a plain blank.
void TestParamsFiles::proposesNamesFromDeviceAndConfiguration_data()
{
    QTest::addColumn<int>("entry");
    QTest::addColumn<QString>("deviceName");
    QTest::addColumn<QString>("proposedName");

    QTest::newRow("JSON") << ExportJson << QStringLiteral("ABC 12") << QStringLiteral("ABC_12_1_2_3.json");
    QTest::newRow("CSV") << ExportCsv << QStringLiteral("ABC 12") << QStringLiteral("ABC_12_1_2_3.csv");
    QTest::newRow("JSON, no-break space") << ExportJson << QStringLiteral("ABC\u00A012") << QStringLiteral("ABC_12_1_2_3.json");
}

void TestParamsFiles::proposesNamesFromDeviceAndConfiguration()
{
    QFETCH(int, entry);
    QFETCH(QString, deviceName);
    QFETCH(QString, proposedName);

    ConnectedDevice device(worldWithDevice(filesWorld, QStringLiteral("name"), deviceName));
    ZorvParamsDialog dialog(device.executor());
    dialog.show();
    ModalDriver::SeenFileDialog seen;
    ModalDriver::SeenBox unread;
    // The test chooses a name of its own and only records the proposed one, so the JSON row also
    // shows that the file goes to the chosen path, with no extension added to it.
    const QString file = path(QStringLiteral("export"));
    QCOMPARE(answering({ModalDriver::answerFileDialog(file, &seen), ModalDriver::recordAndClick(&unread, QStringLiteral("OK"))},
                       [&] { triggerExport(&dialog, entry); }),
             QStringList());
    QCOMPARE(seen.proposedName, proposedName);

    // Only the JSON file describes the device. The CSV file starts straight with the row of the
    // first parameter, as exportWritesExpectedFile shows, so there is nothing of the identity to
    // look for in it.
    if (entry == ExportJson) {
        // The name loses its blank, the configuration keeps its dots.
        const QJsonObject info = QJsonDocument::fromJson(contents(file)).object().value(QStringLiteral("info")).toObject();
        // The file name and the "info" object treat the same texts differently: both replace the
        // blank of the name, but only the file name replaces the dots of the configuration. The
        // next check holds the second half of this rule.
        QCOMPARE(info.value(QStringLiteral("Name")).toString(), QStringLiteral("ABC_12"));
        QCOMPARE(info.value(QStringLiteral("Configuration")).toString(), QStringLiteral("1.2.3"));
        QCOMPARE(info.value(QStringLiteral("Model")).toInt(), 61);
        QCOMPARE(info.value(QStringLiteral("Serial")).toString(), QStringLiteral("0001234567"));
        QCOMPARE(info.value(QStringLiteral("Version")).toString(), QStringLiteral("3.0.12"));
    }
}

void TestParamsFiles::exportWritesExpectedFile_data()
{
    QTest::addColumn<int>("entry");
    QTest::addColumn<QString>("expectedFile");

    // The reference files are looked up by Qt Test, so the test does not depend on the directory
    // it is started from. They are compared byte for byte: a change to filesWorld or to either
    // format needs them written anew.
    QTest::newRow("JSON") << ExportJson << QFINDTESTDATA("data/params_export.json");
    QTest::newRow("CSV") << ExportCsv << QFINDTESTDATA("data/params_export.csv");
}

void TestParamsFiles::exportWritesExpectedFile()
{
    QFETCH(int, entry);
    QFETCH(QString, expectedFile);

    ConnectedDevice device(QString::fromUtf8(filesWorld));
    ZorvParamsDialog dialog(device.executor());
    dialog.show();
    const QByteArray written = contents(exportFile(&dialog, entry, QStringLiteral("export")));

    // These checks come before the comparison with the reference file so that a failure names the
    // rule that broke, and so that a reference file written anew with a mistake in it does not
    // pass.
    if (entry == ExportJson) {
        // Six spaces are two levels of three: the member stands in "params", which stands in the
        // top object.
        QVERIFY(written.contains("      \"3\" : 1,\n"));                       // a checked box as 1
        // The mapping lists 10 before 9 as well, so the order seen here fits both. The order by
        // bytes comes from comparing names as text, where "1" is less than "9"; a comparison as
        // numbers would put 9 first.
        QVERIFY(written.indexOf("\"10\" :") < written.indexOf("\"9\" :")); // members in byte order
        QVERIFY(!written.contains("\"12\" :"));                             // refused by the device
        QVERIFY(!written.contains("\"14\" :"));
    } else {
        QVERIFY(written.startsWith("\"3\",\"Звук\",\"1\"\n"));
        // The text Say "hi", world holds both characters that matter to CSV: each quote is written
        // twice, and the comma is kept because the field is quoted.
        QVERIFY(written.contains("\"Say \"\"hi\"\", world\""));
        QVERIFY(written.contains("\n\"12\",\"Запрещённый\",\"\"\n"));        // refused: present, empty, never 0
        QVERIFY(written.contains("\n\"14\",\"Запрещённая строка\",\"\"\n"));
        // Rows end with a line feed alone.
        QVERIFY(!written.contains('\r'));
    }
    QCOMPARE(written, contents(expectedFile));
}

void TestParamsFiles::jsonHasInfoOnlyWhenDeviceAnswersNoParameter()
{
    // With each read refused the two formats part: JSON leaves out what it has no value for, CSV
    // keeps the row and empties the value. Neither treats a refusal as a failure of the export,
    // and both files are written.
    ConnectedDevice device(worldRefusingEverything());
    ZorvParamsDialog dialog(device.executor());
    dialog.show();
    const QJsonObject written =
        QJsonDocument::fromJson(contents(exportFile(&dialog, ExportJson, QStringLiteral("export.json")))).object();
    // The "params" object is missing altogether rather than written empty, so the import has to
    // accept a file that has "info" and no "params". The end of this test checks that it does.
    QCOMPARE(written.keys(), QStringList{QStringLiteral("info")});
    // A refusal does not end the walk: each of the twelve parameters is asked for once. The count
    // is taken before the CSV export, which may ask again.
    QCOMPARE(device.world.calls(QStringLiteral("libzorv_read_device_setting")).size(), ParameterCount);

    // The CSV export still has a row for every parameter, with empty values (a number the
    // device would not give is not 0).
    const QByteArray csv = contents(exportFile(&dialog, ExportCsv, QStringLiteral("export.csv")));
    // Counting line feeds counts rows here because the file has no header line and no name in
    // filesWorld contains a line break.
    QCOMPARE(csv.count('\n'), ParameterCount);
    QVERIFY(csv.startsWith("\"3\",\"Звук\",\"\"\n\"10\",\"Десять\",\"\"\n"));
    QVERIFY(csv.contains("\"4\",\"Текст\",\"\"\n"));
    // Looks for a zero standing alone between quotes. The number column cannot trip it: "10" has a
    // digit between the opening quote and its zero.
    QVERIFY(!csv.contains("\"0\""));

    // What the export wrote, the import takes: with nothing in it, it changes nothing.
    ModalDriver::SeenBox notice;
    // The file has "info" but no "params". importRefusesWhatIsNoParametersFile_data has the
    // opposite case, a file with neither, which is refused.
    QCOMPARE(answering({ModalDriver::answerFileDialog(path(QStringLiteral("export.json"))),
                        ModalDriver::recordAndClick(&notice, QStringLiteral("OK"))},
                       [&] { clickImport(&dialog); }),
             QStringList());
    QCOMPARE(notice.title, QStringLiteral("Импорт настроек"));
    QCOMPARE(notice.text, importedNotice(0));
}

// failingQuery says which of the device queries fails, counted from 1. An export makes two, for
// the state and then for the configuration, and the import makes one. Failing the second shows
// that an answer to the first is not enough to go on.
void TestParamsFiles::deviceQueryFailureIsShown_data()
{
    QTest::addColumn<int>("entry"); // -1: import
    QTest::addColumn<int>("failingQuery");
    QTest::addColumn<QString>("title");

    QTest::newRow("JSON export, state query") << ExportJson << 1 << QStringLiteral("Ошибка экспорта настроек");
    QTest::newRow("JSON export, configuration query") << ExportJson << 2 << QStringLiteral("Ошибка экспорта настроек");
    QTest::newRow("CSV export, configuration query") << ExportCsv << 2 << QStringLiteral("Ошибка экспорта настроек");
    QTest::newRow("import") << -1 << 1 << QStringLiteral("Ошибка импорта настроек");
}

void TestParamsFiles::deviceQueryFailureIsShown()
{
    QFETCH(int, entry);
    QFETCH(int, failingQuery);
    QFETCH(QString, title);

    ConnectedDevice device(QString::fromUtf8(filesWorld));
    ZorvParamsDialog dialog(device.executor());
    dialog.show();
    const QString file = path(QStringLiteral("params.json"));
    // Written for each row, though only the import reads it. Its value 11 differs from the
    // device's 10, so the check of the cell at the end would notice an import that went on after
    // the failure.
    QVERIFY(writeFile(file, "{\"info\": {\"Model\": 61}, \"params\": {\"10\": 11}}"));
    // The code 2 and the text come back in the message box as "[2] Нет связи с ККТ". The failure
    // is set after the dialog is shown and before the action starts, so the count begins with the
    // queries of the export or the import.
    zorvsim_fail("libzorv_query_data", 2, "Нет связи с ККТ", failingQuery, 1);

    // The device is queried before an export asks for its file; the import asks first.
    ModalDriver::SeenBox box;
    QList<ModalDriver::Action> actions;
    // For an export no file dialog is answered: if one came up before the failure was reported, it
    // would meet the action meant for the message box and the recorded title would not fit.
    if (entry < 0)
        actions << ModalDriver::answerFileDialog(file);
    actions << ModalDriver::recordAndClick(&box, QStringLiteral("OK"));
    QCOMPARE(answering(actions, [&] { entry < 0 ? clickImport(&dialog) : triggerExport(&dialog, entry); }),
             QStringList());

    QCOMPARE(box.title, title);
    QCOMPARE(box.text, QStringLiteral("[2] Нет связи с ККТ"));
    // Neither the exports nor the import read a single parameter from a device that could not say
    // what it is.
    QCOMPARE(device.world.calls(QStringLiteral("libzorv_read_device_setting")), QStringList());
    QCOMPARE(shown(&dialog, 10).toInt(), 10);
    QVERIFY(dialog.isVisible());
}

void TestParamsFiles::exportFileThatCannotBeCreated_data()
{
    QTest::addColumn<int>("entry");
    QTest::newRow("JSON") << ExportJson;
    QTest::newRow("CSV") << ExportCsv;
}

// The title differs from that of a write that fails later: "невозможно создать файл" stands for a
// file that could not be opened at all. Below it the box shows the system's own reason and nothing
// else.
void TestParamsFiles::exportFileThatCannotBeCreated()
{
    QFETCH(int, entry);

    ConnectedDevice device(QString::fromUtf8(filesWorld));
    ZorvParamsDialog dialog(device.executor());
    dialog.show();
    // The chosen file's folder goes between the choice and the opening.
    const QString folder = path(QStringLiteral("gone"));
    QVERIFY(QDir().mkpath(folder));
    const QString file = folder + QStringLiteral("/export");
    ModalDriver::SeenBox box;
    const QStringList unexpected = answering(
        {[file, folder](QWidget *modal) {
             // The dialog must be answered while the folder still exists, as a file dialog does
             // not accept a name in a folder that is missing. The folder is empty, so rmdir takes
             // it, and the export then opens a path whose parent is gone.
             ModalDriver::answerFileDialog(file)(modal);
             QDir().rmdir(folder);
         },
         ModalDriver::recordAndClick(&box, QStringLiteral("OK"))},
        [&] { triggerExport(&dialog, entry); });

    QCOMPARE(unexpected, QStringList());
    // The expected text is taken from a QSaveFile that fails in the same way on the same path. It
    // depends on the system and its language and so is not written into the test.
    QSaveFile probe(file);
    QVERIFY(!probe.open(QIODevice::WriteOnly));
    QCOMPARE(box.title, QStringLiteral("Ошибка экспорта настроек: невозможно создать файл"));
    QCOMPARE(box.text, probe.errorString());
    // The file is opened before the parameters are read.
    QCOMPARE(device.world.calls(QStringLiteral("libzorv_read_device_setting")), QStringList());
}

// The export and the import have to be each other's inverse: what the export writes must come back
// equal to what the device holds, type by type, or a parameter would be marked as changed. The
// file covers the bool, int, string, list and colour parameters of filesWorld.
void TestParamsFiles::importOfOwnExportChangesNothing()
{
    ConnectedDevice device(QString::fromUtf8(filesWorld));
    QString file;
    {
        ZorvParamsDialog dialog(device.executor());
        dialog.show();
        file = exportFile(&dialog, ExportJson, QStringLiteral("own.json"));
    }
    // A new dialog starts with nothing read, so the import has to fetch the device's values itself
    // before it can tell that those in the file are the same.
    ZorvParamsDialog dialog(device.executor());
    dialog.show();
    ModalDriver::SeenBox notice;
    QCOMPARE(answering({ModalDriver::answerFileDialog(file), ModalDriver::recordAndClick(&notice, QStringLiteral("OK"))},
                       [&] { clickImport(&dialog); }),
             QStringList());
    QCOMPARE(notice.text, importedNotice(0));
    // The text "Да" is also what a button says and could be taken for a yes; it must come back as
    // the string it was.
    QCOMPARE(shown(&dialog, 2).toString(), QStringLiteral("Да"));

    // Nothing was marked: saving writes nothing and only commits.
    SimWorld::clearTrace();
    // With an empty list of answers, a window that comes up during the save is reported as
    // unexpected and fails the comparison.
    QCOMPARE(answering({}, [&] { QTest::mouseClick(button(&dialog, QStringLiteral("pbtnApply")), Qt::LeftButton); }),
             QStringList());
    QCOMPARE(device.world.calls(QStringLiteral("libzorv_write_device_setting")), QStringList());
    // The save commits even when there was nothing to write, and closes the window.
    QCOMPARE(device.world.calls(QStringLiteral("libzorv_commit_settings")).size(), 1);
    QVERIFY(!dialog.isVisible());
}

void TestParamsFiles::importAsksAboutOtherModel_data()
{
    QTest::addColumn<QString>("answer"); // a button text, or empty for Escape
    QTest::addColumn<bool>("imported");

    QTest::newRow("Да") << QStringLiteral("Да") << true;
    QTest::newRow("Отмена") << QStringLiteral("Отмена") << false;
    QTest::newRow("Escape") << QString() << false;
}

// The device is model 61 and the file says 62, which raises the question before any value is
// taken. The rows check that agreeing imports both values and that the button and the Escape key
// refuse in the same way.
void TestParamsFiles::importAsksAboutOtherModel()
{
    QFETCH(QString, answer);
    QFETCH(bool, imported);

    ConnectedDevice device(QString::fromUtf8(filesWorld));
    ZorvParamsDialog dialog(device.executor());
    dialog.show();
    const QString file = path(QStringLiteral("other.json"));
    // Both values differ from the device's, 10 against 99 and a checked box against 0, so the
    // import counts two changes and the save writes two.
    QVERIFY(writeFile(file, "{\"info\": {\"Model\": 62}, \"params\": {\"10\": 99, \"3\": 0}}"));

    ModalDriver::SeenBox box;
    ModalDriver::SeenBox notice;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QCOMPARE(answering({ModalDriver::answerFileDialog(file),
                        [&](QWidget *modal) {
                            if (auto *messageBox = qobject_cast<QMessageBox *>(modal))
                                icon = messageBox->icon();
                            // Escape presses no button, so recordAndClick cannot be used and only
                            // the title is noted by hand. The text and the buttons of the box stay
                            // empty in that row, which is why they are checked only when there is
                            // an answer to press.
                            if (answer.isEmpty()) {
                                box.title = modal->windowTitle();
                                QTest::keyClick(modal, Qt::Key_Escape);
                            } else {
                                ModalDriver::recordAndClick(&box, answer)(modal);
                            }
                        },
                        ModalDriver::recordAndClick(&notice, QStringLiteral("OK"))},
                       [&] { clickImport(&dialog); }),
             QStringList());
    // After a refusal the import ends without a word: the third action finds no window, and the
    // text of the notice stays empty.
    QCOMPARE(notice.text, imported ? importedNotice(2) : QString());

    QCOMPARE(box.title, QStringLiteral("Внимание!"));
    if (!answer.isEmpty()) {
        QCOMPARE(box.text, QStringLiteral("Вы импортируете настройки для другой модели. Уверены, что хотите продолжить?"));
        QCOMPARE(box.buttons.size(), 2);
        QVERIFY(box.buttons.contains(QStringLiteral("Да")));
        QVERIFY(box.buttons.contains(QStringLiteral("Отмена")));
    }
    QCOMPARE(icon, QMessageBox::Warning);
    QCOMPARE(shown(&dialog, 10).toInt(), imported ? 99 : 10);
    QCOMPARE(shown(&dialog, 3).toInt(), int(imported ? Qt::Unchecked : Qt::Checked));

    // What was imported is written on saving, and only that.
    SimWorld::clearTrace();
    QCOMPARE(answering({}, [&] { QTest::mouseClick(button(&dialog, QStringLiteral("pbtnApply")), Qt::LeftButton); }),
             QStringList());
    // The number of writes tells an import that was refused from one that was taken but not shown:
    // after a refusal nothing may be left marked for writing.
    QCOMPARE(device.world.calls(QStringLiteral("libzorv_write_device_setting")).size(), imported ? 2 : 0);
}

// The file names two parameters whose reads the device refuses and one it answers. A parameter
// without a value from the device is passed over silently: it is not counted, not shown and not
// written, and the notice does not list it among the refused values.
void TestParamsFiles::importSkipsWhatTheDeviceRefuses()
{
    ConnectedDevice device(QString::fromUtf8(filesWorld));
    ZorvParamsDialog dialog(device.executor());
    dialog.show();
    const QString file = path(QStringLiteral("refused.json"));
    QVERIFY(writeFile(file, "{\"info\": {\"Model\": 61}, \"params\": {\"12\": 77, \"14\": \"y\", \"10\": 11}}"));
    ModalDriver::SeenBox notice;
    QCOMPARE(answering({ModalDriver::answerFileDialog(file), ModalDriver::recordAndClick(&notice, QStringLiteral("OK"))},
                       [&] { clickImport(&dialog); }),
             QStringList());
    QCOMPARE(notice.text, importedNotice(1));
    QCOMPARE(shown(&dialog, 10).toInt(), 11);
    // The cell stays without a value rather than showing the 77 of the file.
    QVERIFY(!shown(&dialog, 12).isValid());

    SimWorld::clearTrace();
    QCOMPARE(answering({}, [&] { QTest::mouseClick(button(&dialog, QStringLiteral("pbtnApply")), Qt::LeftButton); }),
             QStringList());
    // The trace holds other integer parameters as well, so the filter keeps the calls whose first
    // argument is 65650. In those the second argument is the number of the setting, as the check
    // below for 10 shows. One such call means that 12 and 14 were not even tried.
    const QStringList numbers = device.world.calls(QStringLiteral("libzorv_set_param_int")).filter(QStringLiteral("(65650,"));
    QCOMPARE(numbers.size(), 1);
    QVERIFY2(numbers.first().contains(QStringLiteral("(65650, 10)")), qPrintable(numbers.first()));
}

// Imports `bytes` through the Import button; the modal widgets after the file dialog are
// answered by `then`, anything further is returned.
QStringList TestParamsFiles::importBytes(QWidget *dialog, const QByteArray &bytes, const QList<ModalDriver::Action> &then)
{
    // The name is the same on each call, so a second import in one test replaces the file of the
    // first.
    const QString file = path(QStringLiteral("import.json"));
    // QVERIFY cannot stand in a function that returns a value, so a failed write is handed back as
    // if it were an unexpected window. Callers compare the result with an empty list and fail on
    // it.
    if (!writeFile(file, bytes))
        return {QStringLiteral("<cannot write %1>").arg(file)};
    return answering(QList<ModalDriver::Action>{ModalDriver::answerFileDialog(file)} << then,
                     [&] { clickImport(dialog); });
}

// The rows go from text that is no JSON, through JSON of the wrong shape, to a single value of a
// wrong kind. In each of them the whole file is refused. Where "3": 0 stands beside the broken
// part, it would clear a box that is checked on the device, so an import that took the sound half
// of a file would show.
void TestParamsFiles::importRefusesWhatIsNoParametersFile_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QString>("reason"); // how the text after "Файл не является файлом параметров: " begins

    const QString notJson = QStringLiteral("текст не разбирается как JSON");
    QTest::newRow("plain text") << QByteArray("Это не файл параметров\n") << notJson;
    QTest::newRow("empty file") << QByteArray() << notJson;
    QTest::newRow("broken JSON") << QByteArray("{\"info\": {\"Model\": 61}, \"params\": {\"3\": 0, \"10\": 55, \"9\"")
                                 << notJson;
    // 5000 nested arrays must end in a message like other bad text: the parser has to stop at a
    // limit of its own before the depth exhausts the stack.
    QTest::newRow("nested deeper than the parser goes")
        << QByteArray("{\"params\": {\"10\": ") + QByteArray(5000, '[') + QByteArray(5000, ']') + QByteArray("}}")
        << notJson;
    // The one element of the array would be a good file by itself; the import does not look
    // inside.
    QTest::newRow("top level an array") << QByteArray("[{\"info\": {\"Model\": 61}, \"params\": {\"3\": 0}}]")
                                        << QStringLiteral("верхний уровень не объект JSON");
    QTest::newRow("neither info nor params") << QByteArray("{\"Model\": 61}")
                               << QStringLiteral("в файле нет объекта \"params\"");
    QTest::newRow("params an array") << QByteArray("{\"info\": {\"Model\": 61}, \"params\": [0, 1]}")
                                     << QStringLiteral("в файле нет объекта \"params\"");
    QTest::newRow("info a text") << QByteArray("{\"info\": \"ABC\", \"params\": {\"3\": 0}}")
                                 << QStringLiteral("\"info\" не объект JSON");
    // A member "info" may be missing, but when it is there it has to be an object.
    QTest::newRow("negative model") << QByteArray("{\"info\": {\"Model\": -1}, \"params\": {\"3\": 0}}")
                                    << QStringLiteral("\"info\" → \"Model\" не целое число без знака");
    QTest::newRow("model as text") << QByteArray("{\"info\": {\"Model\": \"61\"}, \"params\": {\"3\": 0}}")
                                   << QStringLiteral("\"info\" → \"Model\" не целое число без знака");
    // One value of a wrong kind spoils the file. That differs from a value of a possible kind that
    // the parameter's own rule refuses, which is merely skipped and listed, as
    // importTakesOnlyWhatAnEditorWouldAccept shows.
    QTest::newRow("a value that is an object")
        << QByteArray("{\"info\": {\"Model\": 61}, \"params\": {\"3\": 0, \"4\": {\"a\": 1}}}")
        << QStringLiteral("значение \"4\" в \"params\" не число, не текст и не флажок");
    QTest::newRow("a value that is null") << QByteArray("{\"info\": {\"Model\": 61}, \"params\": {\"10\": null}}")
                                          << QStringLiteral("значение \"10\" в \"params\" не число, не текст и не флажок");
}

void TestParamsFiles::importRefusesWhatIsNoParametersFile()
{
    QFETCH(QByteArray, file);
    QFETCH(QString, reason);

    ConnectedDevice device(QString::fromUtf8(filesWorld));
    ZorvParamsDialog dialog(device.executor());
    dialog.show();
    ModalDriver::SeenBox box;
    QCOMPARE(importBytes(&dialog, file, {ModalDriver::recordAndClick(&box, QStringLiteral("OK"))}), QStringList());

    QCOMPARE(box.title, QStringLiteral("Ошибка импорта настроек"));
    const QString prefix = QStringLiteral("Файл не является файлом параметров: ") + reason;
    // Only the beginning is compared because the message for text that is no JSON goes on with the
    // place and the cause of the error.
    QVERIFY2(box.text.startsWith(prefix), qPrintable(box.text));
    // Refused before any question and before the device is asked anything.
    QCOMPARE(device.world.calls(QStringLiteral("libzorv_query_data")), QStringList());
    QCOMPARE(device.world.calls(QStringLiteral("libzorv_read_device_setting")), QStringList());
    // The two cells are compared with the device's values 1 and 10. Showing them makes the dialog
    // read nothing from the file: the rows with broken text hold 0 and 55 for them.
    QCOMPARE(shown(&dialog, 3).toInt(), int(Qt::Checked));
    QCOMPARE(shown(&dialog, 10).toInt(), 10);
    QVERIFY(dialog.isVisible());
}

// Each row tries one rule of importWorld, mostly together with "28": 8, which has to be taken
// whatever happens to the other value. writes is both the number the notice names and the number
// of parameters the later save writes, so a row with one value taken and one refused has 1.
void TestParamsFiles::importTakesOnlyWhatAnEditorWouldAccept_data()
{
    QTest::addColumn<QByteArray>("params"); // the file's "params" object
    QTest::addColumn<int>("number");        // the parameter looked at
    QTest::addColumn<QVariant>("shown");    // what its cell shows after the import
    QTest::addColumn<QStringList>("refused");
    QTest::addColumn<int>("writes");        // parameters the save that follows writes

    const QVariant unchanged20 = 50;
    // "28": 8 is taken in every row that has it: a refused value stops nothing else.
    QTest::newRow("int within its limits") << QByteArray("{\"20\": 77, \"28\": 8}") << 20 << QVariant(77) << QStringList() << 2;
    // The limits belong to the range: 100 is taken with a maximum of 100, and the next row but one
    // refuses 101.
    QTest::newRow("int at its maximum") << QByteArray("{\"20\": 100}") << 20 << QVariant(100) << QStringList() << 1;
    QTest::newRow("int below its minimum") << QByteArray("{\"20\": 0, \"28\": 8}") << 20 << unchanged20
                                           << QStringList{QStringLiteral("- Предел (20): число 0 вне допустимых пределов от 1 до 100")} << 1;
    QTest::newRow("int above its maximum") << QByteArray("{\"20\": 101, \"28\": 8}") << 20 << unchanged20
                                           << QStringList{QStringLiteral("- Предел (20): число 101 вне допустимых пределов от 1 до 100")} << 1;
    // A parameter without limits in the mapping still has a range, 0 to 65535, and the message
    // names it.
    QTest::newRow("int without limits below 0") << QByteArray("{\"28\": -1}") << 28 << QVariant(7)
                                                << QStringList{QStringLiteral("- Без пределов (28): число -1 вне допустимых пределов от 0 до 65535")} << 0;
    // Kinds are not converted: the text "77" is refused although it reads as a number within the
    // limits. In the same way 7.5 is not rounded and true is not taken as 1.
    QTest::newRow("int given as text") << QByteArray("{\"20\": \"77\", \"28\": 8}") << 20 << unchanged20
                                       << QStringList{QStringLiteral("- Предел (20): ожидается целое число, в файле \"77\"")} << 1;
    QTest::newRow("int given as a fraction") << QByteArray("{\"20\": 7.5, \"28\": 8}") << 20 << unchanged20
                                             << QStringList{QStringLiteral("- Предел (20): ожидается целое число, в файле 7.5")} << 1;
    QTest::newRow("int given as true") << QByteArray("{\"20\": true, \"28\": 8}") << 20 << unchanged20
                                       << QStringList{QStringLiteral("- Предел (20): ожидается целое число, в файле true")} << 1;
    QTest::newRow("text at its max_length") << QByteArray("{\"21\": \"abcde\", \"28\": 8}") << 21 << QVariant(QStringLiteral("abcde")) << QStringList() << 2;
    QTest::newRow("text over its max_length") << QByteArray("{\"21\": \"abcdef\", \"28\": 8}") << 21 << QVariant(QStringLiteral("abc"))
                                              << QStringList{QStringLiteral("- Короткий (21): длина текста 6 больше допустимой 5")} << 1;
    QTest::newRow("text given as a number") << QByteArray("{\"21\": 5, \"28\": 8}") << 21 << QVariant(QStringLiteral("abc"))
                                            << QStringList{QStringLiteral("- Короткий (21): ожидается текст, в файле 5")} << 1;
    // In the mask each 9 asks for a digit, the dot stands for itself, and ";_" names the character
    // that shows an empty place.
    QTest::newRow("text fitting its mask") << QByteArray("{\"22\": \"987.654\"}") << 22 << QVariant(QStringLiteral("987.654")) << QStringList() << 1;
    // The text has seven characters, as many as the mask asks for, but its dot stands in third
    // place instead of fourth. The row after it has the dot in the right place and one digit too
    // few.
    QTest::newRow("text not fitting its mask") << QByteArray("{\"22\": \"98.7654\", \"28\": 8}") << 22 << QVariant(QStringLiteral("123.456"))
                                               << QStringList{QStringLiteral("- Маска (22): текст \"98.7654\" не подходит под маску \"999.999;_\"")} << 1;
    QTest::newRow("text too short for its mask") << QByteArray("{\"22\": \"987.65\", \"28\": 8}") << 22 << QVariant(QStringLiteral("123.456"))
                                                 << QStringList{QStringLiteral("- Маска (22): текст \"987.65\" не подходит под маску \"999.999;_\"")} << 1;
    QTest::newRow("address passing IPv4") << QByteArray("{\"23\": \"192.168.0.1\"}") << 23 << QVariant(QStringLiteral("192.168.0.1")) << QStringList() << 1;
    QTest::newRow("address failing IPv4") << QByteArray("{\"23\": \"300.1.1.1\", \"28\": 8}") << 23 << QVariant(QStringLiteral("10.0.0.1"))
                                          << QStringList{QStringLiteral("- Адрес (23): текст \"300.1.1.1\" не проходит проверку \"IPv4\"")} << 1;
    // The validator of a parameter is either a known name such as "IPv4" or an expression of its
    // own. This one asks for capital letters.
    QTest::newRow("text failing its own expression") << QByteArray("{\"24\": \"abc\", \"28\": 8}") << 24 << QVariant(QStringLiteral("ABC"))
                                                     << QStringList{QStringLiteral("- Буквы (24): текст \"abc\" не проходит проверку \"[A-Z]+\"")} << 1;
    // The file holds the key of a list and the cell shows its description, so 2 comes out as
    // "Два".
    QTest::newRow("list key among its values") << QByteArray("{\"25\": 2}") << 25 << QVariant(QStringLiteral("Два")) << QStringList() << 1;
    QTest::newRow("list key not among its values") << QByteArray("{\"25\": 3, \"28\": 8}") << 25 << QVariant(QStringLiteral("Один"))
                                                   << QStringList{QStringLiteral("- Выбор (25): ключа 3 нет среди значений списка")} << 1;
    QTest::newRow("list key given as text") << QByteArray("{\"25\": \"2\", \"28\": 8}") << 25 << QVariant(QStringLiteral("Один"))
                                            << QStringList{QStringLiteral("- Выбор (25): ожидается ключ списка (целое число), в файле \"2\"")} << 1;
    // A check box takes both spellings, true and 1; the export writes 1. The number 2 is refused
    // rather than read as "not zero".
    QTest::newRow("check box as true") << QByteArray("{\"26\": true}") << 26 << QVariant(int(Qt::Checked)) << QStringList() << 1;
    QTest::newRow("check box as 1") << QByteArray("{\"26\": 1}") << 26 << QVariant(int(Qt::Checked)) << QStringList() << 1;
    QTest::newRow("check box as 2") << QByteArray("{\"26\": 2, \"28\": 8}") << 26 << QVariant(int(Qt::Unchecked))
                                    << QStringList{QStringLiteral("- Флажок (26): ожидается флажок (1 или 0, true или false), в файле 2")} << 1;
    // 255 is 0x0000FF, so the low byte is blue and the cell shows R:0 G:0 B:255. The device's own
    // colour 1056816 is 0x102030, which gives the R:16 G:32 B:48 that the next two rows expect
    // unchanged.
    QTest::newRow("colour as 0x00RRGGBB") << QByteArray("{\"27\": 255}") << 27 << QVariant(QStringLiteral("R:0 G:0 B:255")) << QStringList() << 1;
    // 16777216 is 0x1000000, one more than the largest colour 0xFFFFFF.
    QTest::newRow("colour with an alpha byte") << QByteArray("{\"27\": 16777216, \"28\": 8}") << 27 << QVariant(QStringLiteral("R:16 G:32 B:48"))
                                               << QStringList{QStringLiteral("- Цвет (27): цвет 16777216 не записывается как 0xRRGGBB (от 0 до 16777215)")} << 1;
    QTest::newRow("negative colour") << QByteArray("{\"27\": -1, \"28\": 8}") << 27 << QVariant(QStringLiteral("R:16 G:32 B:48"))
                                     << QStringList{QStringLiteral("- Цвет (27): цвет -1 не записывается как 0xRRGGBB (от 0 до 16777215)")} << 1;
    // Length is counted in characters, not bytes: "Кассир 2" has 8 characters, within the limit of
    // 10, though it takes 14 bytes in UTF-8.
    QTest::newRow("cliche line within its max_length") << QByteArray("{\"30\": \"Кассир 2\"}") << 30 << QVariant(QStringLiteral("Кассир 2")) << QStringList() << 1;
    QTest::newRow("cliche line over its max_length") << QByteArray("{\"30\": \"Кассир номер 2\", \"28\": 8}") << 30 << QVariant(QStringLiteral("Кассир"))
                                                     << QStringList{QStringLiteral("- Клише (30): длина текста 14 больше допустимой 10")} << 1;
    // The file names 21 before 20, and the message lists 20 first: the order is that of the tree,
    // not that of the file.
    QTest::newRow("two refused values, one message in tree order")
        << QByteArray("{\"21\": \"abcdef\", \"20\": 0, \"28\": 8}") << 20 << unchanged20
        << QStringList{QStringLiteral("- Предел (20): число 0 вне допустимых пределов от 1 до 100"),
                       QStringLiteral("- Короткий (21): длина текста 6 больше допустимой 5")}
        << 1;
}

void TestParamsFiles::importTakesOnlyWhatAnEditorWouldAccept()
{
    QFETCH(QByteArray, params);
    QFETCH(int, number);
    // The column's variable hides the function of the same name, so the function is called as
    // ::shown further down.
    QFETCH(QVariant, shown);
    QFETCH(QStringList, refused);
    QFETCH(int, writes);

    ConnectedDevice device(QString::fromUtf8(importWorld));
    ZorvParamsDialog dialog(device.executor());
    dialog.show();
    ModalDriver::SeenBox box;
    QCOMPARE(importBytes(&dialog, "{\"info\": {\"Model\": 61}, \"params\": " + params + "}",
                         {ModalDriver::recordAndClick(&box, QStringLiteral("OK"))}),
             QStringList());

    // One box says what was taken and lists what was not.
    QCOMPARE(box.title, QStringLiteral("Импорт настроек"));
    if (refused.isEmpty())
        QCOMPARE(box.text, importedNotice(writes));
    else
        QCOMPARE(box.text, importedNotice(writes) + QStringLiteral("\n\nСледующие значения из файла не импортированы:\n")
                               + refused.join(QLatin1Char('\n')));
    // A refused value leaves the cell as the device had it, so in the rows with refusals this
    // compares with the values in importWorld.
    QCOMPARE(::shown(&dialog, number), shown);
    if (params.contains("\"28\": 8"))
        QCOMPARE(::shown(&dialog, 28).toInt(), 8);

    // The import wrote nothing; the save writes what was taken, and only that.
    QCOMPARE(device.world.calls(QStringLiteral("libzorv_write_device_setting")), QStringList());
    // Drops the calls of the import, so that the count after the save holds the writes of the save
    // alone.
    SimWorld::clearTrace();
    QCOMPARE(answering({}, [&] { QTest::mouseClick(button(&dialog, QStringLiteral("pbtnApply")), Qt::LeftButton); }),
             QStringList());
    QCOMPARE(device.world.calls(QStringLiteral("libzorv_write_device_setting")).size(), writes);
}

// The question is asked only when the value from the file differs from the device's. Answering No
// keeps the old value for that parameter and does not end the import.
void TestParamsFiles::importAsksTheChangeWarning_data()
{
    QTest::addColumn<int>("number");     // 29: an int the device holds as 0; 31: a list whose key 5 it holds
    QTest::addColumn<int>("value");      // the parameter's value in the file
    QTest::addColumn<QString>("answer"); // the button pressed, empty when no question is expected
    QTest::addColumn<int>("held");       // what the device holds after the save that follows

    QTest::newRow("answered yes") << 29 << 5 << QStringLiteral("Yes") << 5;
    QTest::newRow("answered no") << 29 << 5 << QStringLiteral("No") << 0;
    QTest::newRow("the device's own value asks nothing") << 29 << 0 << QString() << 0;
    // Keys 3 and 5 share their description: the key changes all the same, and is asked about.
    QTest::newRow("list key of the same description, answered no") << 31 << 3 << QStringLiteral("No") << 5;
    QTest::newRow("list key of the same description, answered yes") << 31 << 3 << QStringLiteral("Yes") << 3;
    QTest::newRow("list key of another description, answered no") << 31 << 6 << QStringLiteral("No") << 5;
    QTest::newRow("the device's own list key asks nothing") << 31 << 5 << QString() << 5;
}

void TestParamsFiles::importAsksTheChangeWarning()
{
    QFETCH(int, number);
    QFETCH(int, value);
    QFETCH(QString, answer);
    QFETCH(int, held);

    ConnectedDevice device(QString::fromUtf8(importWorld));
    ZorvParamsDialog dialog(device.executor());
    dialog.show();
    ModalDriver::SeenBox box;
    QList<ModalDriver::Action> then;
    // The question comes before the notice, so its answer must stand first in the list. Rows that
    // expect no question leave it out, and the first window after the file dialog is then the
    // notice.
    if (!answer.isEmpty())
        then << ModalDriver::recordAndClick(&box, answer);
    ModalDriver::SeenBox notice;
    then << ModalDriver::recordAndClick(&notice, QStringLiteral("OK"));
    const QByteArray file = "{\"info\": {\"Model\": 61}, \"params\": {\"" + QByteArray::number(number) + "\": "
        + QByteArray::number(value) + ", \"28\": 8}}";
    QCOMPARE(importBytes(&dialog, file, then), QStringList());

    if (!answer.isEmpty()) {
        QCOMPARE(box.title, QStringLiteral("Предупреждение"));
        QCOMPARE(box.text, number == 29 ? QStringLiteral("Смена режима требует перезагрузки ККТ. Продолжить?")
                                        : QStringLiteral("Смена налога требует перерегистрации ККТ. Продолжить?"));
    }
    const QModelIndex index = valueIndex(&dialog, number);
    // The cell of a list shows the description, and keys 3 and 5 have the same one, so the text
    // could not show which key is held. ListKeyRole gives the key itself.
    QCOMPARE(index.data(number == 31 ? int(ListKeyRole) : int(Qt::EditRole)).toInt(), held);
    // The other value is taken whatever the answer.
    QCOMPARE(::shown(&dialog, 28).toInt(), 8);

    // What the device holds after the save is what was answered.
    QCOMPARE(answering({}, [&] { QTest::mouseClick(button(&dialog, QStringLiteral("pbtnApply")), Qt::LeftButton); }),
             QStringList());
    // Read from the simulated device after the save, not from the dialog: an answer of No has to
    // keep the value out of the device as well as out of the cell.
    QCOMPARE(dialogtest::deviceValue(number).toInt(), held);
    QCOMPARE(dialogtest::deviceValue(28).toInt(), 8);
}

// 4294967295 is the largest 32-bit unsigned number, well above 2147483647, the end of the signed
// range. It is first given to the reader directly, then sent through the whole import, where it
// counts as another model than 61 and raises the usual question.
void TestParamsFiles::importReadsModelAsUnsigned()
{
    // As the export writes it: a model number beyond the signed range is a number, not an error.
    ParamsFile parsed;
    QString reason;
    // An empty "params" object is accepted, and the reason is printed only if the reader refuses.
    QVERIFY2(readParamsFile("{\"info\": {\"Model\": 4294967295}, \"params\": {}}", &parsed, &reason), qPrintable(reason));
    QCOMPARE(parsed.model, 4294967295u);

    ConnectedDevice device(QString::fromUtf8(filesWorld));
    ZorvParamsDialog dialog(device.executor());
    dialog.show();
    ModalDriver::SeenBox box;
    ModalDriver::SeenBox notice;
    QCOMPARE(importBytes(&dialog, "{\"info\": {\"Model\": 4294967295}, \"params\": {\"10\": 11}}",
                         {ModalDriver::recordAndClick(&box, QStringLiteral("Да")),
                          ModalDriver::recordAndClick(&notice, QStringLiteral("OK"))}),
             QStringList());
    QCOMPARE(box.title, QStringLiteral("Внимание!"));
    QCOMPARE(shown(&dialog, 10).toInt(), 11);
}

void TestParamsFiles::importRefusesFileTooBig()
{
    // A file of holes: as big as it says, without taking the disk.
    const QString big = path(QStringLiteral("big.json"));
    QFile file(big);
    // One byte over the limit is the smallest file that has to be refused. Enlarging the file by
    // resize writes no data. The expected message speaks of 16 MiB, so it has to be changed
    // together with the constant.
    QVERIFY(file.open(QIODevice::WriteOnly) && file.resize(kMaxParamsFileBytes + 1));
    file.close();
    ConnectedDevice device(QString::fromUtf8(filesWorld));
    ZorvParamsDialog dialog(device.executor());
    dialog.show();
    ModalDriver::SeenBox box;
    QCOMPARE(answering({ModalDriver::answerFileDialog(big), ModalDriver::recordAndClick(&box, QStringLiteral("OK"))},
                       [&] { clickImport(&dialog); }),
             QStringList());
    QCOMPARE(box.title, QStringLiteral("Ошибка импорта настроек"));
    QCOMPARE(box.text, QStringLiteral("Файл не является файлом параметров: файл больше 16 МиБ"));
    // The size is judged before the device is asked anything, like the other reasons to refuse a
    // file.
    QCOMPARE(device.world.calls(QStringLiteral("libzorv_query_data")), QStringList());
}

void TestParamsFiles::importFileThatCannotBeOpened()
{
    ConnectedDevice device(QString::fromUtf8(filesWorld));
    ZorvParamsDialog dialog(device.executor());
    dialog.show();
    // The chosen file disappears between the choice and the opening.
    const QString file = path(QStringLiteral("gone.json"));
    QVERIFY(writeFile(file, "{\"info\": {\"Model\": 61}, \"params\": {\"10\": 11}}"));
    ModalDriver::SeenBox box;
    ModalDriver::SeenFileDialog seen;
    const QStringList unexpected = answering(
        {[&](QWidget *modal) {
             // The dialog has to accept the name while the file exists, because an open dialog
             // takes existing files only. The removal that follows leaves the import with a path
             // that leads nowhere.
             ModalDriver::answerFileDialog(file, &seen)(modal);
             QFile::remove(file);
         },
         ModalDriver::recordAndClick(&box, QStringLiteral("OK"))},
        [&] { clickImport(&dialog); });

    QCOMPARE(unexpected, QStringList());
    // As the dialog is answered here anyway, its caption, its mode and its filters are checked
    // too: JSON files first, then all files.
    QCOMPARE(seen.caption, QStringLiteral("Импорт настроек из файла"));
    QCOMPARE(seen.acceptMode, int(QFileDialog::AcceptOpen));
    QCOMPARE(seen.nameFilters, (QStringList{QStringLiteral("Файл JSON (*.json)"), QStringLiteral("Все файлы (*.*)")}));
    // As in the export's test, the expected reason comes from a QFile that fails on the same path,
    // so the text fits the system it runs on.
    QFile probe(file);
    QVERIFY(!probe.open(QIODevice::ReadOnly));
    QCOMPARE(box.title, QStringLiteral("Ошибка импорта настроек: невозможно открыть файл"));
    QCOMPARE(box.text, probe.errorString());
    QCOMPARE(device.world.calls(QStringLiteral("libzorv_query_data")), QStringList());
    QCOMPARE(shown(&dialog, 10).toInt(), 10);
}

// The last sentence of the notice depends on the format, since JSON leaves out a refused parameter
// and CSV keeps its row. The notice names the parameters in tree order, 12 from the first section
// and 14 from the second.
void TestParamsFiles::exportListsUnreadParameters_data()
{
    QTest::addColumn<int>("entry");
    QTest::addColumn<bool>("refusing"); // whether the device refuses 12 and 14
    QTest::addColumn<QString>("notice"); // empty: none expected

    const QString unread = QStringLiteral("Файл записан, но значения следующих параметров не удалось прочитать из ККТ:\n"
                                          "- Запрещённый (12)\n- Запрещённая строка (14)\n\n");
    QTest::newRow("JSON") << ExportJson << true << unread + QStringLiteral("Их нет в файле.");
    QTest::newRow("CSV") << ExportCsv << true << unread + QStringLiteral("В файле их значения пусты.");
    QTest::newRow("JSON, every read answered") << ExportJson << false << QString();
    QTest::newRow("CSV, every read answered") << ExportCsv << false << QString();
}

void TestParamsFiles::exportListsUnreadParameters()
{
    QFETCH(int, entry);
    QFETCH(bool, refusing);
    QFETCH(QString, notice);

    // An empty refuseRead turns filesWorld into a device that answers each read.
    ConnectedDevice device(refusing ? QString::fromUtf8(filesWorld)
                                    : worldWithDevice(filesWorld, QStringLiteral("refuseRead"), QJsonArray()));
    ZorvParamsDialog dialog(device.executor());
    dialog.show();
    ModalDriver::SeenBox box;
    const QByteArray written = contents(exportFile(&dialog, entry, QStringLiteral("export"), &box));

    // When no notice is expected the box was never filled, and its text is as empty as the column.
    QCOMPARE(box.text, notice);
    if (!notice.isEmpty()) {
        QCOMPARE(box.title, QStringLiteral("Экспорт настроек"));
        QCOMPARE(box.buttons, QStringList{QStringLiteral("OK")});
    }
    // The file is written all the same.
    QCOMPARE(written.contains("Say"), true);
    // Parameter 12 is missing in one of the four cases only, the JSON file of a device that
    // refuses it. In the CSV file its number stands there with an empty value.
    QCOMPARE(written.contains("\"12\""), !refusing || entry == ExportCsv);
}

// Each whitespace character becomes one underscore, so a tab and a line feed count like a blank.
// Cyrillic letters and the hyphen stay as they are.
void TestParamsFiles::fileDeviceNameReplacesEveryWhitespace_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("fileName");

    QTest::newRow("blank") << QStringLiteral("ABC 12") << QStringLiteral("ABC_12");
    QTest::newRow("no-break space") << QStringLiteral("ABC\u00A012") << QStringLiteral("ABC_12");
    QTest::newRow("narrow no-break space") << QStringLiteral("ABC\u202F12") << QStringLiteral("ABC_12");
    QTest::newRow("tab and line feed") << QStringLiteral("A\tB\nC") << QStringLiteral("A_B_C");
    QTest::newRow("em and ideographic spaces") << QStringLiteral("A\u2003B\u3000C") << QStringLiteral("A_B_C");
    QTest::newRow("line separator") << QStringLiteral("A\u2028B") << QStringLiteral("A_B");
    QTest::newRow("no whitespace") << QStringLiteral("ЗОРВ-Ф") << QStringLiteral("ЗОРВ-Ф");
}

void TestParamsFiles::fileDeviceNameReplacesEveryWhitespace()
{
    QFETCH(QString, name);
    QFETCH(QString, fileName);

    // No device is needed: the two functions work on the identity alone. The second name is the
    // first one followed by the configuration, whose dots are replaced too.
    DeviceIdentity identity;
    identity.name = name;
    identity.configuration = QStringLiteral("1.2.3");
    QCOMPARE(fileDeviceName(identity), fileName);
    QCOMPARE(defaultFileName(identity, QStringLiteral("json")), fileName + QStringLiteral("_1_2_3.json"));
}

void TestParamsFiles::defaultFileNameNamesNoDirectory_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("configuration");
    QTest::addColumn<QString>("fileName");

    QTest::newRow("a slash in the name") << QStringLiteral("ЗОРВ-Ф/54") << QStringLiteral("1.2") << QStringLiteral("ЗОРВ-Ф_54_1_2.json");
    QTest::newRow("a slash in the configuration") << QStringLiteral("ЗОРВ") << QStringLiteral("1/2.3") << QStringLiteral("ЗОРВ_1_2_3.json");
    // Dots in the name stay while slashes go, so "../../etc/x" with configuration "1" becomes
    // ".._.._etc_x_1.json": one file name, however much it looks like a path.
    QTest::newRow("a name climbing up") << QStringLiteral("../../etc/x") << QStringLiteral("1") << QStringLiteral(".._.._etc_x_1.json");
    // A control character turns to an underscore wherever it stands. 0x01 between A and B gives
    // "A_B", and 0x7F at the end of the configuration gives "1_", which explains the underscore
    // just before the extension.
    QTest::newRow("control characters") << QStringLiteral("A") + QChar(0x01) + QStringLiteral("B")
                                        << QStringLiteral("1") + QChar(0x7F) << QStringLiteral("A_B_1_.json");
    QTest::newRow("nothing to replace") << QStringLiteral("ЗОРВ-Ф") << QStringLiteral("1.2") << QStringLiteral("ЗОРВ-Ф_1_2.json");
}

// The name proposed to the file dialog comes from the device's texts: a separator in them must
// not put the file into another folder (or into one that does not exist).
void TestParamsFiles::defaultFileNameNamesNoDirectory()
{
    QFETCH(QString, name);
    QFETCH(QString, configuration);
    QFETCH(QString, fileName);

    DeviceIdentity identity;
    identity.name = name;
    identity.configuration = configuration;
    QCOMPARE(defaultFileName(identity, QStringLiteral("json")), fileName);
}

void TestParamsFiles::progressShowsOnSlowDevice_data()
{
    QTest::addColumn<int>("entry"); // -1: import

    QTest::newRow("JSON export") << ExportJson;
    QTest::newRow("CSV export") << ExportCsv;
    QTest::newRow("import") << -1;
}

// At 100 ms a read, the twelve reads take at least 1.2 seconds, so the progress window, due after
// half a second, comes up in the middle of the walk. The test follows it from there to the last
// step.
void TestParamsFiles::progressShowsOnSlowDevice()
{
    QFETCH(int, entry);

    ConnectedDevice device(QString::fromUtf8(filesWorld));
    const QString file = path(QStringLiteral("params.json"));
    QVERIFY(writeFile(file, "{\"info\": {\"Model\": 61}, \"params\": {\"10\": 11}}"));
    ZorvParamsDialog dialog(device.executor());
    dialog.show();
    // Every read takes long enough for the whole walk to outlast the half second.
    zorvsim_set_delay("libzorv_read_device_setting", 100);

    // The watcher is created before the action starts, or it would miss the moment the window is
    // shown. As a local it is removed from the application when the test ends.
    ProgressWatcher watcher;
    watcher.clock.start();
    QString activeModal;
    ModalDriver::SeenBox unread; // the export's notice of the two parameters the device refuses
    // Three windows are expected: the file dialog, the progress window and the closing notice. The
    // second action presses nothing, so the walk runs on beneath it and the progress window closes
    // by itself.
    QList<ModalDriver::Action> actions{
        ModalDriver::answerFileDialog(entry < 0 ? file : path(QStringLiteral("export"))),
        [&](QWidget *modal) {
            activeModal = QString::fromLatin1(modal->metaObject()->className());
            // Sections opened while the walk runs are read by the walk, not by a reading of
            // their own under a second progress window.
            tree(&dialog)->expandAll();
        }};
    // The export's notice of the two parameters the device refuses, the import's of what it took.
    actions << ModalDriver::recordAndClick(&unread, QStringLiteral("OK"));
    const QStringList unexpected =
        answering(actions, [&] { entry < 0 ? clickImport(&dialog) : triggerExport(&dialog, entry); });
    // The delay is taken back before the first check, because a failing check returns at once and
    // the tests that follow would run slowed down.
    zorvsim_set_delay("libzorv_read_device_setting", 0);

    QCOMPARE(unexpected, QStringList());
    QCOMPARE(watcher.shownCount, 1);
    QVERIFY(watcher.windowModal);
    QCOMPARE(activeModal, QStringLiteral("QProgressDialog"));
    // Not before the work has run for half a second (however slow the machine, never earlier).
    QVERIFY2(watcher.shownAfterMs >= 500, qPrintable(QString::number(watcher.shownAfterMs)));
    QVERIFY2(watcher.values.size() >= 2, qPrintable(watcher.labels.join(QLatin1Char(','))));
    // By the time the window is shown some parameters have been read and some are still to come,
    // so it opens with a count strictly between 0 and 12.
    QVERIFY(watcher.values.first() > 0);
    QVERIFY(watcher.values.first() < ParameterCount);
    // Shown counts only grow (updates are spaced out, so steps may be passed over).
    for (int i = 1; i < watcher.values.size(); ++i)
        QVERIFY(watcher.values.at(i) > watcher.values.at(i - 1));
    QCOMPARE(watcher.values.last(), ParameterCount);
    QCOMPARE(watcher.labels.last(), QStringLiteral("Прочитано параметров: 12 из 12"));
    QCOMPARE(watcher.labels.first(), QStringLiteral("Прочитано параметров: %1 из 12").arg(watcher.values.first()));
    // Gone once the work is done, and the work's outcome is the usual one.
    QVERIFY(!watcher.dialog);
    QVERIFY(dialog.findChildren<QProgressDialog *>().isEmpty());
    // The outcome depends on the action: the import has put the 11 of its file into the cell, and
    // an export has left a file with something in it.
    if (entry < 0)
        QCOMPARE(shown(&dialog, 10).toInt(), 11);
    else
        QVERIFY(!contents(path(QStringLiteral("export"))).isEmpty());
}

void TestParamsFiles::cancelledOrFailedExportKeepsOldFile_data()
{
    QTest::addColumn<int>("entry");
    QTest::addColumn<bool>("cancel"); // false: a read fails midway

    QTest::newRow("JSON, cancelled") << ExportJson << true;
    QTest::newRow("CSV, cancelled") << ExportCsv << true;
    QTest::newRow("JSON, failed") << ExportJson << false;
    QTest::newRow("CSV, failed") << ExportCsv << false;
}

void TestParamsFiles::cancelledOrFailedExportKeepsOldFile()
{
    QFETCH(int, entry);
    QFETCH(bool, cancel);

    ConnectedDevice device(QString::fromUtf8(filesWorld));
    ZorvParamsDialog dialog(device.executor());
    dialog.show();
    const QString file = path(QStringLiteral("params.out"));
    // The carriage return and the bytes 0x01 and 0xFF, the last of which is not valid UTF-8, would
    // not survive being read and written back as text, so the final comparison proves that the old
    // bytes were not touched.
    const QByteArray old("old parameters\r\n\x01\xff");
    QVERIFY(writeFile(file, old));
    if (cancel)
        zorvsim_set_delay("libzorv_read_device_setting", 100);

    ModalDriver::SeenBox box;
    QList<ModalDriver::Action> actions;
    if (cancel) {
        // The second window is the progress window, and its "Отмена" button ends the walk. The
        // delay set above keeps the walk running long enough for that window to appear.
        actions << ModalDriver::answerFileDialog(file) << ModalDriver::recordAndClick(&box, QStringLiteral("Отмена"));
    } else {
        // The device names itself; then the first text parameter comes with a length no text has.
        actions << [file](QWidget *modal) {
            // The quirk may only be set once the file dialog is answered. An export asks the
            // device for its identity before it asks for a file, and those texts have to arrive
            // whole, or the export would fail earlier and without naming a parameter.
            ModalDriver::answerFileDialog(file)(modal);
            zorvsim_set_text_quirk("libzorv_get_param_str", ZORVSIM_TEXT_REPORT, 0x7fffffff);
        } << ModalDriver::recordAndClick(&box, QStringLiteral("OK"));
    }
    const QStringList unexpected = answering(actions, [&] { triggerExport(&dialog, entry); });
    // Both simulator settings go back to normal before the checks, whichever of them was used, so
    // that a failing check does not leave them to the next test.
    zorvsim_set_delay("libzorv_read_device_setting", 0);
    zorvsim_set_text_quirk("libzorv_get_param_str", ZORVSIM_TEXT_NORMAL, 0);

    QCOMPARE(unexpected, QStringList());
    if (cancel) {
        QCOMPARE(box.title, QStringLiteral("Экспорт настроек"));
        // The walk stopped there.
        QVERIFY(device.world.calls(QStringLiteral("libzorv_read_device_setting")).size() < ParameterCount);
    } else {
        QCOMPARE(box.title, QStringLiteral("Ошибка экспорта настроек"));
        // The parameter is named, then what the driver core did.
        QVERIFY2(box.text.startsWith(QStringLiteral("Параметр \"Текст\" (4): [")), qPrintable(box.text));
    }
    // The export may replace the old file only after the last parameter has been read, so both
    // ways of stopping midway leave it as it was.
    QCOMPARE(contents(file), old);
    // Nothing left beside it.
    QCOMPARE(QDir(m_dir->path()).entryList(QDir::Files | QDir::Hidden | QDir::System), QStringList{QStringLiteral("params.out")});
    QVERIFY(dialog.findChildren<QProgressDialog *>().isEmpty());
    QVERIFY(dialog.isVisible());
}

void TestParamsFiles::cancelledImportChangesNothing()
{
    ConnectedDevice device(QString::fromUtf8(filesWorld));
    ZorvParamsDialog dialog(device.executor());
    dialog.show();
    zorvsim_set_delay("libzorv_read_device_setting", 100);
    ModalDriver::SeenBox progress;
    // The four values all differ from the device's and come from both sections. The import is
    // cancelled while it still reads the device, and no value may be applied by then, not even for
    // a parameter that was read already.
    const QStringList unexpected =
        importBytes(&dialog, "{\"info\": {\"Model\": 61}, \"params\": {\"3\": 0, \"10\": 99, \"4\": \"new\", \"2\": \"Нет\"}}",
                    {ModalDriver::recordAndClick(&progress, QStringLiteral("Отмена"))});
    zorvsim_set_delay("libzorv_read_device_setting", 0);

    QCOMPARE(unexpected, QStringList());
    QCOMPARE(progress.title, QStringLiteral("Импорт настроек"));
    QVERIFY(device.world.calls(QStringLiteral("libzorv_read_device_setting")).size() < ParameterCount);
    QCOMPARE(shown(&dialog, 3).toInt(), int(Qt::Checked));
    QCOMPARE(shown(&dialog, 10).toInt(), 10);
    QCOMPARE(shown(&dialog, 4).toString(), QStringLiteral("Say \"hi\", world"));
    QCOMPARE(shown(&dialog, 2).toString(), QStringLiteral("Да"));
    auto *model = qobject_cast<ParamsModel *>(tree(&dialog)->model());
    // Checks the mark as well as the cells, since the save goes by what is marked as changed. The
    // list leaves out 12 and 14, which the device refuses, and 13, which has no type.
    for (int number : {3, 10, 9, 4, 5, 6, 11, 2, 15})
        QVERIFY2(!model->itemFor(valueIndex(&dialog, number))->changed(), qPrintable(QString::number(number)));

    SimWorld::clearTrace();
    QCOMPARE(answering({}, [&] { QTest::mouseClick(button(&dialog, QStringLiteral("pbtnApply")), Qt::LeftButton); }),
             QStringList());
    // The final proof: a save right after the cancelled import writes nothing.
    QCOMPARE(device.world.calls(QStringLiteral("libzorv_write_device_setting")), QStringList());
}

// Closed while the export reads, the window stops the reading at the next parameter: no file,
// no message over a window that is gone.
void TestParamsFiles::closingTheWindowStopsTheExport()
{
    ConnectedDevice device(QString::fromUtf8(filesWorld));
    ZorvParamsDialog dialog(device.executor());
    dialog.show();
    zorvsim_set_delay("libzorv_read_device_setting", 100);
    const QString file = path(QStringLiteral("closed.json"));
    const QStringList unexpected = answering({[&](QWidget *modal) {
                                                  ModalDriver::answerFileDialog(file)(modal);
                                                  // The timer starts once the file is chosen. After
                                                  // 250 ms two or three of the twelve slowed reads can
                                                  // have been made, and the half second after which
                                                  // the progress window appears has not passed, so it
                                                  // is the dialog itself that is closed.
                                                  QTimer::singleShot(250, &dialog, &QDialog::reject);
                                              }},
                                             [&] { triggerExport(&dialog, ExportJson); });
    zorvsim_set_delay("libzorv_read_device_setting", 0);

    QCOMPARE(unexpected, QStringList());
    QVERIFY(!dialog.isVisible());
    QVERIFY(device.world.calls(QStringLiteral("libzorv_read_device_setting")).size() < ParameterCount);
    QVERIFY(!QFile::exists(file));
    // The directory is empty, hidden files included: neither the chosen file nor a temporary one
    // was left.
    QCOMPARE(QDir(m_dir->path()).entryList(QDir::Files | QDir::Hidden | QDir::System), QStringList());
}

void TestParamsFiles::progressCancelOnlyWhenOffered_data()
{
    QTest::addColumn<bool>("offered");
    QTest::addColumn<bool>("escape"); // false: the window is closed

    QTest::newRow("offered, Escape") << true << true;
    QTest::newRow("offered, closed") << true << false;
    QTest::newRow("not offered, Escape") << false << true;
    QTest::newRow("not offered, closed") << false << false;
}

// The two ways a user can leave a window, Escape and closing it, must count as a cancel when the
// guard offers one and must do nothing when it does not. A window that vanished without cancelling
// would leave the work running unseen.
void TestParamsFiles::progressCancelOnlyWhenOffered()
{
    QFETCH(bool, offered);
    QFETCH(bool, escape);

    QWidget parent;
    parent.show();
    // With 0 here the window is up after the first setProgress, which the checks that follow rely
    // on; the dialog's own work waits half a second.
    ProgressGuard progress(&parent, QStringLiteral("Работа"), QStringLiteral("%1 из %2"), 0,
                           offered ? ProgressGuard::Cancel::Offered : ProgressGuard::Cancel::NotOffered);
    QVERIFY(progress.setProgress(1, 3));
    auto *window = parent.findChild<QProgressDialog *>();
    QVERIFY(window);
    QVERIFY(window->isVisible());
    // What the user sees before pressing a key.
    QVERIFY(QTest::qWaitForWindowExposed(window));
    QCOMPARE(ModalDriver::findButton(window, QStringLiteral("Отмена")) != nullptr, offered);

    if (escape)
        QTest::keyClick(window, Qt::Key_Escape);
    else
        window->close();
    // setProgress returns false once the work has been cancelled, and that is how a walk learns
    // that it should stop. When no cancel was offered it goes on returning true and the window
    // stays visible.
    QCOMPARE(progress.cancelled(), offered);
    QCOMPARE(progress.setProgress(2, 3), !offered);
    QCOMPARE(window->isVisible(), !offered);
}

void TestParamsFiles::csvWriterQuotesEveryField_data()
{
    QTest::addColumn<QList<QStringList>>("rows");
    QTest::addColumn<char>("separator");
    QTest::addColumn<char>("delimiter");
    QTest::addColumn<QByteArray>("expected");

    // Nothing is written for an empty list: the writer adds neither a header nor a last line break
    // of its own.
    QTest::newRow("no rows writes nothing") << QList<QStringList>() << ',' << '"' << QByteArray();
    QTest::newRow("numbers quoted too") << QList<QStringList>{{QStringLiteral("1"), QStringLiteral("-2")}} << ',' << '"'
                                        << QByteArray("\"1\",\"-2\"\n");
    QTest::newRow("quotes doubled, separators and line breaks kept")
        << QList<QStringList>{{QStringLiteral("a\"b"), QStringLiteral("c,d"), QStringLiteral("e\nf")}, {QString()}}
        << ',' << '"' << QByteArray("\"a\"\"b\",\"c,d\",\"e\nf\"\n\"\"\n");
    // The two letters become the bytes D0 94 and D0 B0 and nothing precedes the opening quote.
    QTest::newRow("UTF-8 without byte-order mark") << QList<QStringList>{{QStringLiteral("Да")}} << ',' << '"'
                                                   << QByteArray("\"\xd0\x94\xd0\xb0\"\n");
    // What is doubled is the delimiter in use: with an apostrophe as delimiter, it's becomes
    // 'it''s', while the double quotes in the second field are ordinary characters.
    QTest::newRow("separator and delimiter of one's own")
        << QList<QStringList>{{QStringLiteral("it's"), QStringLiteral("\"x\"")}} << ';' << '\''
        << QByteArray("'it''s';'\"x\"'\n");
}

void TestParamsFiles::csvWriterQuotesEveryField()
{
    QFETCH(QList<QStringList>, rows);
    QFETCH(char, separator);
    QFETCH(char, delimiter);
    QFETCH(QByteArray, expected);

    // Fields are separated within a row and endRow writes the line feed, so a row of one empty
    // field still comes out as two delimiters and a line break.
    CsvText csv(separator, delimiter);
    for (const QStringList &row : rows) {
        for (const QString &field : row)
            csv.addField(field);
        csv.endRow();
    }
    QCOMPARE(csv.bytes(), expected);
}

namespace {

// Writes an object of objects and scalars as the export does, member by member.
void writeThrough(StyledJsonWriter &writer, const Json::Value &value)
{
    // Walks the value recursively and picks the writer's overload by the type jsoncpp stores, so
    // signed, unsigned and real numbers each take their own path through the writer.
    switch (value.type()) {
    case Json::objectValue:
        writer.beginObject();
        // getMemberNames gives the names sorted, and the writer gets them in that order. It is
        // told one name at a time and cannot sort anything itself, so whoever drives it is
        // answerable for the order of the members.
        for (const std::string &name : value.getMemberNames()) {
            writer.name(name);
            writeThrough(writer, value[name]);
        }
        writer.endObject();
        break;
    case Json::intValue:
        writer.value(static_cast<std::int64_t>(value.asInt64()));
        break;
    case Json::uintValue:
        writer.value(static_cast<std::uint64_t>(value.asUInt64()));
        break;
    case Json::realValue:
        writer.value(value.asDouble());
        break;
    case Json::booleanValue:
        writer.value(value.asBool());
        break;
    // What is left must be a string: the rows of this test hold neither null nor arrays, and a row
    // that adds one needs a case of its own above.
    default: {
        const char *begin = nullptr;
        const char *end = nullptr;
        // Begin and end are taken instead of a C string because some rows have a zero byte inside
        // their text, at which a C string would end.
        value.getString(&begin, &end);
        writer.value(std::string_view(begin, static_cast<std::size_t>(end - begin)));
    }
    }
}

} // namespace

void TestParamsFiles::jsonWriterWritesTheStyledWritersBytes_data()
{
    QTest::addColumn<QVector<Json::Value>>("values"); // each the value of a member "1", "2", ...

    // The constructor taking begin and end keeps the given length, so a text like a, zero, b stays
    // three bytes long and a sequence cut short ends exactly where the row says.
    const auto text = [](const char *bytes, std::size_t size) { return Json::Value(bytes, bytes + size); };
    QTest::newRow("texts with quotes and backslashes")
        << QVector<Json::Value>{Json::Value("Say \"hi\""), Json::Value("C:\\path\\"), Json::Value(""), Json::Value("/")};
    QTest::newRow("control characters") << QVector<Json::Value>{Json::Value("\b\f\n\r\t"), text("\x01\x1f\x7f", 3),
                                                                text("a\0b", 3)};
    QTest::newRow("Cyrillic and beyond the basic plane")
        << QVector<Json::Value>{Json::Value("Кассир №1 «Главная»"), Json::Value("\xF0\x9F\x98\x80 ok"), Json::Value("ё")};
    // The expected result for broken sequences is whatever jsoncpp's own writer makes of them. The
    // test does not say what that should be, only that both writers agree on it.
    QTest::newRow("broken UTF-8 as jsoncpp reads it")
        << QVector<Json::Value>{text("\x80", 1), text("a\xD0", 2), text("\xE2\x82", 2), text("\xC0\xAF", 2),
                                text("\xED\xA0\x80", 3), text("\xF8\x88", 2), text("\xFF", 1)};
    // The first text decodes to U+110000, one beyond the last code point, and the last one to
    // U+10FFFF, which is still allowed, so both sides of the border are tried.
    QTest::newRow("decoded above U+10FFFF")
        << QVector<Json::Value>{text("\xF4\x90\x80\x80", 4), text("\xF7\xBF\xBF\xBF", 4), text("\xF5\x80\x80\x80z", 5),
                                text("\xF4\x8F\xBF\xBF", 4)};
    QTest::newRow("overlong, cut short and stray continuation bytes")
        << QVector<Json::Value>{text("\xF0\x8F\xBF\xBF", 4), text("\xE0\x9F\xBF", 3), text("\xF0\x9F\x98", 3),
                                text("\xBF\xBF", 2), text("\xC2", 1), text("\xE2\x28\xA1", 3), text("\xF0\x28\x8C\x28", 4),
                                text("\xFE\xFF", 2), text("\xC1\x81\x7F", 3)};
    {
        // Every lead byte with each kind of byte after it, one to three of them.
        QVector<Json::Value> sweep;
        // The values lie in pairs on the borders a decoder tests: 7F and 80 where continuation
        // bytes begin, BF and C0 where they end, and 8F/90 and 9F/A0 where the second byte decides
        // on overlong, surrogate or too large code points.
        const unsigned char after[] = {0x00, 0x20, 0x41, 0x7F, 0x80, 0x8F, 0x90, 0x9F, 0xA0, 0xBF, 0xC0, 0xF4, 0xFF};
        for (int lead = 0x80; lead <= 0xFF; ++lead) {
            for (unsigned char a : after) {
                for (unsigned char b : after) {
                    // The fourth byte is not varied in a loop of its own but picked from the two
                    // before it, which keeps the sweep repeatable and small. For a and b both 0x80
                    // the sum 256 modulo 13 is 9, which selects 0xBF.
                    const char bytes[4] = {char(lead), char(a), char(b), char(after[(a + b) % sizeof after])};
                    // The same bytes are used at lengths 2, 3 and 4, so that longer sequences are
                    // also seen cut short by the end of the text. That makes 128 lead bytes times
                    // 13 times 13 times 3, or 64896 texts.
                    sweep << text(bytes, 2) << text(bytes, 3) << text(bytes, 4);
                }
            }
        }
        QTest::newRow("every lead byte, sampled") << sweep;
    }
    // The ends of the signed and unsigned 64-bit ranges are included because UINT64_MAX fits no
    // signed type: it has to go through the unsigned overload to keep its value.
    QTest::newRow("big and negative integers")
        << QVector<Json::Value>{Json::Value(0), Json::Value(-1), Json::Value(Json::Int64(INT64_MIN)),
                                Json::Value(Json::Int64(INT64_MAX)), Json::Value(Json::UInt64(UINT64_MAX)),
                                Json::Value(Json::UInt(4294967295u)), Json::Value(INT32_MIN)};
    // JSON has no notation for NaN and the infinities, so for those three the row only asks that
    // the writer follow the styled writer. Negative zero and the very large and small numbers
    // check the formatting of doubles.
    QTest::newRow("doubles")
        << QVector<Json::Value>{Json::Value(0.0), Json::Value(-0.0), Json::Value(1.5), Json::Value(12.9), Json::Value(-3.7),
                                Json::Value(0.1), Json::Value(1e300), Json::Value(-1e-300), Json::Value(100.0),
                                Json::Value(std::nan("")), Json::Value(HUGE_VAL), Json::Value(-HUGE_VAL)};
    QTest::newRow("booleans") << QVector<Json::Value>{Json::Value(true), Json::Value(false)};
    // Members are added out of order, b before a and z before y, and have to come out sorted at
    // each level. The member y is an empty object inside another, next to a top-level one in the
    // same row.
    Json::Value nested(Json::objectValue);
    nested["b"] = 1;
    nested["a"]["z"] = "x";
    nested["a"]["y"] = Json::Value(Json::objectValue);
    QTest::newRow("objects, empty ones too") << QVector<Json::Value>{nested, Json::Value(Json::objectValue)};
    // The loop of the test then never creates "v", and the root holds "info" alone.
    QTest::newRow("no member at all") << QVector<Json::Value>{};
}

// The export writes its text itself: it must be the styled writer's to the byte.
void TestParamsFiles::jsonWriterWritesTheStyledWritersBytes()
{
    QFETCH(QVector<Json::Value>, values);

    Json::Value root(Json::objectValue);
    // Names are counted from 1. From ten values on, their order in the file is that of text: "10"
    // comes before "2".
    for (int i = 0; i < values.size(); ++i)
        root["v"][std::to_string(i + 1)] = values.at(i);
    root["info"]["Name"] = "ЗОРВ_01";
    StyledJsonWriter writer;
    writeThrough(writer, root);
    // Both texts are compared whole, so indentation, line breaks and the end of the document count
    // as much as the values.
    QCOMPARE(QByteArray::fromStdString(writer.take()), QByteArray::fromStdString(Json::StyledWriter().write(root)));
}

// The last digit decides, except that numbers ending in 11 to 14 go to Many: 21 and 101 are One
// while 11 and 111 are Many, and 22 is Few while 12 and 112 are Many. Zero and numbers ending in 0
// or 5 to 9 are Many as well.
void TestParamsFiles::russianPluralForms_data()
{
    QTest::addColumn<int>("n");
    QTest::addColumn<int>("form"); // RussianPlural

    for (int n : {1, 21, 101, 1001})
        QTest::addRow("%d", n) << n << int(RussianPlural::One);
    for (int n : {2, 3, 4, 22, 34, 102})
        QTest::addRow("%d", n) << n << int(RussianPlural::Few);
    for (int n : {0, 5, 11, 12, 13, 14, 15, 20, 25, 111, 112, 114})
        QTest::addRow("%d", n) << n << int(RussianPlural::Many);
}

void TestParamsFiles::russianPluralForms()
{
    QFETCH(int, n);
    QFETCH(int, form);
    QCOMPARE(int(russianPlural(n)), form);
}

// Every driver call of the exports, the import and the save runs off the GUI thread.
void TestParamsFiles::filesCallNoDriverOnTheGuiThread()
{
    ConnectedDevice device(QString::fromUtf8(filesWorld));
    ZorvParamsDialog dialog(device.executor());
    // A fresh tree reads all again for the CSV export.
    ZorvParamsDialog second(device.executor());
    // Only the walks are traced: both trees are in before.
    QVERIFY(mappingArrived(&dialog));
    // Both dialogs fetch their mapping when they are created, and both must be done before the
    // trace is cleared, or those calls would mix with the ones counted below.
    QVERIFY(mappingArrived(&second));
    SimWorld::clearTrace();
    dialog.show();
    zorvsim_set_trace_threads(1);
    exportFile(&dialog, ExportJson, QStringLiteral("a.json"));
    // The first dialog is closed before the second is shown, so that the calls traced from here on
    // belong to the second alone.
    dialog.reject();
    second.show();
    exportFile(&second, ExportCsv, QStringLiteral("a.csv"));
    QCOMPARE(importBytes(&second, "{\"info\": {\"Model\": 61}, \"params\": {\"10\": 11}}",
                         {ModalDriver::clickButtonText(QStringLiteral("OK"))}),
             QStringList());
    QCOMPARE(answering({}, [&] { QTest::mouseClick(button(&second, QStringLiteral("pbtnApply")), Qt::LeftButton); }),
             QStringList());
    zorvsim_set_trace_threads(0);

    QVERIFY(!second.isVisible());
    // Two queries for each of the two exports and one for the import.
    QCOMPARE(device.world.calls(QStringLiteral("libzorv_query_data")).size(), 5);
    // Twelve reads for each dialog's export. The import into the second dialog adds none, because
    // the export before it has already read each parameter of that tree.
    QCOMPARE(device.world.calls(QStringLiteral("libzorv_read_device_setting")).size(), 2 * ParameterCount);
    QCOMPARE(device.world.calls(QStringLiteral("libzorv_write_device_setting")).size(), 1);
    QCOMPARE(device.world.calls(QStringLiteral("libzorv_commit_settings")).size(), 1);
    // Looks through the whole trace, including the save, for calls made on the GUI thread. The
    // trace records threads only because it was told to before the first export.
    QCOMPARE(callsOnGuiThread(device.world.calls()), QStringList());
}

// A list longer than a screen holds shows its first lines and the rest as the detailed text,
// as plain text whatever the names hold.
void TestParamsFiles::longListShowsItsFirstLines()
{
    QJsonObject world = QJsonDocument::fromJson(worldRefusingEverything().toUtf8()).object();
    QJsonArray mapping = world.value(QStringLiteral("mapping")).toArray();
    QJsonObject section = mapping.at(0).toObject();
    QJsonArray parameters = section.value(QStringLiteral("parameters")).toArray();
    QJsonObject first = parameters.at(0).toObject();
    // A name with markup in it shows whether the box takes its text literally: as rich text the
    // tags would vanish and the name would be shown in bold.
    first.insert(QStringLiteral("name"), QStringLiteral("<b>Звук</b>"));
    // As in worldWithDevice, each changed part is a copy and has to be put back into the one
    // around it, from the parameter up to the world.
    parameters.replace(0, first);
    section.insert(QStringLiteral("parameters"), parameters);
    mapping.replace(0, section);
    world.insert(QStringLiteral("mapping"), mapping);
    ConnectedDevice device(QString::fromUtf8(QJsonDocument(world).toJson(QJsonDocument::Compact)));
    ZorvParamsDialog dialog(device.executor());
    dialog.show();

    QString text;
    QString details;
    Qt::TextFormat format = Qt::AutoText;
    int height = 0;
    QCOMPARE(answering({ModalDriver::answerFileDialog(path(QStringLiteral("export.json"))),
                        [&](QWidget *modal) {
                            auto *box = qobject_cast<QMessageBox *>(modal);
                            // Inside the lambda a failed QVERIFY leaves the lambda only; the test
                            // goes on and fails at the comparisons further down. What the box
                            // holds is copied before the button is pressed, since the box may be
                            // gone afterwards.
                            QVERIFY(box);
                            text = box->text();
                            details = box->detailedText();
                            format = box->textFormat();
                            height = box->sizeHint().height();
                            ModalDriver::clickButtonText(QStringLiteral("OK"))(modal);
                        }},
                       [&] { triggerExport(&dialog, ExportJson); }),
             QStringList());

    const QStringList all{"- <b>Звук</b> (3)", "- Десять (10)", "- Девять (9)", "- Текст (4)", "- Список (5)", "- Цвет (6)",
                          "- Клише (11)", "- Запрещённый (12)", "- Без типа (13)", "- Строка (2)",
                          "- Запрещённая строка (14)", "- Выключено (15)"};
    // All twelve parameters are refused. The box lists the first ten in tree order and sums up the
    // other two in one line; the detailed text holds the twelve.
    QCOMPARE(text, QStringLiteral("Файл записан, но значения следующих параметров не удалось прочитать из ККТ:\n")
                       + all.mid(0, 10).join(QLatin1Char('\n'))
                       + QStringLiteral("\n... и ещё 2 (весь список — в подробностях)\n\nИх нет в файле."));
    QCOMPARE(details, all.join(QLatin1Char('\n')));
    QCOMPARE(format, Qt::PlainText);
    // This is what the cut is for: the box with its ten lines has to fit the screen it is shown
    // on.
    QVERIFY2(height <= QGuiApplication::primaryScreen()->availableGeometry().height(), qPrintable(QString::number(height)));
}

// The warning about settings the driver keeps locally lists them all the same way.
void TestParamsFiles::longListOfLocalSettingsShowsItsFirstLines()
{
    QJsonArray parameters;
    QJsonObject settings;
    QStringList all;
    // Numbers the device reads (it refuses 12 and 14).
    for (int number = 101; number <= 112; ++number) {
        // is_local marks the parameters the driver keeps on its own side; changing them is what
        // brings up the warning when the window is saved.
        parameters.append(QJsonObject{{"number", number}, {"name", QStringLiteral("Локальный %1").arg(number)},
                                      {"type", "int"}, {"is_local", 1}});
        settings.insert(QString::number(number), QJsonObject{{"type", "int"}, {"value", number}});
        // Both places marked %1 are filled by the single arg call, so 101 gives "- Локальный 101
        // (101)".
        all << QStringLiteral("- Локальный %1 (%1)").arg(number);
    }
    QJsonObject world = QJsonDocument::fromJson(QByteArray(filesWorld)).object();
    world.insert(QStringLiteral("mapping"), QJsonArray{QJsonObject{{"section", "Локальные"}, {"parameters", parameters}}});
    // The mapping and the settings are replaced together, because the device must hold a value for
    // each of the new numbers to make it editable. The pointer from constData stays valid for the
    // call: the temporary it belongs to lives to the end of the statement.
    ConnectedDevice device(worldWithDevice(QJsonDocument(world).toJson(QJsonDocument::Compact).constData(),
                                           QStringLiteral("settings"), settings));
    ZorvParamsDialog dialog(device.executor());
    dialog.show();
    // Each value has to change or it would not be listed: 101 becomes 201, and so on to 112, which
    // becomes 212.
    for (int number = 101; number <= 112; ++number)
        QVERIFY(dialogtest::edit(&dialog, number, number + 100));

    QString text;
    QString details;
    QCOMPARE(answering({[&](QWidget *modal) {
                           auto *box = qobject_cast<QMessageBox *>(modal);
                           QVERIFY(box);
                           text = box->text();
                           details = box->detailedText();
                           ModalDriver::clickButtonText(QStringLiteral("Не выгружать"))(modal);
                       }},
                       [&] { QTest::mouseClick(button(&dialog, QStringLiteral("pbtnApply")), Qt::LeftButton); }),
             QStringList());

    // Twelve changed settings, so the same cut as for the export: ten lines and a count of 2. The
    // comparison stops at the start of the closing explanation.
    QVERIFY2(text.startsWith(QStringLiteral("Были изменены значения следующих настроек:\n") + all.mid(0, 10).join(QLatin1Char('\n'))
                             + QStringLiteral("\n... и ещё 2 (весь список — в подробностях)\n\nЭти настройки")),
             qPrintable(text));
    QCOMPARE(details, all.join(QLatin1Char('\n')));
    // Declining to upload still ends the save and closes the window.
    QVERIFY(!dialog.isVisible());
}

// The four ways such an export can end: the new text is written, the user cancels before anything
// is written, the write fails and the old bytes are put back, or putting them back fails too.
void TestParamsFiles::exportWhereNoTemporaryFileCanBeMade_data()
{
    QTest::addColumn<QString>("how"); // "written", "cancelled", "failed", "lost"

    QTest::newRow("written") << QStringLiteral("written");
    QTest::newRow("cancelled") << QStringLiteral("cancelled");
    QTest::newRow("the write fails") << QStringLiteral("failed");
    QTest::newRow("the write and the putting back fail") << QStringLiteral("lost");
}

// A file the user may write in a folder where he may not make one (a shared configuration, say):
// the export writes the file itself, only once the text is ready, and puts the old bytes back
// when that fails.
void TestParamsFiles::exportWhereNoTemporaryFileCanBeMade()
{
    QFETCH(QString, how);

    ConnectedDevice device(QString::fromUtf8(filesWorld));
    ZorvParamsDialog dialog(device.executor());
    dialog.show();
    const QString folder = path(QStringLiteral("shared"));
    QVERIFY(QDir().mkpath(folder));
    const QString file = folder + QStringLiteral("/params.json");
    // Lost: the old file is bigger than what may be written.
    const QByteArray old = how == QLatin1String("lost") ? QByteArray(200, 'o') : QByteArray("old parameters\n");
    QVERIFY(writeFile(file, old));
    // Without the write right on the folder nobody but root can create or remove files in it,
    // while the file inside stays writable to its owner. The file has to exist before this line.
    QVERIFY(QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::ExeOwner));
    // The temporary directory is in the list because it is closed to other users: the unprivileged
    // user has to own it to reach the folder at all. Declared after the dialog, the object is
    // destroyed before it, so root is back by the time the dialog goes.
    const AsUnprivilegedOwner asAUser({m_dir->path(), folder, file});
    QSaveFile probe(file);
    // Proves the premise of the test before the export runs: with rights that still let a
    // temporary file be made, the rows would pass through the ordinary way of saving.
    QVERIFY(!probe.open(QIODevice::WriteOnly));

    ModalDriver::SeenBox box;
    QList<ModalDriver::Action> actions{ModalDriver::answerFileDialog(file)};
    struct rlimit limit {};
    getrlimit(RLIMIT_FSIZE, &limit);
    // The soft limit is remembered so that it can be put back. Only the soft one is lowered, as a
    // lowered hard limit could not be raised again without privilege.
    const rlim_t wasLimit = limit.rlim_cur;
    if (how == QLatin1String("cancelled")) {
        zorvsim_set_delay("libzorv_read_device_setting", 100);
        actions << ModalDriver::recordAndClick(&box, QStringLiteral("Отмена"));
    } else {
        // Both rows fail on the same limit of 64 bytes and differ in the old file alone: 15 bytes
        // fit under the limit and can be put back, 200 bytes cannot.
        if (how == QLatin1String("failed") || how == QLatin1String("lost")) {
            // Only the first bytes of any file may be written.
            std::signal(SIGXFSZ, SIG_IGN);
            // The signal must be ignored before the limit is set: by default it ends the process,
            // and once it is ignored the write fails with EFBIG instead, which is the reason the
            // message has to give.
            limit.rlim_cur = 64;
            QCOMPARE(setrlimit(RLIMIT_FSIZE, &limit), 0);
        }
        actions << ModalDriver::recordAndClick(&box, QStringLiteral("OK"));
    }
    const QStringList unexpected = answering(actions, [&] { triggerExport(&dialog, ExportJson); });
    // The limit, the delay and the rights of the folder are restored before the first check,
    // because a failing check returns at once. The folder needs its write right back so that the
    // temporary directory can be removed with what is in it.
    limit.rlim_cur = wasLimit;
    setrlimit(RLIMIT_FSIZE, &limit);
    zorvsim_set_delay("libzorv_read_device_setting", 0);
    QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    QCOMPARE(unexpected, QStringList());

    if (how == QLatin1String("written")) {
        QVERIFY(contents(file).startsWith("{\n   \"info\" : {"));
        QCOMPARE(box.title, QStringLiteral("Экспорт настроек")); // the notice of the refused reads
    } else if (how == QLatin1String("cancelled")) {
        // Nothing was written: the old file is as it was.
        QCOMPARE(box.title, QStringLiteral("Экспорт настроек"));
        // The text is put together in memory first and the file is touched only when it is
        // complete, so a cancel during the reading finds the old bytes in place.
        QCOMPARE(contents(file), old);
    } else if (how == QLatin1String("failed")) {
        // The old bytes went back where the new ones could not go.
        QCOMPARE(box.title, QStringLiteral("Ошибка экспорта настроек"));
        // The reason in the message is that of the write that failed first. That the old content
        // was saved is not mentioned; the box has more to say only when it was lost, as in the
        // next case.
        QCOMPARE(box.text, QStringLiteral("Не удалось записать файл %1: %2").arg(file, qt_error_string(EFBIG)));
        QCOMPARE(contents(file), old);
    } else if (how == QLatin1String("lost")) {
        QCOMPARE(box.title, QStringLiteral("Ошибка экспорта настроек"));
        QCOMPARE(box.text, QStringLiteral("Не удалось записать файл %1: %2\n\nВ каталоге файла нельзя создать временный файл, "
                                          "поэтому он записывался на месте; его прежнее содержимое вернуть не удалось.")
                               .arg(file, qt_error_string(EFBIG)));
    } else {
        // Catches a row whose name in "how" is not handled above, which would otherwise pass
        // without a check of its outcome.
        QFAIL("no such row");
    }
    // In each of the four cases the file still exists under its name and nothing was added to the
    // folder.
    QCOMPARE(QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System), QStringList{QStringLiteral("params.json")});
}

// Creates the application object the dialogs and the watcher need and runs the test slots. The moc
// output is included after it because the class with Q_OBJECT is defined in this source file and
// not in a header.
QTEST_MAIN(TestParamsFiles)
#include "tst_params_files.moc"
