// Failures of driver core calls, carried as exceptions to the handler that shows them.
#pragma once

#include <QByteArray>
#include <QString>
#include <exception>

class DriverException : public std::exception
{
public:
    DriverException(int code, const QString &description);

    int code() const { return m_code; }
    QString description() const { return m_description; }
    const char *what() const noexcept override { return m_message.constData(); }

private:
    int m_code;
    QString m_description;
    QByteArray m_message;
};

// Anything other than a driver error that went wrong inside a checked call.
class UnknownException : public std::exception
{
public:
    UnknownException();

    const char *what() const noexcept override { return m_message.constData(); }

private:
    QByteArray m_message;
};

// What a failure caught as an exception_ptr says to the user, as a handler shows it; empty when
// there is no failure.
QString failureText(const std::exception_ptr &failure);
