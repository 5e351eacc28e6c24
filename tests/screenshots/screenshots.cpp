// Renders every window of the library on the simulated driver core into PNG files, for the
// README and for looking at what a user sees: zorv_screenshots OUTPUT-DIR [NAME...]
// (names as in the file names, e.g. "about"; all when none are given).
// The device search runs only against loopback scan targets and a network register on 127.0.0.2.
#include "search/SearchTestSupport.h"
#include "support/ModalDriver.h"

#include "about/DialogAbout.h"
#include "cliche/FontInClicheDialog.h"
#include "cliche/LineFeedInClicheDialog.h"
#include "cliche/ZorvPictureInClicheDialog.h"
#include "driver/HandleExecutor.h"
#include "params/ZorvParamsDialog.h"
#include "platform/QtCompat.h"
#include "search/ZorvSearchDialog.h"
#include "settings/ZorvSettingsDialog.h"

#include <zorv10/libzorv10.h>
#include <zorv10_sim.h>

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QMessageBox>
#include <QProgressDialog>
#include <QPushButton>
#include <QScreen>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTranslator>
#include <QTreeView>
#include <cstdio>
#include <functional>
#include <memory>

namespace {

using namespace SearchTest;

QPixmap seen(QWidget *window);

class Shots
{
public:
    Shots(const QString &dir, const QStringList &wanted) : m_dir(dir), m_wanted(wanted) {}

    bool wanted(const QString &name) const { return m_wanted.isEmpty() || m_wanted.contains(name); }

    void save(QWidget *window, const QString &name)
    {
        QCoreApplication::processEvents();
        const QString path = m_dir.filePath(name + QStringLiteral(".png"));
        if (seen(window).save(path)) {
            std::printf("%s\n", qPrintable(path));
        } else {
            fail(name, QStringLiteral("could not write ") + path);
        }
    }

    void fail(const QString &name, const QString &why)
    {
        std::fprintf(stderr, "%s: %s\n", qPrintable(name), qPrintable(why));
        m_failed = true;
    }

    bool failed() const { return m_failed; }

private:
    QDir m_dir;
    QStringList m_wanted;
    bool m_failed = false;
};

bool waitFor(const std::function<bool()> &condition, int timeoutMs = 10000)
{
    QElapsedTimer waited;
    waited.start();
    while (!condition()) {
        if (waited.elapsed() > timeoutMs)
            return false;
        QTest::qWait(20);
    }
    return true;
}

// The window's frame as the window manager drew it once the window has settled there (the
// manager frames a window as it maps it and answers a move or a resize a moment later).
QRect settledFrame(QWidget *window)
{
    waitFor([window] { return window->frameGeometry() != window->geometry(); }, 2000);
    QRect frame = window->frameGeometry();
    int unchanged = 0;
    waitFor([&] {
        const QRect now = window->frameGeometry();
        unchanged = now == frame ? unchanged + 1 : 0;
        frame = now;
        return unchanged >= 3;
    }, 2000);
    return frame;
}

// What the user sees of the window: its frame with what it holds, as far as it is on the screen
// (a window that does not fit shows cut off).
QPixmap seen(QWidget *window)
{
    QScreen *screen = window->screen();
    const QRect shown = settledFrame(window).intersected(screen->geometry());
    return screen->grabWindow(0, shown.x(), shown.y(), shown.width(), shown.height());
}

template <typename T> T *child(QWidget *root, const char *name)
{
    return root->findChild<T *>(QString::fromLatin1(name));
}

// A driver handle of the default world with these settings.
class Handle
{
public:
    explicit Handle(const QJsonObject &settings)
    {
        libzorv_create(&m_handle);
        const QString json = QString::fromUtf8(QJsonDocument(settings).toJson(QJsonDocument::Compact));
        libzorv_set_settings(m_handle, json.toStdWString().c_str());
    }
    ~Handle() { libzorv_destroy(&m_handle); }
    Handle(const Handle &) = delete;
    Handle &operator=(const Handle &) = delete;

    libzorv_handle get() const { return m_handle; }

private:
    libzorv_handle m_handle = nullptr;
};

const QJsonObject serialDevice{{"Model", 61}, {"Port", 0}, {"ComFile", "/dev/ttyS0"}, {"BaudRate", 57600}};

// ---- The properties dialog -------------------------------------------------------------------

bool listsShown(QWidget *dialog, int port)
{
    const auto *ports = child<QComboBox>(dialog, "cmbPort");
    return child<QComboBox>(dialog, "cmbModel")->count() > 0 && ports->currentData().toString() == QString::number(port);
}

void propertiesShot(Shots &shots, const QString &name, const QJsonObject &settings,
                    const std::function<bool(QWidget *)> &action = {})
{
    if (!shots.wanted(name))
        return;
    zorvsim_reset();
    Handle handle(settings);
    HandleExecutor executor(handle.get());
    ZorvSettingsDialog dialog(executor);
    if (!waitFor([&] { return listsShown(&dialog, settings.value("Port").toInt()); })) {
        shots.fail(name, QStringLiteral("the lists were not shown"));
        return;
    }
    if (action && !action(&dialog)) {
        shots.fail(name, QStringLiteral("the action did not end"));
        return;
    }
    shots.save(&dialog, name);
}

// A connection check on a serial port that another program holds.
bool checkBusyPort(QWidget *dialog)
{
    child<QPushButton>(dialog, "pbtnCheckConnection")->click();
    const auto *result = child<QLineEdit>(dialog, "leResult");
    return waitFor([result] { return result->text().startsWith(QLatin1Char('[')); });
}

void propertiesShots(Shots &shots)
{
    propertiesShot(shots, QStringLiteral("properties-serial"), serialDevice);
    propertiesShot(shots, QStringLiteral("properties-usb"),
                   QJsonObject{{"Model", 62}, {"Port", 1}, {"UsbDevicePath", "auto"}});
    propertiesShot(shots, QStringLiteral("properties-tcp"),
                   QJsonObject{{"Model", 63}, {"Port", 2}, {"IPAddress", "192.168.1.50"}, {"IPPort", 5555}});
    propertiesShot(shots, QStringLiteral("properties-mac"),
                   QJsonObject{{"Model", 61}, {"Port", 3}, {"MACAddress", "00:1A:7D:DA:71:13"}});
    propertiesShot(shots, QStringLiteral("properties-failure"),
                   QJsonObject{{"Model", 61}, {"Port", 0}, {"ComFile", "/dev/ttyS1"}, {"BaudRate", 57600}},
                   checkBusyPort);
}

// ---- The device search -----------------------------------------------------------------------

// The default world with its network register answering on 127.0.0.2.
QByteArray searchWorld(quint16 tcpPort)
{
    QJsonObject world = QJsonDocument::fromJson(zorvsim_default_world()).object();
    QJsonArray devices = world.value("devices").toArray();
    for (int i = 0; i < devices.size(); ++i) {
        QJsonObject device = devices.at(i).toObject();
        if (device.value("channel").toObject().value("port").toInt() == 2) {
            device["channel"] = QJsonObject{{"port", 2}, {"ipAddress", "127.0.0.2"}, {"ipPort", tcpPort}};
            devices[i] = device;
        }
    }
    world["devices"] = devices;
    return QJsonDocument(world).toJson(QJsonDocument::Compact);
}

void searchShot(Shots &shots)
{
    const QString name = QStringLiteral("search");
    if (!shots.wanted(name))
        return;
    if (netdevicePath().isEmpty()) {
        shots.fail(name, QStringLiteral("zorv10-netdevice is not built"));
        return;
    }
    // A fixed TCP port keeps the picture the same from one run to the next.
    auto register_ = std::make_unique<NetDevice>(
        NetDevice::Options{QStringLiteral("127.0.0.2"), 0, 5555, QString(), QStringLiteral("ЗОРВ-Ф 05"), 1});
    if (!register_->isReady())
        register_ = std::make_unique<NetDevice>(
            NetDevice::Options{QStringLiteral("127.0.0.2"), 0, 0, QString(), QStringLiteral("ЗОРВ-Ф 05"), 1});
    if (!register_->isReady()) {
        shots.fail(name, QStringLiteral("the network register did not start"));
        return;
    }
    zorvsim_reset();
    zorvsim_load_world(searchWorld(register_->tcpPort()).constData());
    ZorvSearchDialog dialog(SearchChannels::read(QString()), QString(), nullptr);
    const NetworkScanTargets targets = loopbackTargets(
        {{QStringLiteral("lo"), {QHostAddress(QStringLiteral("127.0.0.2"))}}},
        QHostAddress(QStringLiteral("127.0.0.3")), register_->udpPort());
    dialog.setScanTargets([targets] { return targets; });
    dialog.show();
    auto *search = child<QPushButton>(&dialog, "pbtnSearch");
    search->click();
    if (!waitFor([search] { return search->isEnabled(); }, 60000)) {
        shots.fail(name, QStringLiteral("the search did not end"));
        return;
    }
    shots.save(&dialog, name);
    dialog.close();
}

// ---- About and the cliche dialogs ------------------------------------------------------------

void showAndSave(Shots &shots, QWidget *window, const QString &name)
{
    window->show();
    if (!QTest::qWaitForWindowExposed(window))
        shots.fail(name, QStringLiteral("the window was not shown"));
    else
        shots.save(window, name);
}

void smallDialogShots(Shots &shots)
{
    if (shots.wanted(QStringLiteral("about"))) {
        DialogAbout about(QString::fromUtf8(libzorv_get_version_string()));
        showAndSave(shots, &about, QStringLiteral("about"));
    }
    if (shots.wanted(QStringLiteral("cliche-picture"))) {
        ZorvPictureInClicheDialog picture(QStringLiteral("ООО «Ромашка»"));
        showAndSave(shots, &picture, QStringLiteral("cliche-picture"));
    }
    if (shots.wanted(QStringLiteral("cliche-font"))) {
        FontInClicheDialog font;
        showAndSave(shots, &font, QStringLiteral("cliche-font"));
    }
    if (shots.wanted(QStringLiteral("cliche-line-feed"))) {
        LineFeedInClicheDialog lineFeed;
        showAndSave(shots, &lineFeed, QStringLiteral("cliche-line-feed"));
    }
}

// ---- The parameters dialog -------------------------------------------------------------------

QModelIndex findParameter(const QAbstractItemModel *model, const QString &parameterName)
{
    for (int s = 0; s < model->rowCount(); ++s) {
        const QModelIndex section = model->index(s, 0);
        for (int r = 0; r < model->rowCount(section); ++r) {
            if (model->index(r, 0, section).data().toString() == parameterName)
                return model->index(r, 1, section);
        }
    }
    return QModelIndex();
}

bool valuesShown(const QTreeView *tree)
{
    const QAbstractItemModel *model = tree->model();
    const QModelIndex first = model->index(0, 0);
    return model->rowCount(first) > 0 && model->index(0, 1, first).data().isValid();
}

// The parameters dialog on an open connection to the serial register, active, its tree
// expanded (collapsed, nothing but the first value has been read).
class ParamsWindow
{
public:
    explicit ParamsWindow(bool expanded = true) : m_handle(serialDevice)
    {
        zorvsim_reset();
        m_opened = libzorv_open(m_handle.get()) == 0;
        if (!m_opened)
            return;
        m_executor = std::make_unique<HandleExecutor>(m_handle.get());
        m_dialog = std::make_unique<ZorvParamsDialog>(*m_executor);
        m_dialog->resize(760, 640);
        m_dialog->show();
        // Editors take the focus only in the active window.
        m_shown = QTest::qWaitForWindowExposed(m_dialog.get());
        m_dialog->activateWindow();
        m_shown = m_shown && QTest::qWaitForWindowActive(m_dialog.get());
        if (expanded)
            tree()->expandAll();
    }
    ~ParamsWindow()
    {
        m_dialog.reset();
        libzorv_close(m_handle.get());
    }

    // The values shown and the dialog idle again (it holds its buttons back while it reads).
    bool ready() const
    {
        return m_opened && m_shown && waitFor([this] {
            return valuesShown(tree()) && child<QAction>(m_dialog.get(), "actionExportJson")->isEnabled();
        });
    }
    ZorvParamsDialog *dialog() const { return m_dialog.get(); }
    QTreeView *tree() const { return child<QTreeView>(m_dialog.get(), "treeParams"); }

private:
    Handle m_handle;
    bool m_opened = false;
    bool m_shown = false;
    std::unique_ptr<HandleExecutor> m_executor; // outlives the dialog that hands it work
    std::unique_ptr<ZorvParamsDialog> m_dialog;
};

struct EditorShot {
    const char *name;
    const char *parameter;
};

void paramsShots(Shots &shots)
{
    if (shots.wanted(QStringLiteral("params"))) {
        ParamsWindow window;
        if (window.ready())
            shots.save(window.dialog(), QStringLiteral("params"));
        else
            shots.fail(QStringLiteral("params"), QStringLiteral("the parameters were not shown"));
    }
    const EditorShot editors[] = {
        {"params-editor-int", "Номер ККТ в магазине"},
        {"params-editor-string", "Телефон для справок"},
        {"params-editor-list", "Система налогообложения по умолчанию"},
        {"params-editor-color", "Цвет фона дисплея покупателя"},
        {"params-editor-cliche", "Строка клише 1"},
    };
    for (const EditorShot &editor : editors) {
        const QString name = QString::fromLatin1(editor.name);
        if (!shots.wanted(name))
            continue;
        ParamsWindow window;
        if (!window.ready()) {
            shots.fail(name, QStringLiteral("the parameters were not shown"));
            continue;
        }
        QTreeView *tree = window.tree();
        const QModelIndex value = findParameter(tree->model(), QString::fromUtf8(editor.parameter));
        if (!value.isValid()) {
            shots.fail(name, QStringLiteral("no parameter ") + QString::fromUtf8(editor.parameter));
            continue;
        }
        tree->scrollTo(value, QAbstractItemView::PositionAtCenter);
        // A row scrolled to is read as it is painted; its editor opens on the value read.
        if (!waitFor([&value] { return value.data(Qt::DisplayRole).isValid(); })) {
            shots.fail(name, QStringLiteral("the value was not read"));
            continue;
        }
        tree->setFocus();
        // The name cell current, the value's editor opened as F2 opens it.
        tree->setCurrentIndex(value.siblingAtColumn(0));
        tree->edit(value);
        // The editor is a child of the viewport that has the focus.
        const bool open = waitFor([tree] {
            QWidget *focus = QApplication::focusWidget();
            return focus && focus != tree->viewport() && tree->viewport()->isAncestorOf(focus);
        });
        if (open)
            shots.save(window.dialog(), name);
        else
            shots.fail(name, QStringLiteral("the editor did not open"));
    }
}

// Answers what an export asks while it runs and takes the progress window once it shows progress.
class ExportPilot : public QObject
{
public:
    ExportPilot(Shots &shots, const QString &path) : m_shots(shots), m_path(path)
    {
        connect(&m_timer, &QTimer::timeout, this, [this] { look(); });
        m_timer.start(30);
    }
    bool progressSaved() const { return m_progressSaved; }

private:
    void look()
    {
        if (!m_progressSaved) {
            for (QWidget *window : QApplication::topLevelWidgets()) {
                auto *progress = qobject_cast<QProgressDialog *>(window);
                if (progress && progress->isVisible() && progress->value() > 0) {
                    m_shots.save(progress, QStringLiteral("progress"));
                    m_progressSaved = true;
                }
            }
        }
        QWidget *modal = QApplication::activeModalWidget();
        if (qobject_cast<QFileDialog *>(modal))
            ModalDriver::answerFileDialog(m_path)(modal);
        else if (auto *box = qobject_cast<QMessageBox *>(modal))
            box->defaultButton() ? box->defaultButton()->click() : box->reject();
    }

    Shots &m_shots;
    QString m_path;
    QTimer m_timer;
    bool m_progressSaved = false;
};

void progressShot(Shots &shots)
{
    const QString name = QStringLiteral("progress");
    if (!shots.wanted(name))
        return;
    // Collapsed: the export reads the values itself.
    ParamsWindow window(false);
    if (!window.ready()) {
        shots.fail(name, QStringLiteral("the parameters were not shown"));
        return;
    }
    // Slow reads, so that the export runs long enough for its progress window to come up.
    zorvsim_set_delay("libzorv_read_device_setting", 60);
    QTemporaryDir dir;
    ExportPilot pilot(shots, dir.filePath(QStringLiteral("params.json")));
    child<QAction>(window.dialog(), "actionExportJson")->trigger();
    waitFor([&pilot] { return pilot.progressSaved() && !QApplication::activeModalWidget(); }, 30000);
    zorvsim_set_delay("libzorv_read_device_setting", 0);
    if (!pilot.progressSaved())
        shots.fail(name, QStringLiteral("no progress window was shown"));
}

// Qt's own texts (standard buttons, context menus) in Russian, as while the entry point runs.
bool installQtTranslation(QTranslator &translator)
{
    return translator.load(QStringLiteral("qtbase_ru"), platform::qtInstallPath(QLibraryInfo::TranslationsPath))
        && QCoreApplication::installTranslator(&translator);
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments().mid(1);
    if (args.isEmpty()) {
        std::fprintf(stderr, "usage: zorv_screenshots OUTPUT-DIR [NAME...]\n");
        return 2;
    }
    QTranslator translator;
    if (!installQtTranslation(translator)) {
        std::fprintf(stderr, "Qt's Russian catalogue qtbase_ru is missing (Debian: qttranslations5-l10n)\n");
        return 1;
    }
    QDir().mkpath(args.first());
    Shots shots(args.first(), args.mid(1));

    propertiesShots(shots);
    searchShot(shots);
    smallDialogShots(shots);
    // First among the parameters windows: the dialog reopens with the sections it was closed
    // with, and expanded sections would have every value read before the export starts.
    progressShot(shots);
    paramsShots(shots);
    return shots.failed() ? 1 : 0;
}
