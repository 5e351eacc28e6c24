/*
 * Tests the application object, then its class, then the calling thread, and returns the first
 * obstacle found.
 */
#include "HostCheck.h"

#include "platform/DisplayAvailability.h"

#include <QApplication>
#include <QThread>

QString whyHostCannotBeServed()
{
    QCoreApplication *application = QCoreApplication::instance();
    // With no application object yet, there is no class or GUI thread to compare, only the
    // display.
    if (!application)
        return platform::whyNoDisplay();
    if (!qobject_cast<QApplication *>(application)) {
        return QStringLiteral("the host's application object is a %1, not a QApplication: widgets cannot be shown")
            .arg(QString::fromLatin1(application->metaObject()->className()));
    }
    if (QThread::currentThread() != application->thread())
        return QStringLiteral("called from a thread that is not the application's GUI thread");
    return QString();
}
