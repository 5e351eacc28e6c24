// A Qt Widgets host: its main window opens the driver properties dialog as its own modal child
// (mode 1) and shows what came back.
#include <zorv10/libzorv10.h>
#include <zorv10/zorv10_gui.h>

#include <QAction>
#include <QApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QMainWindow>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QStatusBar>
#include <QToolBar>
#include <cstdio>
#include <vector>

namespace {

// The driver core's settings as JSON; the passwords are secrets and show only as set.
QJsonObject readSettings(libzorv_handle handle)
{
    std::vector<wchar_t> text(512);
    int needed = libzorv_get_settings(handle, text.data(), int(text.size()));
    // A reported size above 512 means the text did not fit: at 700 the buffer becomes 700 zeroed
    // characters and the text is read again. The second result replaces needed, so the check below
    // covers a failure of either read.
    if (needed > int(text.size())) {
        text.assign(size_t(needed), L'\0');
        needed = libzorv_get_settings(handle, text.data(), int(text.size()));
    }
    if (needed < 0)
        return {};
    text.back() = L'\0';
    // Text that does not parse as a JSON object gives an empty object here, the same outcome as a
    // failed read.
    QJsonObject settings = QJsonDocument::fromJson(QString::fromWCharArray(text.data()).toUtf8()).object();
    for (const char *secret : {"UserPassword", "AccessPassword"}) {
        const QString key = QLatin1String(secret);
        // A missing or empty password is left as it is, so the view tells a password that is set
        // from one that is not.
        if (!settings.value(key).toString().isEmpty())
            settings[key] = QStringLiteral("***");
    }
    return settings;
}

// Shows the handle's settings as text and refreshes them after each dialog call. The handle is
// borrowed: main creates it and destroys it once the window is gone.
class HostWindow : public QMainWindow
{
public:
    explicit HostWindow(libzorv_handle handle) : m_handle(handle)
    {
        setWindowTitle(QStringLiteral("Касса"));
        auto *settingsAction = new QAction(QStringLiteral("Настройки ККТ"), this);
        settingsAction->setObjectName(QStringLiteral("actionDriverSettings"));
        connect(settingsAction, &QAction::triggered, this, &HostWindow::showDriverSettings);
        auto *quitAction = new QAction(QStringLiteral("Выход"), this);
        quitAction->setObjectName(QStringLiteral("actionQuit"));
        connect(quitAction, &QAction::triggered, this, &QWidget::close);

        QMenu *menu = menuBar()->addMenu(QStringLiteral("Касса"));
        menu->addAction(settingsAction);
        menu->addSeparator();
        menu->addAction(quitAction);
        // The toolbar shares the menu's action, so both lead to showDriverSettings through the one
        // connection above.
        addToolBar(QStringLiteral("Касса"))->addAction(settingsAction);

        m_settingsView = new QPlainTextEdit(this);
        m_settingsView->setReadOnly(true);
        setCentralWidget(m_settingsView);
        m_result = new QLabel(this);
        statusBar()->addWidget(m_result);
        // Comes last because it writes into m_settingsView, which must exist by then.
        showSettings();
    }

private:
    void showDriverSettings()
    {
        // Mode 1: the parent is a QWidget of ours; the dialog is modal over this window.
        const int result = libzorv_gui_show_properties(m_handle, 1, this, "");
        m_result->setText(resultText(result));
        std::printf("result: %d\n", result);
        const QByteArray settings = showSettings();
        std::printf("settings: %s\n", settings.constData());
        // The event loop goes on after this, so without the flush output sent to a pipe or file
        // could sit in the buffer until exit.
        std::fflush(stdout);
    }

    // Codes other than 0 and 1 count as a dialog that did not open, with the number kept in the
    // text: -3 ends in "(-3)".
    static QString resultText(int result)
    {
        switch (result) {
        case 0:
            return QStringLiteral("Настройки приняты (0)");
        case 1:
            return QStringLiteral("Настройки не изменены (1)");
        default:
            return QStringLiteral("Окно настроек не открылось (%1)").arg(result);
        }
    }

    // Reads the handle afresh on each call. The view gets the indented form; the returned compact
    // form fits on one line of stdout.
    QByteArray showSettings()
    {
        const QJsonDocument settings(readSettings(m_handle));
        m_settingsView->setPlainText(QString::fromUtf8(settings.toJson(QJsonDocument::Indented)));
        return settings.toJson(QJsonDocument::Compact);
    }

    libzorv_handle m_handle;
    QPlainTextEdit *m_settingsView = nullptr;
    QLabel *m_result = nullptr;
};

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    libzorv_handle handle = nullptr;
    if (libzorv_create(&handle) < 0 || !handle) {
        std::fprintf(stderr, "the driver core could not create a handle\n");
        return 1;
    }
    int code = 0;
    {
        // The inner scope destroys the window before libzorv_destroy runs, so the window never
        // outlives the handle it holds. app is declared earlier and outlives both, as widgets need
        // a QApplication.
        HostWindow window(handle);
        window.resize(640, 480);
        window.show();
        code = app.exec();
    }
    libzorv_destroy(&handle);
    return code;
}
