// The offscreen platform warns on every fixed-size window that it cannot pass size hints on;
// that line says nothing about the code measured, so the benches drop it and keep the rest.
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
    if (message == QLatin1String("This plugin does not support propagateSizeHints()"))
        return;
    if (previousMessageHandler())
        previousMessageHandler()(type, context, message);
}

inline void quietOffscreen()
{
    previousMessageHandler() = qInstallMessageHandler(dropSizeHintWarning);
}
