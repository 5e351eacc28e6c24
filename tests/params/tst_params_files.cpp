// The parameter files through the parameters dialog on the simulated driver core: the JSON and
// CSV exports, the import, their failures, the progress shown on a slow device, the CSV writer.
#include "params/CsvWriter.h"
#include "params/ParamsModel.h"
#include "params/ZorvParamsDialog.h"

#include "driver/DriverCalls.h"
#include "driver/Settings.h"

#include "support/ModalDriver.h"
#include "support/SimWorld.h"
#include "ParamsDialogTest.h"

#include <json/value.h>

#include <QBuffer>
#include <QFileDialog>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMenu>
#include <QMessageBox>
#include <QProgressBar>
#include <QProgressDialog>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTreeView>
#include <QtTest>

#include <cerrno>
#include <functional>

namespace {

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

constexpr int ParameterCount = 12;
constexpr int ExportJson = 0; // entries of the Export menu
constexpr int ExportCsv = 1;

QString worldRefusingEverything()
{
    QJsonObject world = QJsonDocument::fromJson(QByteArray(filesWorld)).object();
    QJsonArray devices = world.value(QStringLiteral("devices")).toArray();
    QJsonObject device = devices.at(0).toObject();
    device.insert(QStringLiteral("refuseRead"), QJsonArray{3, 10, 9, 4, 5, 6, 11, 12, 13, 2, 14, 15});
    devices.replace(0, device);
    world.insert(QStringLiteral("devices"), devices);
    return QString::fromUtf8(QJsonDocument(world).toJson(QJsonDocument::Compact));
}

// What the value cell shows: its text, or the check state of a check box.
QVariant shown(QWidget *dialog, int number)
{
    const QModelIndex index = valueIndex(dialog, number);
    const QVariant check = index.data(Qt::CheckStateRole);
    return check.isValid() ? check : index.data();
}

// Runs `start` with the modal widgets it opens answered by `actions`; anything further is
// rejected and reported.
QStringList answering(const QList<ModalDriver::Action> &actions, const std::function<void()> &start)
{
    QStringList unexpected;
    ModalDriver::whenModal(QList<ModalDriver::Action>(actions) << rejectUnexpected(&unexpected));
    start();
    // All that start() opens, it opens before it returns.
    ModalDriver::clearActions();
    return unexpected;
}

void triggerExport(QWidget *dialog, int entry)
{
    button(dialog, QStringLiteral("pbtnExport"))->menu()->actions().at(entry)->trigger();
}

void clickImport(QWidget *dialog)
{
    QTest::mouseClick(button(dialog, QStringLiteral("pbtnImport")), Qt::LeftButton);
}

QByteArray contents(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<cannot be read>");
}

bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// The message of what a JSON library call throws.
QString jsonError(const std::function<void()> &call)
{
    try {
        call();
    } catch (const std::exception &e) {
        return QString::fromUtf8(e.what());
    }
    return QString();
}

// Watches for progress dialogs being shown and records every step they show.
class ProgressWatcher : public QObject
{
public:
    ProgressWatcher() { qApp->installEventFilter(this); }
    ~ProgressWatcher() override { qApp->removeEventFilter(this); }

    QElapsedTimer clock; // started by the test
    qint64 shownAfterMs = -1;
    int shownCount = 0;
    bool windowModal = false;
    QPointer<QProgressDialog> dialog;
    QList<int> values;
    QStringList labels;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        auto *progress = qobject_cast<QProgressDialog *>(watched);
        if (progress && event->type() == QEvent::Show && progress != dialog) {
            ++shownCount;
            shownAfterMs = clock.elapsed();
            dialog = progress;
            windowModal = progress->windowModality() == Qt::WindowModal;
            values << progress->value();
            labels << progress->labelText();
            connect(progress->findChild<QProgressBar *>(), &QProgressBar::valueChanged, this, [this](int value) {
                values << value;
                labels << dialog->labelText();
            });
        }
        return QObject::eventFilter(watched, event);
    }
};

} // namespace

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
    void exportToFullDiskIsReported_data();
    void exportToFullDiskIsReported();

    void importOfOwnExportChangesNothing();
    void importAsksAboutOtherModel_data();
    void importAsksAboutOtherModel();
    void importSkipsWhatTheDeviceRefuses();
    void importStopsAtMemberOfWrongKind_data();
    void importStopsAtMemberOfWrongKind();
    void importUsesWhatBrokenFileYields();
    void importFileThatCannotBeOpened();

    void progressShowsOnSlowDevice_data();
    void progressShowsOnSlowDevice();

    void csvWriterQuotesEveryField_data();
    void csvWriterQuotesEveryField();

private:
    QString path(const QString &name) const { return m_dir->filePath(name); }
    QString exportFile(QWidget *dialog, int entry, const QString &name);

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
    QVERIFY(m_dir->isValid());
}

void TestParamsFiles::cleanup()
{
    ModalDriver::clearActions();
    m_dir.reset();
    QCOMPARE(ModalDriver::visibleTopLevels(), QStringList());
}

// Exports through the Export menu into the test's directory; the path written.
QString TestParamsFiles::exportFile(QWidget *dialog, int entry, const QString &name)
{
    const QString file = path(name);
    const QStringList unexpected =
        answering({ModalDriver::answerFileDialog(file)}, [&] { triggerExport(dialog, entry); });
    if (!unexpected.isEmpty())
        qWarning("unexpected while exporting: %s", qPrintable(unexpected.join(QLatin1Char(','))));
    return file;
}

void TestParamsFiles::proposesNamesFromDeviceAndConfiguration_data()
{
    QTest::addColumn<int>("entry");
    QTest::addColumn<QString>("proposedName");

    QTest::newRow("JSON") << ExportJson << QStringLiteral("ABC_12_1_2_3.json");
    QTest::newRow("CSV") << ExportCsv << QStringLiteral("ABC_12_1_2_3.csv");
}

void TestParamsFiles::proposesNamesFromDeviceAndConfiguration()
{
    QFETCH(int, entry);
    QFETCH(QString, proposedName);

    ConnectedDevice device(QString::fromUtf8(filesWorld));
    ZorvParamsDialog dialog(device.handle());
    dialog.show();
    ModalDriver::SeenFileDialog seen;
    const QString file = path(QStringLiteral("export"));
    QCOMPARE(answering({ModalDriver::answerFileDialog(file, &seen)}, [&] { triggerExport(&dialog, entry); }),
             QStringList());
    QCOMPARE(seen.proposedName, proposedName);

    if (entry == ExportJson) {
        // The name loses its blank, the configuration keeps its dots.
        const QJsonObject info = QJsonDocument::fromJson(contents(file)).object().value(QStringLiteral("info")).toObject();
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

    QTest::newRow("JSON") << ExportJson << QFINDTESTDATA("data/params_export.json");
    QTest::newRow("CSV") << ExportCsv << QFINDTESTDATA("data/params_export.csv");
}

void TestParamsFiles::exportWritesExpectedFile()
{
    QFETCH(int, entry);
    QFETCH(QString, expectedFile);

    ConnectedDevice device(QString::fromUtf8(filesWorld));
    ZorvParamsDialog dialog(device.handle());
    dialog.show();
    const QByteArray written = contents(exportFile(&dialog, entry, QStringLiteral("export")));

    if (entry == ExportJson) {
        QVERIFY(written.contains("      \"3\" : 1,\n"));                       // a checked box as 1
        QVERIFY(written.indexOf("\"10\" :") < written.indexOf("\"9\" :")); // members in byte order
        QVERIFY(!written.contains("\"12\" :"));                             // refused by the device
        QVERIFY(!written.contains("\"14\" :"));
    } else {
        QVERIFY(written.startsWith("\"3\",\"Звук\",\"1\"\n"));
        QVERIFY(written.contains("\"Say \"\"hi\"\", world\""));
        QVERIFY(written.contains("\n\"12\",\"Запрещённый\",\"0\"\n"));       // refused, yet present
        QVERIFY(written.contains("\n\"14\",\"Запрещённая строка\",\"\"\n"));
        QVERIFY(!written.contains('\r'));
    }
    QCOMPARE(written, contents(expectedFile));
}

void TestParamsFiles::jsonHasInfoOnlyWhenDeviceAnswersNoParameter()
{
    ConnectedDevice device(worldRefusingEverything());
    ZorvParamsDialog dialog(device.handle());
    dialog.show();
    const QJsonObject written =
        QJsonDocument::fromJson(contents(exportFile(&dialog, ExportJson, QStringLiteral("export.json")))).object();
    QCOMPARE(written.keys(), QStringList{QStringLiteral("info")});
    QCOMPARE(device.world.calls(QStringLiteral("libzorv_read_device_setting")).size(), ParameterCount);

    // The CSV export still has a row for every parameter, with empty values.
    const QByteArray csv = contents(exportFile(&dialog, ExportCsv, QStringLiteral("export.csv")));
    QCOMPARE(csv.count('\n'), ParameterCount);
    QVERIFY(csv.startsWith("\"3\",\"Звук\",\"0\"\n\"10\",\"Десять\",\"0\"\n"));
    QVERIFY(csv.contains("\"4\",\"Текст\",\"\"\n"));
}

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
    ZorvParamsDialog dialog(device.handle());
    dialog.show();
    const QString file = path(QStringLiteral("params.json"));
    QVERIFY(writeFile(file, "{\"info\": {\"Model\": 61}, \"params\": {\"10\": 11}}"));
    zorvsim_fail("libzorv_query_data", 2, "Нет связи с ККТ", failingQuery, 1);

    // The device is queried before an export asks for its file; the import asks first.
    ModalDriver::SeenBox box;
    QList<ModalDriver::Action> actions;
    if (entry < 0)
        actions << ModalDriver::answerFileDialog(file);
    actions << ModalDriver::recordAndClick(&box, QStringLiteral("OK"));
    QCOMPARE(answering(actions, [&] { entry < 0 ? clickImport(&dialog) : triggerExport(&dialog, entry); }),
             QStringList());

    QCOMPARE(box.title, title);
    QCOMPARE(box.text, QStringLiteral("[2] Нет связи с ККТ"));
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

void TestParamsFiles::exportFileThatCannotBeCreated()
{
    QFETCH(int, entry);

    ConnectedDevice device(QString::fromUtf8(filesWorld));
    ZorvParamsDialog dialog(device.handle());
    dialog.show();
    // A directory takes the chosen name between the choice and the opening.
    const QString file = path(QStringLiteral("export"));
    ModalDriver::SeenBox box;
    const QStringList unexpected = answering(
        {[file](QWidget *modal) {
             ModalDriver::answerFileDialog(file)(modal);
             QDir().mkpath(file);
         },
         ModalDriver::recordAndClick(&box, QStringLiteral("OK"))},
        [&] { triggerExport(&dialog, entry); });

    QCOMPARE(unexpected, QStringList());
    QFile probe(file);
    QVERIFY(!probe.open(QIODevice::WriteOnly));
    QCOMPARE(box.title, QStringLiteral("Ошибка экспорта настроек: невозможно создать файл"));
    QCOMPARE(box.text, probe.errorString());
    // The file is opened before the parameters are read.
    QCOMPARE(device.world.calls(QStringLiteral("libzorv_read_device_setting")), QStringList());
}

void TestParamsFiles::exportToFullDiskIsReported_data()
{
    QTest::addColumn<int>("entry");
    QTest::newRow("JSON") << ExportJson;
    QTest::newRow("CSV") << ExportCsv;
}

void TestParamsFiles::exportToFullDiskIsReported()
{
    QFETCH(int, entry);
    QFile full(QStringLiteral("/dev/full"));
    if (!full.open(QIODevice::WriteOnly))
        QSKIP("no /dev/full to write to");
    full.close();

    ConnectedDevice device(QString::fromUtf8(filesWorld));
    ZorvParamsDialog dialog(device.handle());
    dialog.show();
    ModalDriver::SeenBox box;
    QCOMPARE(answering({ModalDriver::answerFileDialog(full.fileName()), ModalDriver::recordAndClick(&box, QStringLiteral("OK"))},
                       [&] { triggerExport(&dialog, entry); }),
             QStringList());

    QCOMPARE(box.title, QStringLiteral("Ошибка экспорта настроек"));
    QCOMPARE(box.text, qt_error_string(ENOSPC));
}

void TestParamsFiles::importOfOwnExportChangesNothing()
{
    ConnectedDevice device(QString::fromUtf8(filesWorld));
    QString file;
    {
        ZorvParamsDialog dialog(device.handle());
        dialog.show();
        file = exportFile(&dialog, ExportJson, QStringLiteral("own.json"));
    }
    ZorvParamsDialog dialog(device.handle());
    dialog.show();
    QCOMPARE(answering({ModalDriver::answerFileDialog(file)}, [&] { clickImport(&dialog); }), QStringList());
    QCOMPARE(shown(&dialog, 2).toString(), QStringLiteral("Да"));

    // Nothing was marked: saving writes nothing and only commits.
    SimWorld::clearTrace();
    QCOMPARE(answering({}, [&] { QTest::mouseClick(button(&dialog, QStringLiteral("pbtnApply")), Qt::LeftButton); }),
             QStringList());
    QCOMPARE(device.world.calls(QStringLiteral("libzorv_write_device_setting")), QStringList());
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

void TestParamsFiles::importAsksAboutOtherModel()
{
    QFETCH(QString, answer);
    QFETCH(bool, imported);

    ConnectedDevice device(QString::fromUtf8(filesWorld));
    ZorvParamsDialog dialog(device.handle());
    dialog.show();
    const QString file = path(QStringLiteral("other.json"));
    QVERIFY(writeFile(file, "{\"info\": {\"Model\": 62}, \"params\": {\"10\": 99, \"3\": 0}}"));

    ModalDriver::SeenBox box;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QCOMPARE(answering({ModalDriver::answerFileDialog(file),
                        [&](QWidget *modal) {
                            if (auto *messageBox = qobject_cast<QMessageBox *>(modal))
                                icon = messageBox->icon();
                            if (answer.isEmpty()) {
                                box.title = modal->windowTitle();
                                QTest::keyClick(modal, Qt::Key_Escape);
                            } else {
                                ModalDriver::recordAndClick(&box, answer)(modal);
                            }
                        }},
                       [&] { clickImport(&dialog); }),
             QStringList());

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
    QCOMPARE(device.world.calls(QStringLiteral("libzorv_write_device_setting")).size(), imported ? 2 : 0);
}

void TestParamsFiles::importSkipsWhatTheDeviceRefuses()
{
    ConnectedDevice device(QString::fromUtf8(filesWorld));
    ZorvParamsDialog dialog(device.handle());
    dialog.show();
    const QString file = path(QStringLiteral("refused.json"));
    QVERIFY(writeFile(file, "{\"info\": {\"Model\": 61}, \"params\": {\"12\": 77, \"14\": \"y\", \"10\": 11}}"));
    QCOMPARE(answering({ModalDriver::answerFileDialog(file)}, [&] { clickImport(&dialog); }), QStringList());
    QCOMPARE(shown(&dialog, 10).toInt(), 11);
    QVERIFY(!shown(&dialog, 12).isValid());

    SimWorld::clearTrace();
    QCOMPARE(answering({}, [&] { QTest::mouseClick(button(&dialog, QStringLiteral("pbtnApply")), Qt::LeftButton); }),
             QStringList());
    const QStringList numbers = device.world.calls(QStringLiteral("libzorv_set_param_int")).filter(QStringLiteral("(65650,"));
    QCOMPARE(numbers.size(), 1);
    QVERIFY2(numbers.first().contains(QStringLiteral("(65650, 10)")), qPrintable(numbers.first()));
}

void TestParamsFiles::importStopsAtMemberOfWrongKind_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QString>("error");
    QTest::addColumn<bool>("firstImported");

    // In the tree parameter 3 comes first, 10 and 4 later in its section, 2 in the next section.
    QTest::newRow("text where a number is expected")
        << QByteArray("{\"info\": {\"Model\": 61}, \"params\": {\"3\": 0, \"10\": \"abc\", \"2\": \"Нет\"}}")
        << jsonError([] { (void)Json::Value("abc").asInt(); }) << true;
    QTest::newRow("an object where a text is expected")
        << QByteArray("{\"info\": {\"Model\": 61}, \"params\": {\"3\": 0, \"4\": {\"a\": 1}, \"2\": \"Нет\"}}")
        << jsonError([] { (void)Json::Value(Json::objectValue).asString(); }) << true;
    QTest::newRow("a top level that is not an object")
        << QByteArray("[{\"info\": {\"Model\": 61}, \"params\": {\"3\": 0}}]")
        << jsonError([] {
               const Json::Value array(Json::arrayValue);
               (void)array["info"];
           })
        << false;
}

void TestParamsFiles::importStopsAtMemberOfWrongKind()
{
    QFETCH(QByteArray, file);
    QFETCH(QString, error);
    QFETCH(bool, firstImported);
    QVERIFY(!error.isEmpty());

    ConnectedDevice device(QString::fromUtf8(filesWorld));
    ZorvParamsDialog dialog(device.handle());
    dialog.show();
    const QString name = path(QStringLiteral("wrong.json"));
    QVERIFY(writeFile(name, file));
    ModalDriver::SeenBox box;
    QCOMPARE(answering({ModalDriver::answerFileDialog(name), ModalDriver::recordAndClick(&box, QStringLiteral("OK"))},
                       [&] { clickImport(&dialog); }),
             QStringList());

    QCOMPARE(box.title, QStringLiteral("Ошибка импорта настроек"));
    QCOMPARE(box.text, error);
    // What came before the error stays, nothing after it is taken.
    QCOMPARE(shown(&dialog, 3).toInt(), int(firstImported ? Qt::Unchecked : Qt::Checked));
    QCOMPARE(shown(&dialog, 2).toString(), QStringLiteral("Да"));
    QVERIFY(dialog.isVisible());
}

void TestParamsFiles::importUsesWhatBrokenFileYields()
{
    ConnectedDevice device(QString::fromUtf8(filesWorld));
    ZorvParamsDialog dialog(device.handle());
    dialog.show();
    const QString file = path(QStringLiteral("broken.json"));
    QVERIFY(writeFile(file, "{\"info\": {\"Model\": 61}, \"params\": {\"3\": 0, \"10\": 55, \"9\""));

    QCOMPARE(answering({ModalDriver::answerFileDialog(file)}, [&] { clickImport(&dialog); }), QStringList());
    QCOMPARE(shown(&dialog, 3).toInt(), int(Qt::Unchecked));
    QCOMPARE(shown(&dialog, 10).toInt(), 55);
    QCOMPARE(shown(&dialog, 9).toInt(), -9);
}

void TestParamsFiles::importFileThatCannotBeOpened()
{
    ConnectedDevice device(QString::fromUtf8(filesWorld));
    ZorvParamsDialog dialog(device.handle());
    dialog.show();
    // The chosen file disappears between the choice and the opening.
    const QString file = path(QStringLiteral("gone.json"));
    QVERIFY(writeFile(file, "{\"info\": {\"Model\": 61}, \"params\": {\"10\": 11}}"));
    ModalDriver::SeenBox box;
    ModalDriver::SeenFileDialog seen;
    const QStringList unexpected = answering(
        {[&](QWidget *modal) {
             ModalDriver::answerFileDialog(file, &seen)(modal);
             QFile::remove(file);
         },
         ModalDriver::recordAndClick(&box, QStringLiteral("OK"))},
        [&] { clickImport(&dialog); });

    QCOMPARE(unexpected, QStringList());
    QCOMPARE(seen.caption, QStringLiteral("Импорт настроек из файла"));
    QCOMPARE(seen.acceptMode, int(QFileDialog::AcceptOpen));
    QCOMPARE(seen.nameFilters, (QStringList{QStringLiteral("Файл JSON (*.json)"), QStringLiteral("Все файлы (*.*)")}));
    QFile probe(file);
    QVERIFY(!probe.open(QIODevice::ReadOnly));
    QCOMPARE(box.title, QStringLiteral("Ошибка импорта настроек: невозможно открыть файл"));
    QCOMPARE(box.text, probe.errorString());
    QCOMPARE(device.world.calls(QStringLiteral("libzorv_query_data")), QStringList());
    QCOMPARE(shown(&dialog, 10).toInt(), 10);
}

void TestParamsFiles::progressShowsOnSlowDevice_data()
{
    QTest::addColumn<int>("entry"); // -1: import

    QTest::newRow("JSON export") << ExportJson;
    QTest::newRow("CSV export") << ExportCsv;
    QTest::newRow("import") << -1;
}

void TestParamsFiles::progressShowsOnSlowDevice()
{
    QFETCH(int, entry);

    ConnectedDevice device(QString::fromUtf8(filesWorld));
    const QString file = path(QStringLiteral("params.json"));
    QVERIFY(writeFile(file, "{\"info\": {\"Model\": 61}, \"params\": {\"10\": 11}}"));
    ZorvParamsDialog dialog(device.handle());
    dialog.show();
    // Every read takes long enough for the whole walk to outlast the half second.
    zorvsim_set_delay("libzorv_read_device_setting", 100);

    ProgressWatcher watcher;
    watcher.clock.start();
    QString activeModal;
    const QStringList unexpected =
        answering({ModalDriver::answerFileDialog(entry < 0 ? file : path(QStringLiteral("export"))),
                   [&](QWidget *modal) { activeModal = QString::fromLatin1(modal->metaObject()->className()); }},
                  [&] { entry < 0 ? clickImport(&dialog) : triggerExport(&dialog, entry); });
    zorvsim_set_delay("libzorv_read_device_setting", 0);

    QCOMPARE(unexpected, QStringList());
    QCOMPARE(watcher.shownCount, 1);
    QVERIFY(watcher.windowModal);
    QCOMPARE(activeModal, QStringLiteral("QProgressDialog"));
    // Not before the work has run for half a second (however slow the machine, never earlier).
    QVERIFY2(watcher.shownAfterMs >= 500, qPrintable(QString::number(watcher.shownAfterMs)));
    QVERIFY2(watcher.values.size() >= 2, qPrintable(watcher.labels.join(QLatin1Char(','))));
    QVERIFY(watcher.values.first() > 0);
    QVERIFY(watcher.values.first() < ParameterCount);
    for (int i = 1; i < watcher.values.size(); ++i)
        QCOMPARE(watcher.values.at(i), watcher.values.at(i - 1) + 1);
    QCOMPARE(watcher.values.last(), ParameterCount);
    QCOMPARE(watcher.labels.last(), QStringLiteral("Прочитано параметров: 12 из 12"));
    QCOMPARE(watcher.labels.first(), QStringLiteral("Прочитано параметров: %1 из 12").arg(watcher.values.first()));
    // Gone once the work is done, and the work's outcome is the usual one.
    QVERIFY(!watcher.dialog);
    QVERIFY(dialog.findChildren<QProgressDialog *>().isEmpty());
    if (entry < 0)
        QCOMPARE(shown(&dialog, 10).toInt(), 11);
    else
        QVERIFY(!contents(path(QStringLiteral("export"))).isEmpty());
}

void TestParamsFiles::csvWriterQuotesEveryField_data()
{
    QTest::addColumn<QList<QStringList>>("rows");
    QTest::addColumn<char>("separator");
    QTest::addColumn<char>("delimiter");
    QTest::addColumn<QByteArray>("expected");

    QTest::newRow("no rows writes nothing") << QList<QStringList>() << ',' << '"' << QByteArray();
    QTest::newRow("numbers quoted too") << QList<QStringList>{{QStringLiteral("1"), QStringLiteral("2")}} << ',' << '"'
                                        << QByteArray("\"1\",\"2\"\n");
    QTest::newRow("quotes doubled, separators and line breaks kept")
        << QList<QStringList>{{QStringLiteral("a\"b"), QStringLiteral("c,d"), QStringLiteral("e\nf")}, {QString()}}
        << ',' << '"' << QByteArray("\"a\"\"b\",\"c,d\",\"e\nf\"\n\"\"\n");
    QTest::newRow("UTF-8 without byte-order mark") << QList<QStringList>{{QStringLiteral("Да")}} << ',' << '"'
                                                   << QByteArray("\"\xd0\x94\xd0\xb0\"\n");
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

    CsvStringData data;
    for (const QStringList &row : rows)
        data.addRow(row);
    QBuffer buffer;
    QVERIFY(buffer.open(QIODevice::WriteOnly));
    QVERIFY(CsvWriter::write(&buffer, data, separator, delimiter));
    QCOMPARE(buffer.data(), expected);
}

QTEST_MAIN(TestParamsFiles)
#include "tst_params_files.moc"
