// The exported entry point: makes sure Qt runs, hosts the properties dialog, returns its outcome.
#include <zorv10/zorv10_gui.h>

#include "platform/ForeignParentWidget.h"
#include "platform/Hosting.h"
#include "settings/ZorvSettingsDialog.h"

#include <QApplication>
#include <QDialog>
#include <QStringList>
#include <memory>

namespace {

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
    // The application object keeps a reference to the count for its whole life.
    static int argc = 0;
    // Only takes effect when set before the application object exists.
    QCoreApplication::setAttribute(Qt::AA_EnableHighDpiScaling);
    new QApplication(argc, nullptr);
}

// Native-parent path only: the hook and the pin come with the application object we create.
bool initialisePlugin()
{
    if (QCoreApplication::instance())
        return false;
    platform::installPostedEventsHook();
    ensureApplication();
    platform::pinLibrary();
    return true;
}

int showProperties(void *handle, int mode, void *parent)
{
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

    auto dialog = std::make_unique<ZorvSettingsDialog>(handle, dialogParent);
    if (foreignParent)
        foreignParent->centre(dialog.get());
    const int code = dialog->exec();
    dialog.reset();
    foreignParent.reset();
    return code == QDialog::Accepted ? 0 : 1;
}

} // namespace

extern "C" int libzorv_gui_show_properties(void *handle, int mode, void *parent, const char *libraryPaths)
{
    if (!handle)
        return -1;
    addLibraryPaths(libraryPaths);
    // No exception may cross into a C host.
    try {
        return showProperties(handle, mode, parent);
    } catch (...) {
        return -1;
    }
}
