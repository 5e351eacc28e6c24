// The parameter files where the file system does not play along, through the parameters dialog
// on the simulated driver core: a full file system, paths that are no regular file, a window
// closed while a file is being worked on, and what the import says of a file it cannot take.
#include "params/FileWork.h"
#include "params/ZorvParamsDialog.h"

#include "support/ModalDriver.h"
#include "ParamsDialogTest.h"
#include "ParamsFilesTest.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QMenu>
#include <QSemaphore>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <QtTest>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <sched.h>
#include <sys/mount.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

using filetest::answering;
using filetest::faultsWorld;
using filetest::contents;
using filetest::writeFile;

constexpr int ExportJson = 0; // entries of the Export menu
constexpr int ExportCsv = 1;
constexpr int Import = -1;

// A small file system of the test's own, already full, or why there is none. It is mounted in a
// mount namespace of this process alone, made before any thread starts (a process with threads
// cannot take a namespace of its own), so that nothing outside the test ever sees it.
struct FullFileSystem {
    QString path;
    QString unavailable;
};

FullFileSystem &fullFileSystem()
{
    static FullFileSystem fs;
    return fs;
}

void mountFullFileSystem()
{
    FullFileSystem &fs = fullFileSystem();
    char dir[] = "/tmp/zorv-full-XXXXXX";
    if (!mkdtemp(dir)) {
        fs.unavailable = QStringLiteral("no directory to mount on: %1").arg(QString::fromLocal8Bit(std::strerror(errno)));
        return;
    }
    if (unshare(CLONE_NEWNS) != 0 || mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0
        || mount("tmpfs", dir, "tmpfs", 0, "size=16k,mode=0700") != 0) {
        fs.unavailable = QStringLiteral("no tmpfs of our own can be mounted (%1): needs root")
                             .arg(QString::fromLocal8Bit(std::strerror(errno)));
        rmdir(dir);
        return;
    }
    fs.path = QString::fromLocal8Bit(dir);
}

void unmountFullFileSystem()
{
    const QByteArray dir = fullFileSystem().path.toLocal8Bit();
    if (dir.isEmpty())
        return;
    umount(dir.constData());
    rmdir(dir.constData());
}

// Fills what is left of the file system the path is on.
void fillUp(const QString &path)
{
    QFile filler(path);
    if (!filler.open(QIODevice::WriteOnly))
        return;
    const QByteArray block(512, 'x');
    while (filler.write(block) == block.size() && filler.flush()) {
    }
}

// Exports through the Export menu's entry, or imports, choosing `file`.
QStringList exportOrImport(QWidget *dialog, int entry, const QString &file, const QList<ModalDriver::Action> &then)
{
    return answering(QList<ModalDriver::Action>{ModalDriver::answerFileDialog(file)} << then, [&] {
        if (entry == Import)
            QTest::mouseClick(button(dialog, QStringLiteral("pbtnImport")), Qt::LeftButton);
        else
            button(dialog, QStringLiteral("pbtnExport"))->menu()->actions().at(entry)->trigger();
    });
}

// A socket bound to a path; gone with the object.
class BoundSocket
{
public:
    explicit BoundSocket(const QString &path)
    {
        m_fd = socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        const QByteArray name = path.toLocal8Bit();
        if (m_fd < 0 || name.size() >= int(sizeof address.sun_path))
            return;
        std::memcpy(address.sun_path, name.constData(), static_cast<std::size_t>(name.size()));
        m_bound = bind(m_fd, reinterpret_cast<sockaddr *>(&address), sizeof address) == 0;
    }
    ~BoundSocket()
    {
        if (m_fd >= 0)
            close(m_fd);
    }
    BoundSocket(const BoundSocket &) = delete;
    BoundSocket &operator=(const BoundSocket &) = delete;
    bool bound() const { return m_bound; }

private:
    int m_fd = -1;
    bool m_bound = false;
};

} // namespace

class TestParamsFileFaults : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void exportOntoFullFileSystemKeepsOldFile_data();
    void exportOntoFullFileSystemKeepsOldFile();
    void onlyRegularFilesAreOpened_data();
    void onlyRegularFilesAreOpened();
    void closedWindowStopsWaitingForTheFile();
    void fileWorkHoldsNoDriverHandle();
    void importSaysInRussianWhyTextIsNoJson_data();
    void importSaysInRussianWhyTextIsNoJson();
    void importTakesFileWithByteOrderMark();
    void importOfFileNamingNoModelAsksNothing();

private:
    QString path(const QString &name) const { return m_dir->filePath(name); }

    std::unique_ptr<QTemporaryDir> m_dir;
};

void TestParamsFileFaults::initTestCase()
{
    QCoreApplication::setAttribute(Qt::AA_DontUseNativeDialogs);
}

void TestParamsFileFaults::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
}

void TestParamsFileFaults::cleanup()
{
    m_dir.reset();
    QCOMPARE(dialogtest::endOfTest(), QStringList());
}

void TestParamsFileFaults::exportOntoFullFileSystemKeepsOldFile_data()
{
    QTest::addColumn<int>("entry");
    QTest::newRow("JSON") << ExportJson;
    QTest::newRow("CSV") << ExportCsv;
}

// The save file's bytes wait in its buffer and meet the full disk only when they leave it: the
// old file must stay as it was and the message must say why, with no word of a written file.
void TestParamsFileFaults::exportOntoFullFileSystemKeepsOldFile()
{
    QFETCH(int, entry);
    const FullFileSystem &fs = fullFileSystem();
    if (fs.path.isEmpty())
        QSKIP(qPrintable(fs.unavailable));
    const QString file = fs.path + QStringLiteral("/params.json");
    const QByteArray old("{\n   \"info\" : \"old export\"\n}\n");
    QVERIFY(writeFile(file, old));
    fillUp(fs.path + QStringLiteral("/filler"));
    QFile probe(fs.path + QStringLiteral("/probe"));
    QVERIFY(probe.open(QIODevice::WriteOnly));
    QVERIFY(!(probe.write("x") == 1 && probe.flush()));
    probe.close();
    probe.remove();

    ConnectedDevice device(QString::fromUtf8(faultsWorld));
    ZorvParamsDialog dialog(device.executor());
    dialog.show();
    ModalDriver::SeenBox box;
    QCOMPARE(exportOrImport(&dialog, entry, file, {ModalDriver::recordAndClick(&box, QStringLiteral("OK"))}), QStringList());

    QCOMPARE(box.title, QStringLiteral("Ошибка экспорта настроек"));
    QCOMPARE(box.text, QStringLiteral("Не удалось записать файл %1: %2").arg(file, qt_error_string(ENOSPC)));
    QCOMPARE(contents(file), old);
    // No temporary file is left beside it.
    QCOMPARE(QDir(fs.path).entryList(QDir::Files | QDir::Hidden | QDir::System),
             (QStringList{QStringLiteral("filler"), QStringLiteral("params.json")}));
    QVERIFY(dialog.isVisible());
    QFile::remove(fs.path + QStringLiteral("/filler"));
    QFile::remove(file);
}

void TestParamsFileFaults::onlyRegularFilesAreOpened_data()
{
    QTest::addColumn<int>("entry");
    QTest::addColumn<QString>("kind"); // "fifo", "socket", "directory", or the path of a device

    for (const auto &[entry, name] : {std::pair{ExportJson, "JSON export"}, std::pair{ExportCsv, "CSV export"},
                                      std::pair{Import, "import"}}) {
        QTest::addRow("%s, a named pipe", name) << entry << QStringLiteral("fifo");
        QTest::addRow("%s, a socket", name) << entry << QStringLiteral("socket");
        // The open dialog takes a directory as the place to look in, not as a choice.
        if (entry != Import)
            QTest::addRow("%s, a directory", name) << entry << QStringLiteral("directory");
    }
    QTest::newRow("JSON export into /dev/full") << ExportJson << QStringLiteral("/dev/full");
    QTest::newRow("CSV export into /dev/null") << ExportCsv << QStringLiteral("/dev/null");
    QTest::newRow("import from /dev/zero") << Import << QStringLiteral("/dev/zero");
}

// Nobody reads or writes the pipe: an open of it would never return. The refusal comes before
// any open, and before the device is asked for a single value.
void TestParamsFileFaults::onlyRegularFilesAreOpened()
{
    QFETCH(int, entry);
    QFETCH(QString, kind);

    QString file = path(QStringLiteral("params"));
    std::unique_ptr<BoundSocket> socket;
    if (kind == QLatin1String("fifo")) {
        QCOMPARE(mkfifo(file.toLocal8Bit().constData(), 0600), 0);
    } else if (kind == QLatin1String("socket")) {
        socket = std::make_unique<BoundSocket>(file);
        QVERIFY(socket->bound());
    } else if (kind == QLatin1String("directory")) {
        // A file dialog does not choose a directory: one takes the chosen name after the choice.
    } else {
        file = kind;
        if (!QFileInfo::exists(file))
            QSKIP(qPrintable(QStringLiteral("no %1 here").arg(file)));
    }

    ConnectedDevice device(QString::fromUtf8(faultsWorld));
    ZorvParamsDialog dialog(device.executor());
    dialog.show();
    ModalDriver::SeenBox box;
    const QStringList unexpected = answering(
        {[&](QWidget *modal) {
             ModalDriver::answerFileDialog(file)(modal);
             if (kind == QLatin1String("directory"))
                 QDir().mkpath(file);
         },
         ModalDriver::recordAndClick(&box, QStringLiteral("OK"))},
        [&] {
            if (entry == Import)
                QTest::mouseClick(button(&dialog, QStringLiteral("pbtnImport")), Qt::LeftButton);
            else
                button(&dialog, QStringLiteral("pbtnExport"))->menu()->actions().at(entry)->trigger();
        });

    QVERIFY2(unexpected.isEmpty(), qPrintable(unexpected.join(QLatin1Char(','))));
    QCOMPARE(box.title, entry == Import ? QStringLiteral("Ошибка импорта настроек: невозможно открыть файл")
                                        : QStringLiteral("Ошибка экспорта настроек: невозможно создать файл"));
    QCOMPARE(box.text, QStringLiteral("%1 не является обычным файлом").arg(file));
    QCOMPARE(device.world.calls(QStringLiteral("libzorv_read_device_setting")), QStringList());
    QVERIFY(QFileInfo(file).exists() && !QFileInfo(file).isFile());
    // Nothing was made beside it.
    if (file.startsWith(m_dir->path()))
        QCOMPARE(QDir(m_dir->path()).entryList(QDir::Files | QDir::Hidden | QDir::System),
                 kind == QLatin1String("directory") ? QStringList() : QStringList{QStringLiteral("params")});
    // The window takes the next press.
    QVERIFY(dialog.isVisible());
    QVERIFY(button(&dialog, QStringLiteral("pbtnImport"))->isEnabled());
}

// A file system that does not answer (a stalled mount) holds only the pool thread waiting on it:
// a close of the window ends the wait at once, and what the work makes once it is done goes on
// the pool.
void TestParamsFileFaults::closedWindowStopsWaitingForTheFile()
{
    QDialog window;
    window.show();
    QSemaphore fileSystem;
    // 1 once what the work made is gone on a thread of the pool, 2 on the GUI thread.
    auto gone = std::make_shared<std::atomic<int>>(0);
    struct Made {
        std::shared_ptr<std::atomic<int>> where;
        ~Made() { where->store(QThread::currentThread() == qApp->thread() ? 2 : 1); }
    };
    QTimer::singleShot(50, &window, &QDialog::reject);
    const auto result = runFileWork(&window, [&fileSystem, gone] {
        fileSystem.acquire();
        auto made = std::make_shared<Made>();
        made->where = gone;
        return made;
    });
    QVERIFY(!result.has_value());
    QVERIFY(!window.isVisible());
    // The work still waits: the wait did not.
    QCOMPARE(fileSystem.available(), 0);
    QCOMPARE(gone->load(), 0);
    fileSystem.release();
    QVERIFY(QTest::qWaitFor([gone] { return gone->load() != 0; }, 5000));
    QCOMPARE(gone->load(), 1);

    // Closed before, the work is not even begun.
    bool begun = false;
    QVERIFY(!runFileWork(&window, [&begun] {
                 begun = true;
                 return 1;
             }).has_value());
    QVERIFY(!begun);
}

// While a file is worked on, the host's handle is free: an entry point that waits for its handle
// never waits for the file system.
void TestParamsFileFaults::fileWorkHoldsNoDriverHandle()
{
    ConnectedDevice device(QString::fromUtf8(faultsWorld));
    ZorvParamsDialog dialog(device.executor());
    dialog.show();
    QVERIFY(mappingArrived(&dialog));
    device.executor().waitUntilIdle();
    bool busy = true;
    const auto result = runFileWork(&dialog, [] { return 7; });
    QCOMPARE(result.value_or(0), 7);
    QSemaphore fileSystem;
    QTimer::singleShot(0, &dialog, [&] {
        busy = device.executor().isBusy();
        fileSystem.release();
    });
    QCOMPARE(runFileWork(&dialog, [&fileSystem] {
                 fileSystem.acquire();
                 return 8;
             }).value_or(0),
             8);
    QVERIFY(!busy);
}

void TestParamsFileFaults::importSaysInRussianWhyTextIsNoJson_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QString>("reason");

    QTest::newRow("plain text") << QByteArray("Это не файл параметров\n")
                                << QStringLiteral("(строка 1, столбец 1): ожидается значение, объект или массив");
    QTest::newRow("empty file") << QByteArray()
                                << QStringLiteral("(строка 1, столбец 1): ожидается значение, объект или массив");
    QTest::newRow("a comma missing, columns counted in characters")
        << QByteArray("{\"info\": {\"Model\": 61},\r\n \"params\": {\"4\": \"Касса\" \"10\": 5}}")
        << QStringLiteral("(строка 2, столбец 26): в объекте ожидается «,» или «}»");
    QTest::newRow("text that breaks off") << QByteArray("{\"params\": {\"10\": 55,\n\"4\"")
                                          << QStringLiteral("(строка 2, столбец 4): после имени члена объекта нет «:»");
    QTest::newRow("a word for a number") << QByteArray("{\"params\": {\"10\": 1e999}}")
                                         << QStringLiteral("(строка 1, столбец 19): «1e999» не число");
    QTest::newRow("a bad escape") << QByteArray("{\"params\": {\"4\": \"a\\qb\"}}")
                                  << QStringLiteral("(строка 1, столбец 18): в строке неверная последовательность после «\\»");
    QTest::newRow("nested deeper than the parser goes")
        << QByteArray("{\"params\": {\"10\": ") + QByteArray(100000, '[') + QByteArray(100000, ']') + QByteArray("}}")
        << QStringLiteral("(строка 1, столбец 1017): вложенность глубже 1000 уровней");
}

void TestParamsFileFaults::importSaysInRussianWhyTextIsNoJson()
{
    QFETCH(QByteArray, file);
    QFETCH(QString, reason);

    ConnectedDevice device(QString::fromUtf8(faultsWorld));
    ZorvParamsDialog dialog(device.executor());
    dialog.show();
    const QString name = path(QStringLiteral("import.json"));
    QVERIFY(writeFile(name, file));
    ModalDriver::SeenBox box;
    QCOMPARE(exportOrImport(&dialog, Import, name, {ModalDriver::recordAndClick(&box, QStringLiteral("OK"))}), QStringList());

    QCOMPARE(box.title, QStringLiteral("Ошибка импорта настроек"));
    const QString expected = QStringLiteral("Файл не является файлом параметров: текст не разбирается как JSON ") + reason;
    QVERIFY2(box.text == expected, qPrintable(box.text));
    QCOMPARE(device.world.calls(QStringLiteral("libzorv_query_data")), QStringList());
}

void TestParamsFileFaults::importTakesFileWithByteOrderMark()
{
    ConnectedDevice device(QString::fromUtf8(faultsWorld));
    ZorvParamsDialog dialog(device.executor());
    dialog.show();
    const QString name = path(QStringLiteral("import.json"));
    QVERIFY(writeFile(name, "\xEF\xBB\xBF{\"info\": {\"Model\": 61}, \"params\": {\"10\": 11, \"4\": \"Новая\"}}"));
    ModalDriver::SeenBox notice;
    QCOMPARE(exportOrImport(&dialog, Import, name, {ModalDriver::recordAndClick(&notice, QStringLiteral("OK"))}),
             QStringList());

    QCOMPARE(notice.title, QStringLiteral("Импорт настроек"));
    QCOMPARE(notice.text,
             QStringLiteral("Импортировано 2 параметра; они будут записаны в устройство кнопкой «Сохранить и выйти»"));
    QCOMPARE(valueIndex(&dialog, 10).data().toInt(), 11);
    QCOMPARE(valueIndex(&dialog, 4).data().toString(), QStringLiteral("Новая"));
}

// With no model in the file there is no other model to warn of; the result says so once.
void TestParamsFileFaults::importOfFileNamingNoModelAsksNothing()
{
    ConnectedDevice device(QString::fromUtf8(faultsWorld));
    ZorvParamsDialog dialog(device.executor());
    dialog.show();
    const QString name = path(QStringLiteral("import.json"));
    QVERIFY(writeFile(name, "{\"params\": {\"10\": 12}}"));
    ModalDriver::SeenBox notice;
    QCOMPARE(exportOrImport(&dialog, Import, name, {ModalDriver::recordAndClick(&notice, QStringLiteral("OK"))}),
             QStringList());

    QCOMPARE(notice.title, QStringLiteral("Импорт настроек"));
    QCOMPARE(notice.text, QStringLiteral("Импортирован 1 параметр; он будет записан в устройство кнопкой «Сохранить и выйти»\n\n"
                                         "В файле не указана модель ККТ, для которой он записан."));
    QCOMPARE(valueIndex(&dialog, 10).data().toInt(), 12);
}

int main(int argc, char **argv)
{
    mountFullFileSystem();
    int result = 0;
    {
        QApplication app(argc, argv);
        TestParamsFileFaults test;
        result = QTest::qExec(&test, argc, argv);
    }
    unmountFullFileSystem();
    return result;
}

#include "tst_params_file_faults.moc"
