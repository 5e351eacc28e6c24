// The offscreen platform warns on every fixed-size or raised window that it cannot pass size
// hints on or raise it; those lines say nothing about the code measured, so the benches drop
// them and keep the rest.
#pragma once

#include <QtGlobal>
#include <QString>

inline QtMessageHandler &previousMessageHandler()
{
    static QtMessageHandler previous = nullptr;
    return previous;
}

inline void dropSizeHintWarning(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (message.startsWith(QLatin1String("This plugin does not support ")))
        return;
    if (previousMessageHandler())
        previousMessageHandler()(type, context, message);
}

inline void quietOffscreen()
{
    previousMessageHandler() = qInstallMessageHandler(dropSizeHintWarning);
}
