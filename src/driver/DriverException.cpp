/*
 * Both exceptions build their message once as UTF-8 bytes and keep it, so what() only hands out a
 * pointer.
 */
#include "DriverException.h"

#include <QCoreApplication>

// The description goes in last, so a "%1" inside it stays as it is.
DriverException::DriverException(int code, const QString &description)
    : m_code(code)
    , m_description(description)
    , m_message(QStringLiteral("[%1] %2").arg(code).arg(description).toUtf8())
{
}

UnknownException::UnknownException()
    : m_message(QCoreApplication::translate("UnknownException", "Неизвестное исключение").toUtf8())
{
}

QString failureText(const std::exception_ptr &failure)
{
    if (!failure)
        return QString();
    try {
        std::rethrow_exception(failure);
    } catch (const std::exception &e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
        return QString::fromUtf8(UnknownException().what());
    }
}
