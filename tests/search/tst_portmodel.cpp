// The rows of the search table: names, rounds, settings, status texts and the model's contract.
#include "search/SearchModelItem.h"
#include "search/SearchPortModel.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QtTest>

using SettingsMap = QMap<QString, QString>;

namespace {

// Checks the rows of the search table and the model that shows them: how a row's name, stage and
// settings follow from its type, which status text its state gives, and when views are told of a
// change. Rows are built through one factory, mostly with the two speeds below, and handed to a
// model while the test keeps the raw pointers to look at their fields. Status changes go through
// the model's row calls and are announced late, in batches, whereas check box changes and a full
// reset are announced at once. Tests that count signals depend on that difference.
const SettingsMap Bauds{{"115200", "115200 бод"}, {"57600", "57600 бод"}};

// Picks the row class in the data tables. Its order is not that of the numbers returned by
// item->kind(), where USB is 0, serial 1 and TCP/IP 2.
enum class Kind { Com, Usb, Tcp };

// Returns a bare new object, so the caller must give it an owner. The TCP/IP row takes no
// arguments, so key and description are ignored for it.
SearchModelItem *makeItem(Kind kind, const QString &key = QString(), const QString &description = QString())
{
    switch (kind) {
    case Kind::Com: return new ComSearchModelItem(key, description, Bauds);
    case Kind::Usb: return new UsbSearchModelItem(key, description, Bauds);
    case Kind::Tcp: return new TcpSearchModelItem;
    }
    return nullptr;
}

} // namespace

// Lets Kind be stored in a QVariant, which the test tables need for addColumn and QFETCH; the
// macro has to stand outside any namespace.
Q_DECLARE_METATYPE(Kind)

class TestSearchPortModel : public QObject
{
    Q_OBJECT

private slots:
    void rows_data();
    void rows();
    void statusText_data();
    void statusText();
    void checkBoxes();
    void rowOperationsTellTheView();
    void resetKeepsTheCheckBox();
    void roundsStartTheLongestChainsFirst();
    void headersAndFlags();
    void modelContract();
};

void TestSearchPortModel::rows_data()
{
    QTest::addColumn<Kind>("kind");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("description");
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("itemKind");
    QTest::addColumn<int>("stage");
    QTest::addColumn<SettingsMap>("searchSettings");

    // The key "auto" gives a fixed name whatever the description, and puts the row in stage 0; a
    // USB row with a device path takes its description as name and goes to stage 1.
    QTest::newRow("USB auto") << Kind::Usb << "auto" << "Автоматически" << "USB (автоматически)" << 0 << 0
                              << SettingsMap{{"Port", "1"}, {"UsbDevicePath", "auto"}};
    QTest::newRow("USB path") << Kind::Usb << "/dev/bus/usb/001/004" << "ЗОРВ-Ф на шине 1" << "ЗОРВ-Ф на шине 1" << 0 << 1
                              << SettingsMap{{"Port", "1"}, {"UsbDevicePath", "/dev/bus/usb/001/004"}};
    // The "Port" setting is a numbering of its own: a serial row has kind 1 but writes "0", and a
    // USB row has kind 0 but writes "1".
    QTest::newRow("serial port") << Kind::Com << "/dev/ttyS0" << "COM3" << "COM3" << 1 << 2
                                 << SettingsMap{{"Port", "0"}, {"ComFile", "/dev/ttyS0"}};
    QTest::newRow("TCP/IP") << Kind::Tcp << "" << "" << "TCP/IP" << 2 << 0 << SettingsMap{{"Port", "2"}};
}

void TestSearchPortModel::rows()
{
    QFETCH(Kind, kind);
    QFETCH(QString, key);
    QFETCH(QString, description);
    const std::unique_ptr<SearchModelItem> item(makeItem(kind, key, description));
    QTEST(item->name(), "name");
    QTEST(item->kind(), "itemKind");
    QTEST(item->stage(), "stage");
    QTEST(item->searchSettings(), "searchSettings");
    // A new row starts checked and with no probe settings; searchSettings() is computed from the
    // key and leaves the settings field empty.
    QVERIFY(item->checked);
    QVERIFY(item->settings.isEmpty());
}

void TestSearchPortModel::statusText_data()
{
    QTest::addColumn<Kind>("kind");
    QTest::addColumn<SettingsMap>("settings");
    QTest::addColumn<QString>("comment");
    QTest::addColumn<bool>("found");
    QTest::addColumn<bool>("finished");
    QTest::addColumn<bool>("started");
    QTest::addColumn<QString>("failure");
    QTest::addColumn<QString>("status");

    // Settings of a serial probe in progress. The status needs just BaudRate, which is looked up
    // in the row's speed list to get the text shown.
    const SettingsMap probe{{"Port", "0"}, {"ComFile", "/dev/ttyS0"}, {"BaudRate", "57600"}, {"Model", "61"}};
    QTest::newRow("idle") << Kind::Com << SettingsMap() << "" << false << false << false << "" << "";
    QTest::newRow("comment before the first probe") << Kind::Tcp << SettingsMap() << "Сканируем сеть..." << false << false << true
                                                    << "" << "Сканируем сеть...";
    // Once a probe's settings are present they win over the comment, which is still set here.
    QTest::newRow("probing names the speed's description") << Kind::Com << probe << "Сканируем сеть..." << false
                                                           << false << true << "" << "Проверяем 57600 бод...";
    QTest::newRow("USB probing") << Kind::Usb << SettingsMap{{"BaudRate", "115200"}} << "" << false << false << true
                                 << "" << "Проверяем 115200 бод...";
    // A speed missing from the list gives an empty description, leaving "Проверяем ..." and not
    // the raw number.
    QTest::newRow("speed the list does not know") << Kind::Com << SettingsMap{{"BaudRate", "300"}} << "" << false
                                                  << false << true << "" << "Проверяем ...";
    QTest::newRow("TCP/IP probing names address:port")
        << Kind::Tcp << SettingsMap{{"Port", "2"}, {"IPAddress", "192.168.0.5"}, {"IPPort", "5555"}} << "" << false
        << false << true << "" << "Проверяем 192.168.0.5:5555...";
    // The finished flag outranks the settings, which are not cleared when a row ends; otherwise
    // the row would go on saying it is probing.
    QTest::newRow("found, settings still of the last probe") << Kind::Com << probe << "" << true << true << true << "" << "Найдено!";
    QTest::newRow("finished without a device") << Kind::Com << probe << "" << false << true << true << "" << "Не найдено!";
    QTest::newRow("given up: the driver core says why")
        << Kind::Com << probe << "" << false << true << true << "Порт занят другой программой"
        << "Не найдено! (Порт занят другой программой)";
    QTest::newRow("USB given up") << Kind::Usb << probe << "" << false << true << true << "Порт не существует"
                                  << "Не найдено! (Порт не существует)";
    QTest::newRow("a reason while probing is not shown yet")
        << Kind::Com << probe << "" << false << false << true << "Порт занят" << "Проверяем 57600 бод...";
    // Finished without having been started means the search was stopped before this row's turn,
    // which is told apart from a device that was not found.
    QTest::newRow("stopped before it ran") << Kind::Com << SettingsMap() << "" << false << true << false << ""
                                           << "Остановлено";
    // The found flag alone changes nothing in the text; "Найдено!" appears only together with
    // finished.
    QTest::newRow("found, not yet finished") << Kind::Com << probe << "" << true << false << true << "" << "Проверяем 57600 бод...";
}

void TestSearchPortModel::statusText()
{
    QFETCH(Kind, kind);
    // The same key and description serve each kind, as neither shows in the status. Fields are set
    // directly on the item, so the table can hold combinations that the model's row calls would
    // not easily produce.
    SearchModelItem *item = makeItem(kind, "/dev/ttyS0", "COM1");
    SearchPortModel model({item});
    QFETCH(SettingsMap, settings);
    item->settings = settings;
    QFETCH(QString, comment);
    item->comment = comment;
    QFETCH(bool, found);
    item->found = found;
    QFETCH(bool, finished);
    item->finished = finished;
    QFETCH(bool, started);
    item->started = started;
    QFETCH(QString, failure);
    item->failure = failure;

    QTEST(item->statusText(), "status");
    // The model reads the item at the moment of the call, so it shows the fields without having
    // been told of the change; display and edit roles give the same text.
    QTEST(model.index(0, 1).data().toString(), "status");
    QTEST(model.index(0, 1).data(Qt::EditRole).toString(), "status");
}

void TestSearchPortModel::checkBoxes()
{
    auto *usb = makeItem(Kind::Usb, "auto");
    auto *tcp = makeItem(Kind::Tcp);
    SearchPortModel model({usb, tcp});
    QSignalSpy changed(&model, &SearchPortModel::itemCheckStateChanged);
    QSignalSpy data(&model, &QAbstractItemModel::dataChanged);

    QCOMPARE(model.index(1, 0).data(Qt::CheckStateRole).toInt(), int(Qt::Checked));
    QVERIFY(model.setData(model.index(1, 0), Qt::Unchecked, Qt::CheckStateRole));
    QVERIFY(!tcp->checked);
    QCOMPARE(model.index(1, 0).data(Qt::CheckStateRole).toInt(), int(Qt::Unchecked));
    QVERIFY(model.setData(model.index(0, 0), Qt::Unchecked, Qt::CheckStateRole));
    QVERIFY(model.setData(model.index(1, 0), Qt::Checked, Qt::CheckStateRole));
    QVERIFY(tcp->checked);
    QCOMPARE(changed.size(), 3);
    // The first argument is the item's kind and not its row: the TCP/IP item sits in row 1 but is
    // reported as 2. The second is the check state, 0 for unchecked and 2 for checked.
    QCOMPARE(changed.at(0), (QList<QVariant>{2, 0}));
    QCOMPARE(changed.at(1), (QList<QVariant>{0, 0}));
    QCOMPARE(changed.at(2), (QList<QVariant>{2, 2}));
    // The view repaints the box it was told about.
    QCOMPARE(data.size(), 3);
    QCOMPARE(data.at(0).at(0).toModelIndex(), model.index(1, 0));

    // Column 1 has no check box; other roles are not the model's to take.
    QVERIFY(!model.index(1, 1).data(Qt::CheckStateRole).isValid());
    QVERIFY(!model.setData(model.index(1, 1), Qt::Unchecked, Qt::CheckStateRole));
    QVERIFY(!model.setData(model.index(1, 0), QStringLiteral("x"), Qt::EditRole));
    QVERIFY(!model.setData(QModelIndex(), Qt::Unchecked, Qt::CheckStateRole));
    // The four refused calls must also stay silent: no signal and no changed box.
    QCOMPARE(changed.size(), 3);
    QVERIFY(tcp->checked);
}

// The rows change at once; the views hear of a burst of changes when the repaint interval is
// over or when the dialog flushes: once per changed row, for its status cell alone.
void TestSearchPortModel::rowOperationsTellTheView()
{
    auto *com = makeItem(Kind::Com, "/dev/ttyS0", "COM1");
    auto *usb = makeItem(Kind::Usb, "auto");
    auto *tcp = makeItem(Kind::Tcp);
    SearchPortModel model({com, usb, tcp});
    QSignalSpy data(&model, &QAbstractItemModel::dataChanged);

    // Row 2 is started before row 1 on purpose, so that the row order of the later signals cannot
    // be mistaken for call order.
    model.rowStarted(2);
    model.rowStarted(1);
    model.setRowComment(2, QStringLiteral("Сканируем сеть..."));
    QCOMPARE(model.index(2, 1).data().toString(), QStringLiteral("Сканируем сеть..."));
    model.setRowSettings(2, {{"IPAddress", "10.0.0.7"}, {"IPPort", "5555"}});
    QCOMPARE(model.index(2, 1).data().toString(), QStringLiteral("Проверяем 10.0.0.7:5555..."));
    model.setRowFound(2);
    model.setRowFinished(2);
    QCOMPARE(model.index(2, 1).data().toString(), QStringLiteral("Найдено!"));
    model.setRowFailed(1, QStringLiteral("Порт занят"));
    model.setRowFinished(1);
    QCOMPARE(model.index(1, 1).data().toString(), QStringLiteral("Не найдено! (Порт занят)"));
    // Eight calls have changed the rows, and data() has shown each result at once, but the event
    // loop has not run, so no view has been told yet.
    QCOMPARE(data.size(), 0);
    // Runs the event loop until the first signal, for five seconds at most. Both rows must be
    // announced in the same go for the count of two to hold.
    QVERIFY(data.wait(5000));
    QCOMPARE(data.size(), 2);
    for (int i = 0; i < 2; ++i) {
        // Top left and bottom right are the same cell, in column 1, and the rows come in ascending
        // order.
        QCOMPARE(data.at(i).at(0).toModelIndex(), model.index(i + 1, 1));
        QCOMPARE(data.at(i).at(1).toModelIndex(), model.index(i + 1, 1));
    }

    // Starting a row again wipes what the last search left: found, finished, settings, comment and
    // failure. A stale value would show up in the status text of the new run.
    model.rowStarted(2);
    model.rowStarted(1);
    QCOMPARE(model.index(2, 1).data().toString(), QString());
    QVERIFY(!tcp->found && !tcp->finished && tcp->settings.isEmpty() && tcp->comment.isEmpty());
    QVERIFY(usb->failure.isEmpty());
    // Flushing sends the waiting rows without the event loop, again one signal each and lowest row
    // first.
    model.flushChanges();
    QCOMPARE(data.size(), 4);
    QCOMPARE(data.at(2).at(0).toModelIndex(), model.index(1, 1));
    QCOMPARE(data.at(3).at(1).toModelIndex(), model.index(2, 1));
    // Nothing waiting: nothing sent.
    model.flushChanges();
    QCOMPARE(data.size(), 4);

    QCOMPARE(model.item(0), com);
    QCOMPARE(model.item(2), tcp);
    // A row past the end gives a null pointer, so callers have to check before use.
    QCOMPARE(model.item(3), nullptr);
    QCOMPARE(model.items(), (QList<SearchModelItem *>{com, usb, tcp}));
}

void TestSearchPortModel::resetKeepsTheCheckBox()
{
    auto *com = makeItem(Kind::Com, "/dev/ttyS0", "COM1");
    auto *usb = makeItem(Kind::Usb, "auto");
    SearchPortModel model({com, usb});
    model.setData(model.index(0, 0), Qt::Unchecked, Qt::CheckStateRole);
    model.setRowSettings(1, {{"BaudRate", "115200"}});
    model.setRowFound(1);
    model.setRowFinished(1);
    model.setRowComment(0, QStringLiteral("x"));
    model.setRowFailed(0, QStringLiteral("Порт занят"));
    // The spy is attached after the setup, when the status changes above are still waiting to be
    // announced; it therefore sees only what the next two calls send.
    QSignalSpy data(&model, &QAbstractItemModel::dataChanged);

    model.rowStarted(1);
    // Clears both rows, including the one just started, but leaves the boxes as the user set them.
    model.resetAll();
    for (SearchModelItem *item : {com, usb}) {
        QVERIFY(!item->started);
        QVERIFY(item->settings.isEmpty());
        QVERIFY(!item->found);
        QVERIFY(!item->finished);
        QVERIFY(item->comment.isEmpty());
        QVERIFY(item->failure.isEmpty());
    }
    QVERIFY(!com->checked);
    QVERIFY(usb->checked);
    // Rows of later rounds must not go on showing the last search's "Найдено!".
    QCOMPARE(model.index(1, 1).data().toString(), QString());
    // One signal spans the whole table, from row 0, column 0 to row 1, column 1, in place of one
    // per row.
    QCOMPARE(data.size(), 1);
    QCOMPARE(data.first().at(0).toModelIndex(), model.index(0, 0));
    QCOMPARE(data.first().at(1).toModelIndex(), model.index(1, 1));
}

// A round's checked rows, those with more speeds to try first, TCP/IP (whose probes wait for the
// network scan) after the serial ports and USB; equals keep their table order.
void TestSearchPortModel::roundsStartTheLongestChainsFirst()
{
    // Only the number of entries matters for the order: six speeds make a longer chain of probes
    // than the two in Bauds.
    const SettingsMap sixSpeeds{{"4800", "4800"},   {"9600", "9600"},   {"19200", "19200"},
                                {"38400", "38400"}, {"57600", "57600"}, {"115200", "115200"}};
    SearchPortModel model({new TcpSearchModelItem, new UsbSearchModelItem("auto", "", Bauds),
                           new ComSearchModelItem("/dev/ttyS0", "COM1", Bauds),
                           new ComSearchModelItem("/dev/ttyS1", "COM2", sixSpeeds),
                           new ComSearchModelItem("/dev/ttyS2", "COM3", Bauds),
                           new ComSearchModelItem("/dev/ttyS3", "COM4", sixSpeeds),
                           new UsbSearchModelItem("/dev/bus/usb/001/004", "1-4", Bauds)});
    // Row 5 has six speeds and would be near the front of its round, so its absence below shows
    // that unchecked rows are left out.
    model.setData(model.index(5, 0), Qt::Unchecked, Qt::CheckStateRole);
    // Round 0 holds the TCP/IP row and the automatic USB row; USB comes first although it is lower
    // in the table.
    QCOMPARE(model.roundRows(0), (QList<int>{1, 0}));
    QCOMPARE(model.roundRows(1), QList<int>{6});
    // Row 3 leads with six speeds; rows 2 and 4 tie with two each and stay in table order.
    QCOMPARE(model.roundRows(2), (QList<int>{3, 2, 4}));
    // A round with no rows gives an empty list.
    QCOMPARE(model.roundRows(3), QList<int>());
    model.setData(model.index(1, 0), Qt::Unchecked, Qt::CheckStateRole);
    QCOMPARE(model.roundRows(0), QList<int>{0});
}

void TestSearchPortModel::headersAndFlags()
{
    SearchPortModel model({makeItem(Kind::Tcp)});
    QCOMPARE(model.headerData(0, Qt::Horizontal).toString(), QStringLiteral("Порт"));
    QCOMPARE(model.headerData(1, Qt::Horizontal).toString(), QStringLiteral("Информация"));
    QVERIFY(!model.headerData(0, Qt::Vertical).isValid());
    QVERIFY(!model.headerData(0, Qt::Horizontal, Qt::ToolTipRole).isValid());
    // 0x30 is enabled (0x20) plus user-checkable (0x10), and the status column is enabled only.
    // The selectable bit, 0x01, is set in neither, so cells cannot be selected.
    QCOMPARE(int(model.flags(model.index(0, 0))), 0x30);
    QCOMPARE(int(model.flags(model.index(0, 1))), 0x20);
    QCOMPARE(int(model.flags(QModelIndex())), 0);
    QCOMPARE(model.columnCount(), 2);
    QCOMPARE(model.rowCount(), 1);
    // Indexes past the last row or column must come back invalid, or a view could ask for cells
    // that do not exist.
    QVERIFY(!model.index(1, 0).isValid());
    QVERIFY(!model.index(0, 2).isValid());
    QVERIFY(!model.index(0, 0).data(Qt::ToolTipRole).isValid());
}

void TestSearchPortModel::modelContract()
{
    SearchPortModel model({makeItem(Kind::Usb, "auto"), makeItem(Kind::Usb, "b", "B"), makeItem(Kind::Com, "c", "C"),
                           makeItem(Kind::Tcp)});
    // Checks the model's basic rules when created and again on the model's signals, so it must be
    // attached before the changes below. The chosen mode turns a broken rule into an ordinary test
    // failure.
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    model.setData(model.index(3, 0), Qt::Unchecked, Qt::CheckStateRole);
    model.rowStarted(2);
    model.setRowSettings(2, {{"BaudRate", "115200"}});
    model.setRowComment(0, QStringLiteral("c"));
    model.setRowFound(2);
    model.setRowFinished(2);
    // Sends its signal over the full table while the tester is still attached, and must leave the
    // number of rows unchanged.
    model.resetAll();
    QCOMPARE(model.rowCount(), 4);
}

// Creates the application object before the tests run; the wait for the repaint interval needs its
// event loop.
QTEST_MAIN(TestSearchPortModel)
#include "tst_portmodel.moc"
