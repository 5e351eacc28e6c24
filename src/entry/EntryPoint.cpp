// The exported entry point: refuses hosts it cannot serve, makes sure Qt runs, hosts the
// properties dialog, returns its outcome.
#include <zorv10/zorv10_gui.h>

#include "driver/HandleExecutor.h"
#include "entry/HostCheck.h"
#include "entry/QtRussianTranslation.h"
#include "platform/ForeignParentWidget.h"
#include "platform/Hosting.h"
#include "platform/OtherQt.h"
#include "platform/QtCompat.h"
#include "platform/WindowKeyboard.h"
#include "platform/WindowPlacement.h"
#include "search/SearchThreads.h"
#include "settings/ZorvSettingsDialog.h"

#include <QApplication>
#include <QDialog>
#include <QIcon>
#include <QPointer>
#include <QStringList>
#include <cstdio>
#include <exception>
#include <memory>

namespace {

// The program name of the application object the library makes, which the window system
// knows our windows' class by, and the prefix of what the library says on stderr. Not const:
// the application object takes it as its argv[0].
char libraryName[] = "zorv10_gui";

// Set once the process's application object is the one this library made.
bool applicationIsOurs = false;

void addLibraryPaths(const char *libraryPaths)
{
    if (!libraryPaths || !*libraryPaths)
        return;
    const QStringList pieces = QString::fromUtf8(libraryPaths).split(QLatin1Char(';'));
    for (const QString &piece : pieces) {
        // Qt would take an empty piece for the working directory.
        if (!piece.isEmpty())
            QCoreApplication::addLibraryPath(piece);
    }
}

void ensureApplication()
{
    if (QCoreApplication::instance())
        return;
    // The application object keeps references to the count and the vector for its whole life,
    // and they live in this library: it must stay loaded as long, whatever the host unloads.
    static char *argv[] = {libraryName, nullptr};
    static int argc = 1;
    platform::enableHighDpiScaling();
    new QApplication(argc, argv);
    platform::pinLibrary();
    QCoreApplication::setApplicationName(QString::fromLatin1(libraryName));
    applicationIsOurs = true;
}

// Native-parent path only: the hook comes with the application object we create.
bool initialisePlugin()
{
    if (QCoreApplication::instance())
        return false;
    platform::installPostedEventsHook();
    ensureApplication();
    return true;
}

// The host learns only -1; whoever runs it reads why on stderr.
int refuse(const char *reason)
{
    std::fprintf(stderr, "%s: %s\n", libraryName, reason);
    return -1;
}

int refuseOtherQt(const char *neededLibrary)
{
    std::fprintf(stderr, "%s: this library is built for Qt %d and the process runs Qt %d: load %s instead\n",
                 libraryName, QT_VERSION_MAJOR, QT_VERSION_MAJOR == 5 ? 6 : 5, neededLibrary);
    return -1;
}

// The windows of the library's own application show the logo, a host's keep the host's icon;
// the dialogs opened from this one take it from their parent.
void setIcon(QWidget *dialog)
{
    if (applicationIsOurs)
        dialog->setWindowIcon(QIcon(QStringLiteral(":/images/tarvi_logo_small.bmp")));
}

// Over the host's window the dialog belongs to, when it has one.
void centre(QWidget *dialog, const platform::ForeignParentWidget *foreignParent, QWidget *qtParent)
{
    if (foreignParent)
        foreignParent->centre(dialog);
    else if (qtParent)
        platform::centreWindowOver(dialog, qtParent->window()->frameGeometry());
}

// A Qt host may delete its widget while our dialog, its child, is up, even while the dialog
// waits for the driver core inside one of its own handlers. The dialog is taken from it before
// it goes; hidden, the dialog ends as when it is left without ОК once its handler returns.
void keepWhenParentGoes(QDialog *dialog, QWidget *parent)
{
    if (!parent)
        return;
    QObject::connect(parent, &QObject::destroyed, dialog,
                     [dialog] { dialog->setParent(nullptr, dialog->windowFlags()); });
}

int showProperties(void *handle, int mode, void *parent)
{
    const QString refusal = whyHostCannotBeServed();
    if (!refusal.isEmpty())
        return refuse(refusal.toLocal8Bit().constData());

    std::unique_ptr<platform::ForeignParentWidget> foreignParent;
    QWidget *dialogParent = nullptr;
    if (parent && mode == 0) {
        initialisePlugin();
        ensureApplication();
        foreignParent = std::make_unique<platform::ForeignParentWidget>(reinterpret_cast<WId>(parent));
        foreignParent->showCentered();
        dialogParent = foreignParent.get();
    } else {
        ensureApplication();
        if (parent && mode == 1)
            dialogParent = static_cast<QWidget *>(parent);
    }
    if (!QCoreApplication::instance())
        return -1;

    // The one owner of the host's handle for this call; the handle goes back to the host only
    // once nothing of ours runs on it.
    HandleExecutor executor(handle);
    int result = 1;
    {
        // Before the first window of ours, after the last one is gone.
        const QtRussianTranslation translation;
        const QPointer<ZorvSettingsDialog> dialog = new ZorvSettingsDialog(executor, dialogParent);
        keepWhenParentGoes(dialog, dialogParent);
        keyboard::serveKeyboardUse(dialog);
        setIcon(dialog);
        centre(dialog, foreignParent.get(), dialogParent);
        const int code = dialog->exec();
        // Settings that could not be put back are not what the host had: 1 would tell it otherwise.
        if (code == QDialog::Accepted)
            result = 0;
        else if (dialog && dialog->settingsNotPutBack())
            result = -1;
        delete dialog.data();
        foreignParent.reset();
    }
    waitForSearchThreads();
    executor.waitUntilIdle();
    return result;
}

} // namespace

extern "C" int libzorv_gui_show_properties(void *handle, int mode, void *parent, const char *libraryPaths)
{
    if (!handle)
        return -1;
    // Before anything of Qt runs: in a process of the other Qt, ours would be a second one.
    if (const char *needed = platform::libraryForOtherQt())
        return refuseOtherQt(needed);
    // No exception may cross into a C host.
    try {
        addLibraryPaths(libraryPaths);
        return showProperties(handle, mode, parent);
    } catch (const std::exception &e) {
        return refuse(e.what());
    } catch (...) {
        return refuse("unknown failure");
    }
}
